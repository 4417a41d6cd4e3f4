// Compares the merge-field scan with the reader on arbitrary bytes (behind "{\rtf1", so that
// every input reaches both): wherever the scan answers, the reader must read the text and give
// the same names and texts. A difference aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/document_error.h"
#include "document/queries.h"
#include "document/rtf_merge_fields.h"
#include "document/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string rtf =
        input.starts_with("{\\rtf") ? std::string(input) : "{\\rtf1 " + std::string(input);
    const std::optional<qb6::doc::MergeFields> scanned = qb6::doc::ScanRtfMergeFields(rtf);
    if (!scanned) return 0;
    try {
        if (qb6::doc::MergeFieldsOf(qb6::doc::ReadRtf(rtf)) != *scanned) std::abort();
    } catch (const qb6::doc::DocumentError&) {
        std::abort();  // the scan answered for a text the reader refuses
    }
    return 0;
}
