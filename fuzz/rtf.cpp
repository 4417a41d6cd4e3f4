// Feeds arbitrary bytes to the RTF reader (behind "{\rtf1", so that every input reaches the
// parser), asks the queries the viewer asks and runs a merge pass that replaces every field.
// Unreadable text must end in DocumentError, never in a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/document_error.h"
#include "document/merge_pass.h"
#include "document/queries.h"
#include "document/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        qb6::doc::Document document = qb6::doc::ReadRtf(
            input.starts_with("{\\rtf") ? std::string(input) : "{\\rtf1 " + std::string(input));
        for (const std::string& name : qb6::doc::MergeFieldNames(document))
            qb6::doc::MergeFieldText(document, name);
        qb6::doc::MergeFieldTextsUtf8(document);
        qb6::doc::VariableText(document, "HG");
        for (const qb6::doc::Part& part : document.parts)
            qb6::doc::PartText(part);
        qb6::doc::RunMergePass(document, [](const std::string&, const std::string& text) {
            return text.empty() ? std::optional<std::string>("---")
                                : std::optional<std::string>(text + "\nx");
        });
    } catch (const qb6::doc::DocumentError&) {
    }
    return 0;
}
