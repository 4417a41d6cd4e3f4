/*
 * Converts to Windows-1252 first and then escapes byte by byte; a merge field sends its name and
 * text through the same escaping, so braces in them cannot close the field's groups.
 */
#include "samplegen/rtf_text.h"

#include <cstdio>

#include "base/cp1252.h"

namespace qb6::samplegen {

std::string RtfText(std::string_view utf8) {
    std::string out;
    for (char c : Utf8ToCp1252(utf8)) {
        // Where plain char is signed, 0xE4 would be negative and miss the 0x80 test.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\par\r\n";
        } else if (byte >= 0x80) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string RtfMergeField(std::string_view name, std::string_view text) {
    return "{\\field{\\*\\fldinst{MERGEFIELD " + RtfText(name) + "}}{\\fldrslt{" + RtfText(text) +
           "}}}";
}

}  // namespace qb6::samplegen
