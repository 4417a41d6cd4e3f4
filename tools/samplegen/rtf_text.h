#pragma once
// Text pieces of the report documents the generator writes.

#include <string>
#include <string_view>

namespace qb6::samplegen {

// UTF-8 text as RTF text: Windows-1252 bytes, "\", "{" and "}" escaped, bytes from 0x80 as
// "\'xx", a line feed as a paragraph break.
std::string RtfText(std::string_view utf8);

// A merge field in RTF with its current text (UTF-8, a line feed starts a new paragraph).
std::string RtfMergeField(std::string_view name, std::string_view text);

}  // namespace qb6::samplegen
