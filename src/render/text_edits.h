#pragma once
// Typed changes to a laid-out text, kept so that they can be made again after the text is
// built anew (markers switched, fields merged). A place in the text is anchored to the text
// outside merge fields, which neither switching the markers nor merging changes: it counts the
// characters outside fields before it, then the field characters after the last of those.

#include <QString>
#include <vector>

class QTextDocument;

namespace qb6::render {

struct TextAnchor {
    int plain = 0;     // characters outside fields and markers before the place
    int in_field = 0;  // field characters between the last of those and the place
    bool operator==(const TextAnchor&) const = default;
};

TextAnchor AnchorAt(const QTextDocument& document, int position);
// The place of `anchor` in `document`; a field place beyond the field's (changed) end is its
// end.
int PositionOf(const QTextDocument& document, TextAnchor anchor);

// Removes the text from `from` to `to`, then inserts `text` there ("\n" starts a paragraph).
// The inserted text belongs to no field.
struct TextEdit {
    TextAnchor from;
    TextAnchor to;
    QString text;
};

// Replaces the text from `from` to `to` by `text`; returns the place after the inserted text.
int ReplaceText(QTextDocument& document, int from, int to, const QString& text);
// Makes `edit` in `document` again; returns the place after the inserted text.
int ApplyEdit(QTextDocument& document, const TextEdit& edit);

}  // namespace qb6::render
