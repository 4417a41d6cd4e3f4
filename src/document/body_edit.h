#pragma once
// Places in the body and typed changes to it, made on the document model itself.
//
// A place in the body is one integer. The body's paragraphs are taken in text order (blocks in
// order, a table's rows and cells in order, each cell's blocks likewise); each contributes its
// characters, then 1 for its paragraph mark. Text counts in UTF-16 code units; tabs, breaks,
// pictures, page numbers, page counts and footnote marks count 1 each; field markers and
// footnote numbers count 0. Place 0 is before the first character; the last place is before the
// last paragraph's mark (BodyLength - 1). Places out of range are clamped, and a place between
// the two halves of a surrogate pair is taken as the place before that character.

#include <functional>
#include <optional>
#include <string_view>

#include "document/model.h"

namespace qb6::doc {

// UTF-16 code units of UTF-8 text (a malformed byte counts as one unit, as it reads as U+FFFD).
int Utf16Length(std::string_view utf8);

// The characters an inline contributes to the body places (see above).
int InlineLength(const Inline& item);

// A paragraph's characters, without its mark.
int ParagraphLength(const Paragraph& paragraph);

// The number of places of the body; 0 for a document without a body or without paragraphs.
int BodyLength(const Document& document);

// Every body paragraph in text order with the place of its first character.
void ForEachBodyParagraph(const Document& document,
                          const std::function<void(const Paragraph&, int start)>& fn);

struct BodyPlace {
    const Paragraph* paragraph;
    int offset;           // characters of the paragraph before the place
    int paragraph_start;  // the place of the paragraph's first character
};

// The paragraph that holds `position` (clamped); none when the body has no paragraphs.
std::optional<BodyPlace> FindBodyPlace(const Document& document, int position);

// The place of a body paragraph's first character; -1 when `paragraph` is not in the body.
int ParagraphStart(const Document& document, const Paragraph* paragraph);

// Inserts typed UTF-8 text at `position`: "\n" (also "\r\n" or "\r") splits the paragraph, "\t"
// becomes a tab, other control characters are dropped. The text takes the character format of
// the text before the place in its paragraph, else of the text after it, else the paragraph
// mark's. At a place where field markers meet, the text goes where the fewest fields are open,
// so typing next to a merge field never lengthens its value; typed between two characters of a
// field's text, it belongs to that field. Returns the place after the inserted text.
int InsertBodyText(Document& document, int position, std::string_view utf8);

// Removes the characters in [from, to) (the bounds in either order). Field markers in the range
// stay. A paragraph mark in the range joins its paragraph with the next one, which keeps the
// first one's format; a mark stays where the next paragraph lies in another block list (a table
// boundary or another cell) or where the paragraph ends a section.
void DeleteBodyText(Document& document, int from, int to);

}  // namespace qb6::doc
