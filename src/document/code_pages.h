#pragma once
// Code pages of RTF text: \ansicpg, font character sets and \'hh escapes. Single-byte pages
// (Windows, DOS, Mac) and the double-byte pages of East Asia (932, 936, 949, 950, 1361), whose
// characters are a lead byte and a trail byte. Windows-1252 is built in; the other pages are
// decoded through the C library's iconv.

#include <cstdint>
#include <optional>

namespace qb6::doc {

// Pseudo code page of fonts with the symbol character set.
inline constexpr int kSymbolCodePage = -2;

// Whether the C library can decode `code_page` (a Windows code page number).
bool IsSupportedCodePage(int code_page);

// Whether `byte` opens a two-byte character of `code_page`.
bool IsLeadByte(int code_page, uint8_t byte);

// The code point of one byte. Unsupported code pages read as Windows-1252; bytes a code page
// leaves undefined read as U+FFFD, except the five of Windows-1252, which read as the C1
// control of the same value, as Windows reads them.
char32_t DecodeCodePageByte(int code_page, uint8_t byte);

// The code point of a lead byte and its trail byte; U+FFFD when the pair means nothing.
char32_t DecodeCodePagePair(int code_page, uint8_t lead, uint8_t trail);

// Decodes a byte stream whose characters may be split over several pieces of RTF text (a lead
// byte as \'hh, its trail byte as plain text).
class CodePageDecoder {
  public:
    // The character `byte` completes, or nothing when it is a lead byte waiting for its trail.
    std::optional<char32_t> Next(int code_page, uint8_t byte);
    // Forgets a lead byte whose trail never came.
    void Reset() { lead_ = 0; }
    bool Pending() const { return lead_ != 0; }

  private:
    uint8_t lead_ = 0;
};

// The code page of an RTF font character set (\fcharsetN); charsets without their own code
// page use the document's.
int CodePageOfCharset(int charset, int document_code_page);

// The Unicode character shown for a symbol-font code (a byte or a code point F020..F0FF).
char32_t SymbolFontCharacter(uint32_t code);

}  // namespace qb6::doc
