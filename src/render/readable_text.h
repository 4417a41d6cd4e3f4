#pragma once
// The body of a laid-out document as text for assistive technology (screen readers): what the
// pages show of the body, with the body place (see doc body positions) of every character, so
// that the caret, the selection and points on the page can be told as offsets into that text.

#include <QString>
#include <string>
#include <vector>

namespace qb6::render {

struct ReadableText {
    // Paragraphs joined by line feeds; a line break inside a paragraph is a line feed, a picture
    // U+FFFC; the invisible hyphenation and line-break points are left out.
    QString text;
    // The body place of each character of `text`, never decreasing.
    std::vector<int> places;
    // The last body place (where the caret stands at the end of the body).
    int end_place = 0;
    struct Field {  // the characters [from, to) shown for the merge field `name`
        int from = 0;
        int to = 0;
        std::string name;
    };
    std::vector<Field> fields;

    // The offset of the first character at or after body place `place`.
    int OffsetOf(int place) const;
    // The body place of the character at `offset`; `end_place` past the end.
    int PlaceAt(int offset) const;
    // The merge field shown at `offset`; null when none.
    const Field* FieldAt(int offset) const;
};

}  // namespace qb6::render
