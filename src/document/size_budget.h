#pragma once
// How much one report document may hold, counted while it is read. A report card holds a few
// hundred cells and paragraphs and some thousand characters; the limits leave a margin of a
// hundred times and more, and keep the model of a crafted document to some tens of megabytes
// (an inline takes about 300 bytes, a paragraph about 450), whatever its stored size.

#include <cstddef>

namespace qb6::doc {

inline constexpr size_t kMostCells = 20'000;
inline constexpr size_t kMostParagraphs = 50'000;   // in cells, notes, headers and footers too
inline constexpr size_t kMostInlines = 200'000;     // text runs, tabs, breaks, field markers
inline constexpr size_t kMostCharacters = 2 << 20;  // bytes of UTF-8 text
inline constexpr size_t kMostPictures = 256;

// The counts of one document. Each Add… throws DocumentError with a German message once its
// limit is passed, so a reader stops before the model grows further.
class SizeBudget {
  public:
    void AddCell();
    void AddParagraph();
    void AddInline();
    void AddCharacters(size_t bytes);
    void AddPicture();

  private:
    size_t cells_ = 0;
    size_t paragraphs_ = 0;
    size_t inlines_ = 0;
    size_t characters_ = 0;
    size_t pictures_ = 0;
};

}  // namespace qb6::doc
