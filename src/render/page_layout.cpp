/*
 * Keeps the result of laying a document out into pages and answers questions about it: painting a
 * page, finding fields, turning points into body positions and back into carets, and giving out
 * the body as plain text, HTML or text for a screen reader. The constructor does the layout, and
 * the other methods read its result. Body positions count places in the model, while lines and
 * formats count shown characters of one paragraph; `shown_of_model` and `ModelPlace` convert
 * between them. Placed lines can be turned, so points go through the inverse of `turn` before they
 * are compared, and rectangles go through `turn` before they are returned.
 */
#include "render/page_layout.h"

#include <QTextCursor>
#include <QTextDocument>

#include "render/units.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/queries.h"
#include "render/page_flow.h"

namespace qb6::render {

namespace {

constexpr double kCaretWidth = 15;

// The rectangle of line `k` of a placed paragraph, across the paragraph's whole width.
QRectF LineRect(const PlacedLines& placed, int k) {
    // `line.top` counts from the placed paragraph's origin. The result is not yet turned; callers
    // apply `placed.turn` themselves.
    const ParagraphLine& line = placed.paragraph->lines[static_cast<size_t>(k)];
    return QRectF(placed.origin.x(), placed.origin.y() + line.top, placed.paragraph->width,
                  line.height);
}

}  // namespace

PageLayout::PageLayout(const doc::Document& document, bool markers_shown)
    : boxes_(LayOutPages(document, FlowOptions{markers_shown})) {}

QSizeF PageLayout::PageSize(int index) const {
    // A4 in twips, so that a layout without pages still has a usable size. This check must come
    // before the clamp, whose upper bound would otherwise be -1, below its lower bound.
    if (boxes_.pages.empty()) return {11906, 16838};
    const int at = std::clamp(index, 0, PageCount() - 1);
    return boxes_.pages[static_cast<size_t>(at)].size;
}

void PageLayout::Paint(QPainter& painter, int index) const {
    if (index < 0 || index >= PageCount()) return;
    PaintPage(painter, boxes_.pages[static_cast<size_t>(index)], pictures_);
}

// Searches every placed line of the page, not just the body's, and gives the name of the field
// under a point given in page coordinates.
std::optional<std::string> PageLayout::FieldAt(int index, QPointF point) const {
    if (index < 0 || index >= PageCount()) return std::nullopt;
    for (const PlacedLines& placed : boxes_.pages[static_cast<size_t>(index)].lines) {
        const QPointF local = placed.turn.inverted().map(point);
        for (int k = placed.first; k < placed.last; ++k) {
            if (!LineRect(placed, k).contains(local)) continue;
            const QTextLine line = placed.paragraph->layout->lineAt(k);
            const double x = local.x() - placed.origin.x();
            // A line's rectangle spans the whole paragraph width, but a point in the blank beside
            // the text must not hit a field: `xToCursor` would snap it to the nearest character.
            if (x < line.x() || x > line.x() + line.naturalTextWidth()) continue;
            // `CursorOnCharacter` gives the character under the point. The default gives the
            // nearest gap, which for the right half of a character is already the next one.
            const int at = line.xToCursor(x, QTextLine::CursorOnCharacter);
            if (const std::string* name = placed.paragraph->text.FieldAt(at)) return *name;
        }
    }
    return std::nullopt;
}

// A field that wraps or runs across pages gives one box for each line it touches, in page order
// and in page coordinates.
std::vector<PageLayout::FieldBox> PageLayout::FieldBoxes(std::string_view name) const {
    constexpr double kEmptyFieldWidth = 120;
    std::vector<FieldBox> boxes;
    for (int index = 0; index < PageCount(); ++index) {
        for (const PlacedLines& placed : boxes_.pages[static_cast<size_t>(index)].lines) {
            const ParagraphText& text = placed.paragraph->text;
            for (const ParagraphText::FieldSpan& field : text.fields) {
                if (!doc::NamesEqualIgnoringCase(field.name, name)) continue;
                for (int k = placed.first; k < placed.last; ++k) {
                    const QTextLine line = placed.paragraph->layout->lineAt(k);
                    const int line_end = line.textStart() + line.textLength();
                    const int from = std::max(field.start, line.textStart());
                    const int to = std::min(field.end, line_end);
                    // An empty field has no characters to measure, so it gets a box of fixed width
                    // at its place. For a field at 5..5 and a line covering 0..5, `from` and `to`
                    // are both 5, which the test below would skip without this flag.
                    const bool empty_here =
                        field.start == field.end && from == field.start && field.start <= line_end;
                    if (from >= to && !empty_here) continue;
                    const QRectF row = LineRect(placed, k);
                    const double left = line.cursorToX(from);
                    const double right = empty_here ? left + kEmptyFieldWidth : line.cursorToX(to);
                    boxes.push_back(
                        {index, placed.turn.mapRect(QRectF(row.left() + left, row.top(),
                                                           right - left, row.height()))});
                    // A place at a line's end can also be the start of the next line, which would
                    // give the same empty field a second box.
                    if (empty_here) break;
                }
            }
        }
    }
    return boxes;
}

// Takes the body line nearest to the point, so a click in the side margin or between paragraphs
// still lands in the text. Above or below the page's body area there is no position.
std::optional<int> PageLayout::BodyPositionAt(int index, QPointF point) const {
    if (index < 0 || index >= PageCount()) return std::nullopt;
    const Page& page = boxes_.pages[static_cast<size_t>(index)];
    if (point.y() < page.body.top() || point.y() > page.body.bottom()) return std::nullopt;
    const PlacedLines* best = nullptr;
    int best_line = 0;
    double best_distance = std::numeric_limits<double>::max();
    QPointF best_point;
    for (const PlacedLines& placed : page.lines) {
        if (!placed.body) continue;
        const QPointF local = placed.turn.inverted().map(point);
        for (int k = placed.first; k < placed.last; ++k) {
            const QRectF rect = LineRect(placed, k);
            // Vertical and horizontal gaps add up: a point 30 above and 20 left of a line is 50
            // away, and one inside is 0 away. On a tie the earlier line stays, because the
            // comparison is strict.
            double distance = 0;
            if (local.y() < rect.top()) distance = rect.top() - local.y();
            if (local.y() > rect.bottom()) distance = local.y() - rect.bottom();
            if (local.x() < rect.left()) distance += rect.left() - local.x();
            if (local.x() > rect.right()) distance += local.x() - rect.right();
            if (distance < best_distance) {
                best_distance = distance;
                best = &placed;
                best_line = k;
                // Kept in the line's own unturned coordinates, since each placed piece can have a
                // different turn.
                best_point = local;
            }
        }
    }
    if (best == nullptr) return std::nullopt;
    const LaidParagraph& p = *best->paragraph;
    const int shown = p.layout->lineAt(best_line).xToCursor(best_point.x() - best->origin.x());
    return p.body_start + p.text.ModelPlace(shown);
}

// Finds the last paragraph that starts at or before the position, which needs `boxes_.body` sorted
// by `body_start`. With starts 0, 12 and 30, position 12 gives the second paragraph. Positions
// past the end give the last paragraph; null means the position precedes the first one or the body
// is empty.
const LaidParagraph* PageLayout::BodyParagraphAt(int position) const {
    const auto it =
        std::upper_bound(boxes_.body.begin(), boxes_.body.end(), position,
                         [](int value, const LaidParagraph* p) { return value < p->body_start; });
    if (it == boxes_.body.begin()) return nullptr;
    return *std::prev(it);
}

// Finds the page and placed piece that hold the line with shown place `shown`. Paragraphs are
// matched by address, so `paragraph` must be the object the boxes point to. The returned pointer
// leads into `boxes_`.
std::optional<PageLayout::Found> PageLayout::FindLine(const LaidParagraph& paragraph,
                                                      int shown) const {
    const QTextLine line = paragraph.layout->lineForTextPosition(shown);
    // A shown place that belongs to no line falls back to the paragraph's last line.
    const int k = line.isValid() ? line.lineNumber() : static_cast<int>(paragraph.lines.size()) - 1;
    for (size_t page = 0; page < boxes_.pages.size(); ++page) {
        for (const PlacedLines& placed : boxes_.pages[page].lines) {
            if (placed.paragraph == &paragraph && k >= placed.first && k < placed.last) {
                return Found{&placed, static_cast<int>(page), k};
            }
        }
    }
    return std::nullopt;
}

// Goes from model position to paragraph, to shown place, to line, and then to a thin rectangle as
// high as that line. Gives nothing when no page holds the line.
std::optional<PageLayout::Caret> PageLayout::BodyCaret(int position) const {
    const LaidParagraph* p = BodyParagraphAt(position);
    if (p == nullptr) return std::nullopt;
    const auto& map = p->text.shown_of_model;
    const int offset = std::clamp(position - p->body_start, 0, static_cast<int>(map.size()) - 1);
    const int shown = map[static_cast<size_t>(offset)];
    const auto found = FindLine(*p, shown);
    if (!found) return std::nullopt;
    const QRectF rect = LineRect(*found->placed, found->line);
    const double x = found->placed->origin.x() + p->layout->lineAt(found->line).cursorToX(shown);
    return Caret{found->page,
                 found->placed->turn.mapRect(QRectF(x, rect.top(), kCaretWidth, rect.height()))};
}

// Gives the model positions at which the line around `position` starts and ends. Without a
// paragraph or a valid line, both are `position` itself.
std::pair<int, int> PageLayout::LineOf(int position) const {
    const LaidParagraph* p = BodyParagraphAt(position);
    if (p == nullptr) return {position, position};
    const auto& map = p->text.shown_of_model;
    const int offset = std::clamp(position - p->body_start, 0, static_cast<int>(map.size()) - 1);
    const QTextLine line = p->layout->lineForTextPosition(map[static_cast<size_t>(offset)]);
    if (!line.isValid()) return {position, position};
    const int start = p->body_start + p->text.ModelPlace(line.textStart());
    int end_shown = line.textStart() + line.textLength();
    // A wrapped line ends before the blank or separator at which it wraps.
    if (line.lineNumber() + 1 < p->layout->lineCount() && end_shown > line.textStart()) {
        // If "ab cd" wraps after the blank, the first line starts at 0 with length 3, and its end
        // becomes 2, just before the blank.
        --end_shown;
    }
    return {start, p->body_start + p->text.ModelPlace(end_shown)};
}

// Walks from line to line and gives one band for each, built from the carets at its two ends. An
// empty or reversed range gives no bands.
std::vector<PageLayout::Caret> PageLayout::SelectionBands(int from, int to) const {
    // The width of a selected paragraph mark.
    constexpr double kMarkWidth = 80;
    std::vector<Caret> bands;
    for (int place = from; place < to;) {
        const auto [line_start, line_end] = LineOf(place);
        const int end = std::clamp(line_end, place, to);
        const auto first = BodyCaret(place);
        const auto last = BodyCaret(end);
        if (first && last && first->page == last->page) {
            // When the selection goes on past this line, the band is widened to show that the mark
            // or break is selected too. This applies to wrapped lines as well as to paragraph
            // ends.
            const double right = end == to ? last->rect.left() : last->rect.left() + kMarkWidth;
            bands.push_back({first->page, QRectF(QPointF(first->rect.left(), first->rect.top()),
                                                 QPointF(right, first->rect.bottom()))});
        }
        // Steps over the mark or wrapping blank onto the next line. `end` is never below `place`,
        // so the loop always advances: a line ending at 5 continues at 6.
        place = std::max(end, line_start) + 1;
    }
    return bands;
}

// Joins the shown text of the paragraphs with line feeds, with none after the last. Unlike
// `BodyTextBetween`, it leaves object characters and line separators in place.
QString PageLayout::BodyText() const {
    QString text;
    for (size_t i = 0; i < boxes_.body.size(); ++i) {
        if (i > 0) text += QChar('\n');
        text += boxes_.body[i]->text.text;
    }
    return text;
}

namespace {

// Pictures and other objects have no text to copy; line breaks inside a paragraph become line
// feeds.
QString CopyableText(QString text) {
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// A shown format at the layout's resolution, with its size in points for other programs.
QTextCharFormat CopyableFormat(QTextCharFormat format) {
    QFont font = format.font();
    // `pixelSize` is -1 for a font sized in points, which then stays as it is. A pixel size equal
    // to `kLayoutDpi` is one inch and becomes 72 points.
    if (font.pixelSize() > 0) {
        font.setPointSizeF(font.pixelSize() * 72.0 / kLayoutDpi);
        format.setFont(font);
    }
    return format;
}

}  // namespace

// Calls `fn` in body order for each paragraph the range touches, with shown places relative to
// that paragraph. The ends can come in either order; `mark` tells whether the paragraph mark lies
// in the range.
void PageLayout::ForEachBodyPiece(int from, int to,
                                  const std::function<void(const LaidParagraph&, int shown_from,
                                                           int shown_to, bool mark)>& fn) const {
    if (from > to) std::swap(from, to);
    for (const LaidParagraph* p : boxes_.body) {
        const auto& map = p->text.shown_of_model;
        if (map.empty()) continue;
        // The map's last entry stands for the paragraph mark, so the text has one place fewer than
        // the map has entries.
        const int length = static_cast<int>(map.size()) - 1;
        const int start = p->body_start;
        // A range starting right at the mark still counts. For a paragraph at 10 with length 5,
        // the mark is at 15: the range 12 to 16 gives offsets 2 to 5 with the mark, while 12 to 15
        // gives the same text without it.
        if (start + length < from || start >= to) continue;
        const int a = std::clamp(from - start, 0, length);
        const int b = std::clamp(to - start, 0, length);
        fn(*p, map[static_cast<size_t>(a)], map[static_cast<size_t>(b)], to > start + length);
    }
}

QString PageLayout::BodyTextBetween(int from, int to) const {
    QString text;
    ForEachBodyPiece(from, to, [&](const LaidParagraph& p, int a, int b, bool mark) {
        // The text is cut before it is cleaned, because removing object characters would shift the
        // shown places `a` and `b`.
        text += CopyableText(p.text.text.mid(a, b - a));
        if (mark) text += QLatin1Char('\n');
    });
    return text;
}

// Builds a temporary text document, run by run, with the formats of the paragraph layouts, and
// lets Qt write it as HTML.
QString PageLayout::BodyHtmlBetween(int from, int to) const {
    QTextDocument document;
    QTextCursor cursor(&document);
    ForEachBodyPiece(from, to, [&](const LaidParagraph& p, int a, int b, bool mark) {
        const QList<QTextLayout::FormatRange> ranges = p.layout->formats();
        // Runs of one format: the last range that covers a place decides, as in painting.
        int run = a;
        while (run < b) {
            int format_index = -1;
            int end = b;
            // Besides finding the format, this pulls `end` back to the nearest place after `run`
            // where a range starts or stops. With ranges 0..10 and 4..6, the runs are 0..4, 4..6
            // and 6..10, and the middle one takes the second format. Each candidate lies past
            // `run`, so the loop advances.
            for (qsizetype i = 0; i < ranges.size(); ++i) {
                const QTextLayout::FormatRange& r = ranges[i];
                if (r.start <= run && run < r.start + r.length) format_index = static_cast<int>(i);
                if (r.start > run && r.start < end) end = r.start;
                if (r.start <= run && r.start + r.length > run && r.start + r.length < end) {
                    end = r.start + r.length;
                }
            }
            const QTextCharFormat format =
                format_index >= 0 ? CopyableFormat(ranges[format_index].format) : QTextCharFormat();
            cursor.insertText(CopyableText(p.text.text.mid(run, end - run)), format);
            run = end;
        }
        if (mark) cursor.insertBlock();
    });
    return document.toHtml();
}

namespace {

// A shown character as a screen reader gets it; null for the invisible ones.
QChar ReadableCharacter(const ParagraphText& text, int index) {
    const QChar c = text.text[index];
    if (c == QChar(0x00AD) || c == QChar(0x200B)) return {};
    if (c == QChar(QChar::LineSeparator)) return QLatin1Char('\n');
    if (c == QChar(kPictureCharacter)) {
        // The character counts as a picture only where a picture span names this index; elsewhere
        // it is returned unchanged.
        for (const ParagraphText::PictureSpan& picture : text.pictures) {
            if (picture.index == index) return QChar(QChar::ObjectReplacementCharacter);
        }
    }
    return c;
}

}  // namespace

// Builds the text with a parallel list holding the model position of each character, so an offset
// in the text leads back to a place in the body. Both must grow together, which is why characters
// are added only through `add`.
ReadableText PageLayout::ReadableBody() const {
    ReadableText out;
    out.end_place = std::max(0, boxes_.body_length - 1);
    const auto add = [&out](QChar c, int place, const std::string* field) {
        const int offset = static_cast<int>(out.text.size());
        out.text += c;
        out.places.push_back(place);
        if (field == nullptr) return;
        // Neighbouring characters of the same field name extend one span: characters at 3, 4 and 5
        // grow {3, 4} into {3, 6}. Offsets count the output, so a dropped invisible character does
        // not split a span.
        if (!out.fields.empty() && out.fields.back().to == offset &&
            out.fields.back().name == *field) {
            ++out.fields.back().to;
        } else {
            out.fields.push_back({offset, offset + 1, *field});
        }
    };
    for (size_t n = 0; n < boxes_.body.size(); ++n) {
        const LaidParagraph& p = *boxes_.body[n];
        const auto& map = p.text.shown_of_model;
        if (map.empty()) continue;
        const int length = static_cast<int>(map.size()) - 1;
        // A shown character belongs to the last model place shown at or before it: hidden text
        // has no characters, markers and list labels go with the place they stand at.
        int model = 0;
        for (int k = 0; k < static_cast<int>(p.text.text.size()); ++k) {
            // `model` only moves forward, so one pass serves the whole paragraph. With the map 0,
            // 1, 1, 1, 2, places 1 and 2 are hidden: character 0 gets place 0, and character 1
            // gets place 3.
            while (model < length && map[static_cast<size_t>(model) + 1] <= k)
                ++model;
            const QChar c = ReadableCharacter(p.text, k);
            if (!c.isNull()) add(c, p.body_start + model, p.text.FieldAt(k));
        }
        // The line feed between paragraphs stands for the paragraph mark and takes its position.
        // It belongs to no field.
        if (n + 1 < boxes_.body.size()) add(QLatin1Char('\n'), p.body_start + length, nullptr);
    }
    return out;
}

}  // namespace qb6::render
