/*
 * Picks the reader for a stored text by its detected form. LoadMergeFields tries the cheaper scan
 * for RTF first and otherwise goes through LoadDocument.
 */
#include "document/load.h"

#include "document/document_error.h"
#include "document/html_reader.h"
#include "document/plain_text_reader.h"
#include "document/rtf_merge_fields.h"
#include "document/rtf_reader.h"
#include "document/stored_form.h"
#include "document/tag_form_reader.h"

namespace qb6::doc {

Document LoadDocument(std::string_view stored) {
    switch (DetectStoredForm(stored)) {
        case StoredForm::kRtf:
            return ReadRtf(stored);
        case StoredForm::kTagForm:
            return ReadTagForm(stored);
        case StoredForm::kHtml:
            return ReadHtml(stored);
        case StoredForm::kUtf16:
            // The reader gets the text without its first two bytes; substr would throw
            // std::out_of_range on a shorter text.
            return ReadUtf16Text(stored.substr(2));
        case StoredForm::kPlainText:
            return ReadPlainText(stored);
    }
    throw DocumentError("Diese Dokumentform kann nicht gelesen werden");
}

MergeFields LoadMergeFields(std::string_view stored) {
    // An empty result of the scan is no error: the whole document is read instead.
    if (DetectStoredForm(stored) == StoredForm::kRtf)
        if (std::optional<MergeFields> scanned = ScanRtfMergeFields(stored))
            return std::move(*scanned);
    return MergeFieldsOf(LoadDocument(stored));
}

}  // namespace qb6::doc
