/*
 * Re-applies typed edits to a text that has been rebuilt, by turning character positions into
 * anchors and back. Both directions classify every character as plain, field or marker from its
 * character format, and count only the first two. Markers are stepped over, so an anchor taken
 * with them shown still resolves with them hidden. ApplyEdit resolves both ends of an edit and
 * hands them to ReplaceText, whose inserted text carries no field or marker property and so counts
 * as plain afterwards.
 */
#include "render/text_edits.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>

#include "render/text_document_builder.h"

namespace qb6::render {

namespace {

enum class Kind : uint8_t { kPlain, kField, kMarker };

// The kind of every character of `document`. Frame boundaries count as plain text; a
// paragraph end inside a field (a merged value of several lines) as field text.
std::vector<Kind> KindsOf(const QTextDocument& document) {
    std::vector<Kind> kinds(static_cast<size_t>(std::max(0, document.characterCount())),
                            Kind::kPlain);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Marker is tested first, so a bracket that also carries the field property is not
            // counted as field text.
            const Kind kind = format.hasProperty(kMarkerProperty)  ? Kind::kMarker
                              : format.hasProperty(kFieldProperty) ? Kind::kField
                                                                   : Kind::kPlain;
            const auto start = static_cast<size_t>(fragment.position());
            const auto end = std::min(kinds.size(), start + static_cast<size_t>(fragment.length()));
            std::fill(kinds.begin() + static_cast<std::ptrdiff_t>(std::min(start, end)),
                      kinds.begin() + static_cast<std::ptrdiff_t>(end), kind);
        }
    }
    // Paragraph separators lie in no fragment, so the first pass leaves them plain. This pass
    // needs the finished kinds of both neighbours; the document's final separator is skipped,
    // having none after it.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const auto separator = static_cast<size_t>(block.position() + block.length() - 1);
        if (separator == 0 || separator + 1 >= kinds.size()) continue;
        if (kinds[separator - 1] == Kind::kField && kinds[separator + 1] == Kind::kField) {
            kinds[separator] = Kind::kField;
        }
    }
    return kinds;
}

// The format for typed text at `position`: that of the text before it, else after it, never
// a marker's and never a field's.
QTextCharFormat TypingFormat(QTextDocument& document, int position) {
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    QTextCharFormat format = cursor.charFormat();
    // QTextCursor reports the format of the character before it, so one step forward reads the one
    // after `position`.
    if (format.hasProperty(kMarkerProperty) && position + 1 < document.characterCount()) {
        cursor.setPosition(position + 1);
        format = cursor.charFormat();
    }
    if (format.hasProperty(kMarkerProperty)) format = cursor.block().charFormat();
    format.clearProperty(kMarkerProperty);
    format.clearProperty(kFieldProperty);
    return format;
}

}  // namespace

TextAnchor AnchorAt(const QTextDocument& document, int position) {
    const std::vector<Kind> kinds = KindsOf(document);
    const auto end =
        std::clamp<size_t>(static_cast<size_t>(std::max(position, 0)), 0, kinds.size());
    TextAnchor anchor;
    // With "ab[Name]c", position 5 gives plain 2, in_field 2; without brackets the same place is
    // position 4 and gives the same anchor.
    for (size_t i = 0; i < end; ++i) {
        if (kinds[i] == Kind::kPlain) {
            ++anchor.plain;
            anchor.in_field = 0;
        } else if (kinds[i] == Kind::kField) {
            ++anchor.in_field;
        }
    }
    return anchor;
}

int PositionOf(const QTextDocument& document, TextAnchor anchor) {
    const std::vector<Kind> kinds = KindsOf(document);
    const int last = std::max(0, document.characterCount() - 1);
    size_t at = 0;
    for (int plain = 0; plain < anchor.plain && at < kinds.size(); ++at) {
        if (kinds[at] == Kind::kPlain) ++plain;
    }
    for (int field = 0; field < anchor.in_field && at < kinds.size(); ++at) {
        // Plain text ends the field: {2, 4} in "abAlc" stops at 4, before "c".
        if (kinds[at] == Kind::kPlain) break;
        if (kinds[at] == Kind::kField) ++field;
    }
    return std::min(static_cast<int>(at), last);
}

int ApplyEdit(QTextDocument& document, const TextEdit& edit) {
    const int from = PositionOf(document, edit.from);
    // Both ends are resolved before anything is removed, since removal would shift the counts.
    return ReplaceText(document, from, PositionOf(document, edit.to), edit.text);
}

int ReplaceText(QTextDocument& document, int from, int to, const QString& text) {
    const int last = std::max(0, document.characterCount() - 1);
    from = std::clamp(from, 0, last);
    // A `to` before `from` becomes an empty range, leaving a pure insertion.
    to = std::clamp(to, from, last);
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    if (cursor.hasSelection()) cursor.removeSelectedText();
    // The format is read after the removal, so it comes from text that remains.
    if (!text.isEmpty()) cursor.insertText(text, TypingFormat(document, from));
    return cursor.position();
}

}  // namespace qb6::render
