#pragma once
// Characters of markup text: escapes ("&amp;", "&#228;") and stored bytes, turned into UTF-8.
//
// A numeric escape below 256 names a Windows-1252 byte, so "&#128;" is the euro sign as the
// byte 0x80 would be; from 256 on it names a Unicode code point. Bytes that stand as they are
// read as Windows-1252.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb6::doc {

// Decodes the escape at `text[pos]` (a "&"): "&#" decimal ";", "&#x" hexadecimal ";", or one of
// the names amp, lt, gt, quot, apos, nbsp, nsp, pound, shy followed by ";". Returns its code
// (as above) and moves `pos` past it; returns nothing and leaves `pos` when no such escape
// stands there.
std::optional<uint32_t> DecodeEscape(std::string_view text, size_t& pos);

// Appends a code as above; codes past U+10FFFF and surrogates become U+FFFD.
void AppendCode(std::string& utf8, uint32_t code);

// Appends one stored byte read as Windows-1252.
inline void AppendStoredByte(std::string& utf8, unsigned char byte) {
    if (byte < 0x80) {
        utf8 += static_cast<char>(byte);
    } else {
        AppendCode(utf8, byte);
    }
}

// An attribute value with its escapes decoded, as UTF-8.
std::string DecodeAttributeValue(std::string_view raw);

}  // namespace qb6::doc
