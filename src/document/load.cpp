#include "document/load.h"

#include "document/document_error.h"
#include "document/rtf_reader.h"
#include "document/stored_form.h"

namespace qb6::doc {

Document LoadDocument(std::string_view stored) {
    switch (DetectStoredForm(stored)) {
        case StoredForm::kRtf:
            return ReadRtf(stored);
        default:
            throw DocumentError("Diese Dokumentform kann nicht gelesen werden");
    }
}

}  // namespace qb6::doc
