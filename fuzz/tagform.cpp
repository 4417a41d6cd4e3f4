// Feeds arbitrary bytes to the tag-form reader (behind the format line, so that every input
// reaches the parser) and to the HTML reader, which shares its markup scanner, then asks the
// queries the viewer asks. Unreadable text must end in DocumentError, never in a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/document_error.h"
#include "document/html_reader.h"
#include "document/queries.h"
#include "document/tag_form_reader.h"

namespace {

void Query(const qb6::doc::Document& document) {
    for (const std::string& name : qb6::doc::MergeFieldNames(document))
        qb6::doc::MergeFieldText(document, name);
    qb6::doc::VariableText(document, "HG");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        Query(qb6::doc::ReadTagForm("<!WPTools_Format V=610/>\r\n" + std::string(input)));
    } catch (const qb6::doc::DocumentError&) {
    }
    try {
        qb6::doc::PassesHtmlTest(input);
        Query(qb6::doc::ReadHtml(input));
    } catch (const qb6::doc::DocumentError&) {
    }
    return 0;
}
