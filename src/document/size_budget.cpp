/*
 * Adds to one running total per kind of content and throws once a total passes its limit.
 */
#include "document/size_budget.h"

#include <string>

#include "document/document_error.h"

namespace qb6::doc {
namespace {

// A total equal to the limit still passes: cell 20,000 is accepted, cell 20,001 throws. The total
// stays raised after a throw, so later additions to it throw too.
void Count(size_t& count, size_t added, size_t limit, const char* what) {
    count += added;
    if (count > limit)
        throw DocumentError("Das Dokument ist zu groß: mehr als " + std::to_string(limit) + " " +
                            what + ".");
}

}  // namespace

void SizeBudget::AddCell() {
    Count(cells_, 1, kMostCells, "Tabellenzellen");
}

void SizeBudget::AddParagraph() {
    Count(paragraphs_, 1, kMostParagraphs, "Absätze");
}

void SizeBudget::AddInline() {
    Count(inlines_, 1, kMostInlines, "Textabschnitte");
}

void SizeBudget::AddCharacters(size_t bytes) {
    Count(characters_, bytes, kMostCharacters, "Zeichen");
}

void SizeBudget::AddPicture() {
    Count(pictures_, 1, kMostPictures, "Bilder");
}

}  // namespace qb6::doc
