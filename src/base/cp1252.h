#pragma once
// Conversion between the 8-bit Windows-1252 text of the table files and UTF-8.

#include <string>
#include <string_view>

namespace qb6 {

// Every byte maps to one code point; the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows does.
std::string Cp1252ToUtf8(std::string_view text);

// The code point of one Windows-1252 byte, the five undefined ones read as above.
char32_t Cp1252CodePoint(unsigned char byte);

// Code points without a Windows-1252 byte become '?'; malformed UTF-8 bytes become '?' each.
std::string Utf8ToCp1252(std::string_view text);

// Appends the UTF-8 form of one code point (invalid code points append U+FFFD).
void AppendUtf8(std::string& out, char32_t code_point);

// Decodes one code point at `pos` and advances `pos`; malformed input yields U+FFFD and
// advances by one byte.
char32_t DecodeUtf8(std::string_view text, size_t& pos);

// The Windows-1252 byte of a code point, or -1 when it has none.
int Cp1252ByteOf(char32_t code_point);

}  // namespace qb6
