// Feeds arbitrary bytes to the RTF reader and checks every merge field it finds, as the content
// check does for each report; the same bytes name a pupil's PDF file, which must stay a plain
// file name whatever the tables hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check/field_check.h"
#include "document/document_error.h"
#include "document/queries.h"
#include "document/rtf_reader.h"
#include "report/pupil_file_name.h"

namespace {

void CheckFileName(std::string_view klasse, std::string_view name, std::string_view vorname) {
    const std::string file_name =
        qb6::PupilPdfName(std::string(klasse), std::string(name), std::string(vorname), 1);
    for (unsigned char c : file_name) {
        if (c < 32 || c == '/' || c == '\\' || c == ':') __builtin_trap();
    }
    if (file_name.size() > 255 || !file_name.ends_with(".pdf")) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t third = input.size() / 3;
    CheckFileName(input.substr(0, third), input.substr(third, third), input.substr(2 * third));
    try {
        const qb6::doc::Document document = qb6::doc::ReadRtf(
            input.starts_with("{\\rtf") ? std::string(input) : "{\\rtf1 " + std::string(input));
        const auto texts = qb6::doc::MergeFieldTextsUtf8(document);
        for (const std::string& name : qb6::doc::MergeFieldNames(document)) {
            const auto text = texts.find(qb6::doc::FoldedName(name));
            qb6::check::CheckMergeField(name, text == texts.end() ? "" : text->second);
            qb6::check::IsKnownGrade(name);
        }
    } catch (const qb6::doc::DocumentError&) {
    }
    return 0;
}
