#pragma once
// Single-byte code pages of RTF text: \ansicpg, font character sets and \'hh escapes.

#include <cstdint>

namespace qb6::doc {

// Pseudo code page of fonts with the symbol character set.
inline constexpr int kSymbolCodePage = -2;

// Windows-1252, 1250, 1251, 1253, 1254, 1257, Mac Roman (10000), 437 and 850.
bool IsSupportedCodePage(int code_page);

// The code point of one byte; unsupported code pages read as Windows-1252.
char32_t DecodeCodePageByte(int code_page, uint8_t byte);

// The code page of an RTF font character set (\fcharsetN); charsets without their own code
// page use the document's.
int CodePageOfCharset(int charset, int document_code_page);

// The Unicode character shown for a symbol-font code (a byte or a code point F020..F0FF).
char32_t SymbolFontCharacter(uint32_t code);

}  // namespace qb6::doc
