/*
 * Turns laid-out paragraphs and tables into positioned boxes appended to a Page. PlaceBlocks walks
 * a stack of entries and hands paragraphs to PlaceLines and rows to PlaceRow, which calls
 * PlaceBlocks again for a cell's content, so nested tables take the same path. A row too tall for
 * the room left goes another way: SliceRow measures how much of it fits and PlaceRowSlice places
 * that part. Slicing compares positions with half a twip of slack to absorb rounding. Placed lines
 * keep pointers to their paragraphs, which must outlive the page.
 */
#include "render/page_boxes.h"

#include <QTextLayout>
#include <algorithm>

namespace qb6::render {

namespace {

// Callers pass borders without testing them first; an absent one adds no rule.
void AddRule(Page& page, QPointF from, QPointF to, const doc::Border& border) {
    if (border.Present()) page.rules.push_back({from, to, border});
}

// Lines placed since `before` that stand in no inner cell stand in `cell`.
void MarkCell(Page& page, size_t before, const QRectF& cell) {
    // Nested rows have marked their own lines before the outer cell is marked, and a cell already
    // set is left alone, so the innermost one wins.
    for (size_t k = before; k < page.lines.size(); ++k) {
        if (page.lines[k].cell.isEmpty()) page.lines[k].cell = cell;
    }
}

}  // namespace

// `origin` lies below the top border: callers add border_top, and the box reaches back up by it
// when the first line is included. A paragraph split over pages comes here once per part; the side
// borders go on every part, the top and bottom ones only on the part with the first or last line.
void PlaceLines(const LaidParagraph& paragraph, QPointF origin, int first, int last, Page& page) {
    // An empty range has no last line to read below.
    if (first >= last) return;
    const auto& f = paragraph.source->format;
    const int count = static_cast<int>(paragraph.lines.size());
    // Shading and borders enclose the lines and the borders' spacing, between the indents.
    const double top =
        origin.y() + paragraph.lines[first].top - (first == 0 ? paragraph.border_top : 0);
    const auto& end_line = paragraph.lines[last - 1];
    const bool ends = last == count;
    // When the next paragraph shares the box, shading and side borders run on through the gap
    // between the two.
    const double bottom = origin.y() + end_line.top + end_line.height +
                          (ends ? paragraph.border_bottom : 0) +
                          (ends && paragraph.joined_below ? paragraph.gap_below : 0);
    const double left = origin.x() + f.left_indent;
    const double right = origin.x() + paragraph.width - f.right_indent;
    if (f.shading)
        page.fills.push_back({QRectF(left, top, right - left, bottom - top), *f.shading});
    const auto& b = f.borders;
    // Rules are drawn centred on their points, so each moves inwards by half its width: a left
    // border 20 wide at x = 1000 is centred on 1010 and covers 1000 to 1020.
    const double half_top = BorderLineWidth(b.top) / 2;
    const double half_bottom = BorderLineWidth(b.bottom) / 2;
    const double half_left = BorderLineWidth(b.left) / 2;
    const double half_right = BorderLineWidth(b.right) / 2;
    if (first == 0 && !paragraph.joined_above) {
        AddRule(page, {left, top + half_top}, {right, top + half_top}, b.top);
    }
    if (ends && !paragraph.joined_below) {
        AddRule(page, {left, bottom - half_bottom}, {right, bottom - half_bottom}, b.bottom);
    }
    AddRule(page, {left + half_left, top}, {left + half_left, bottom}, b.left);
    AddRule(page, {right - half_right, top}, {right - half_right, bottom}, b.right);

    // Cell, clip and turn start out neutral; the row functions fill them in afterwards for lines
    // inside a table.
    page.lines.push_back({&paragraph, origin, first, last, paragraph.body_start >= 0, QRectF(),
                          QRectF(), QTransform()});
    const int shown_from = paragraph.lines[first].start;
    const int shown_to = end_line.start + end_line.length;
    for (const auto& picture : paragraph.text.pictures) {
        if (picture.index < shown_from || picture.index >= shown_to) continue;
        const QTextLine line = paragraph.layout->lineForTextPosition(picture.index);
        if (!line.isValid()) continue;
        // The layout's line numbers index paragraph.lines, so the two must keep the same lines in
        // the same order.
        const ParagraphLine& metrics = paragraph.lines[static_cast<size_t>(line.lineNumber())];
        const double x = origin.x() + line.cursorToX(picture.index);
        const double baseline = origin.y() + metrics.top + metrics.baseline;
        // The picture stands on the baseline: 600 high on a baseline at 2000, it starts at 1400.
        page.pictures.push_back({QRectF(x, baseline - picture.size.height(), picture.size.width(),
                                        picture.size.height()),
                                 picture.picture});
    }
}

namespace {

// The bottom of the last line or row of `blocks` that ends at or above `limit` (stack
// coordinates), not above `from`.
double CutAt(const LaidBlocks& blocks, double from, double limit) {
    // A cell in which nothing fits returns `from` itself, which SliceRow reads as no progress.
    // With lines ending at 240, 480 and 720 and a limit of 500, the cut is 480.
    double cut = from;
    for (const StackEntry& entry : blocks.entries) {
        if (entry.paragraph) {
            const LaidParagraph& p = *entry.paragraph;
            const double origin = entry.top + p.border_top;
            for (const ParagraphLine& line : p.lines) {
                const double bottom = origin + line.top + line.height;
                if (bottom > limit + 0.5) return cut;
                cut = std::max(cut, bottom);
            }
            continue;
        }
        // A nested table is cut only between its rows, never inside one.
        double y = entry.top;
        for (const LaidRow& row : entry.table->rows) {
            y += row.height;
            if (y > limit + 0.5) return cut;
            cut = std::max(cut, y);
        }
    }
    return cut;
}

// Adds the lines and rows of `blocks` that lie within [from, to) (stack coordinates), shifted
// up by `from`.
void PlaceBlocksBetween(const LaidBlocks& blocks, QPointF origin, double from, double to,
                        Page& page) {
    for (const StackEntry& entry : blocks.entries) {
        if (entry.paragraph) {
            const LaidParagraph& p = *entry.paragraph;
            const double top = entry.top + p.border_top;
            int first = -1;
            int last = -1;
            for (int k = 0; k < static_cast<int>(p.lines.size()); ++k) {
                const ParagraphLine& line = p.lines[static_cast<size_t>(k)];
                // A line that ends at the cut belongs to this slice, and the next one, starting at
                // that cut, skips it because its top lies above.
                if (top + line.top + 0.5 < from || top + line.top + line.height > to + 0.5) {
                    continue;
                }
                if (first < 0) first = k;
                last = k + 1;
            }
            if (first >= 0) PlaceLines(p, origin + QPointF(0, top - from), first, last, page);
            continue;
        }
        double y = entry.top;
        for (const LaidRow& row : entry.table->rows) {
            if (y + 0.5 >= from && y + row.height <= to + 0.5) {
                PlaceRow(row, origin + QPointF(0, y - from), page);
            }
            y += row.height;
        }
    }
}

}  // namespace

// A span of 0 continues a merged cell and one above 1 begins it, so both rule out a split. So does
// turned text, whose lines run along the height that would be cut.
bool Splittable(const LaidRow& row) {
    return std::all_of(row.cells.begin(), row.cells.end(), [](const LaidCell& cell) {
        return cell.row_span == 1 && cell.text_flow == doc::CellTextFlow::kHorizontal;
    });
}

namespace {

// From the turned content's own coordinates (x along the lines, y across them) to the page's:
// bottom-to-top text starts at the bottom of the cell with its top to the left, top-to-bottom
// text at the top with its top to the right.
QTransform TurnOf(const LaidCell& cell, QPointF row_origin) {
    const QRectF rect = cell.rect.translated(row_origin);
    if (cell.text_flow == doc::CellTextFlow::kBottomToTop) {
        // Maps (x, y) to (dx + y, dy - x): text advances up the page and later lines follow to the
        // right.
        return QTransform(0, -1, 1, 0, row_origin.x() + cell.content_origin.x() + cell.across,
                          rect.bottom() - cell.inset_bottom);
    }
    // Maps (x, y) to (dx - y, dy + x): text advances down the page and later lines follow to the
    // left.
    return QTransform(0, 1, -1, 0, rect.right() - cell.inset_right - cell.across,
                      row_origin.y() + cell.content_origin.y());
}

// Places a turned cell's content as if it were upright, then turns every box onto the page.
void PlaceTurnedCell(const LaidCell& cell, QPointF row_origin, bool exact, Page& page) {
    Page upright;
    // PlaceBlocks stops at the page's height, and a default QSizeF has a height of -1, which would
    // drop all the content.
    upright.size = page.size;
    PlaceBlocks(cell.content, QPointF(0, 0), upright);
    const QTransform turn = TurnOf(cell, row_origin);
    const QRectF rect = cell.rect.translated(row_origin);
    for (const PlacedFill& fill : upright.fills) {
        page.fills.push_back({turn.mapRect(fill.rect), fill.color});
    }
    for (const PlacedPicture& picture : upright.pictures) {
        page.pictures.push_back({turn.mapRect(picture.rect), picture.picture});
    }
    for (const PlacedRule& rule : upright.rules) {
        page.rules.push_back({turn.map(rule.from), turn.map(rule.to), rule.border});
    }
    for (PlacedLines lines : upright.lines) {
        // The lines keep their upright coordinates and carry the turn with them, while cell and
        // clip are stored in page coordinates.
        lines.turn = turn;
        lines.cell = lines.cell.isEmpty() ? rect : turn.mapRect(lines.cell);
        if (exact) {
            lines.clip = rect;
        } else if (!lines.clip.isEmpty()) {
            lines.clip = turn.mapRect(lines.clip);
        }
        page.lines.push_back(lines);
    }
}

}  // namespace

RowSlice SliceRow(const LaidRow& row, const std::vector<double>& from, double room) {
    RowSlice slice;
    slice.from = from;
    // An empty `from` becomes 0 for each cell, the start of the row.
    slice.from.resize(row.cells.size(), 0);
    bool any = false;
    for (size_t i = 0; i < row.cells.size(); ++i) {
        const LaidCell& cell = row.cells[i];
        const double inset_top = cell.content_origin.y();
        // The insets are paid again on every slice: a room of 1000 with insets of 50 above and
        // below leaves 900 for content.
        const double limit = slice.from[i] + room - inset_top - cell.inset_bottom;
        const double cut = CutAt(cell.content, slice.from[i], limit);
        slice.to.push_back(cut);
        if (cut > slice.from[i]) any = true;
        slice.height = std::max(slice.height, cut - slice.from[i] + inset_top + cell.inset_bottom);
    }
    // The insets alone would give a height above 0, so it is reset to tell the caller that no cell
    // moved forward.
    if (!any) slice.height = 0;
    return slice;
}

// `slice` must come from SliceRow for the same row, since its `from` and `to` are indexed by cell.
// The cells' top and bottom borders are drawn on every slice, so the row looks closed at each page
// break.
void PlaceRowSlice(const LaidRow& row, const RowSlice& slice, QPointF origin, Page& page) {
    for (size_t i = 0; i < row.cells.size(); ++i) {
        const LaidCell& cell = row.cells[i];
        QRectF rect = cell.rect.translated(origin);
        rect.setHeight(slice.height);
        if (cell.shading) page.fills.push_back({rect, *cell.shading});
        const size_t before = page.lines.size();
        PlaceBlocksBetween(cell.content, origin + cell.content_origin, slice.from[i], slice.to[i],
                           page);
        MarkCell(page, before, rect);
        const auto& b = cell.borders;
        if (b.top.Present()) page.rules.push_back({rect.topLeft(), rect.topRight(), b.top});
        if (b.bottom.Present()) {
            page.rules.push_back({rect.bottomLeft(), rect.bottomRight(), b.bottom});
        }
        if (b.left.Present()) page.rules.push_back({rect.topLeft(), rect.bottomLeft(), b.left});
        if (b.right.Present()) page.rules.push_back({rect.topRight(), rect.bottomRight(), b.right});
    }
}

void PlaceRow(const LaidRow& row, QPointF origin, Page& page) {
    // The whole row's shading goes in before any content, so fills of nested tables come later in
    // the list.
    for (const LaidCell& cell : row.cells) {
        const QRectF rect = cell.rect.translated(origin);
        if (cell.row_span > 0 && cell.shading) page.fills.push_back({rect, *cell.shading});
    }
    for (const LaidCell& cell : row.cells) {
        if (cell.row_span == 0) continue;
        if (cell.text_flow != doc::CellTextFlow::kHorizontal) {
            PlaceTurnedCell(cell, origin, row.exact, page);
            continue;
        }
        const size_t before = page.lines.size();
        PlaceBlocks(cell.content, origin + cell.content_origin, page);
        MarkCell(page, before, cell.rect.translated(origin));
        if (!row.exact) continue;
        // A row of exact height cuts what runs over at the cell's edge; this also replaces clips
        // set by nested rows.
        for (size_t k = before; k < page.lines.size(); ++k) {
            page.lines[k].clip = cell.rect.translated(origin);
        }
    }
    for (const LaidCell& cell : row.cells) {
        const QRectF rect = cell.rect.translated(origin);
        const auto& b = cell.borders;
        if (cell.row_span == 0) {
            // A continued cell draws only its sides; the merged cell above draws the rest.
            AddRule(page, rect.topLeft(), rect.bottomLeft(), b.left);
            AddRule(page, rect.topRight(), rect.bottomRight(), b.right);
            continue;
        }
        AddRule(page, rect.topLeft(), rect.topRight(), b.top);
        AddRule(page, rect.bottomLeft(), rect.bottomRight(), b.bottom);
        AddRule(page, rect.topLeft(), rect.bottomLeft(), b.left);
        AddRule(page, rect.topRight(), rect.bottomRight(), b.right);
    }
}

void PlaceBlocks(const LaidBlocks& blocks, QPointF origin, Page& page) {
    for (const StackEntry& entry : blocks.entries) {
        // What lies wholly above or below the page is never shown: a header or footer taller
        // than the page costs each page only what it shows.
        const double top = origin.y() + entry.top;
        // Entries must run from top to bottom, since the first one below the page ends the walk.
        if (top >= page.size.height()) break;
        if (top + entry.height <= 0) continue;
        if (entry.paragraph) {
            const LaidParagraph& p = *entry.paragraph;
            PlaceLines(p, origin + QPointF(0, entry.top + p.border_top), 0,
                       static_cast<int>(p.lines.size()), page);
            continue;
        }
        double y = origin.y() + entry.top;
        for (const LaidRow& row : entry.table->rows) {
            PlaceRow(row, QPointF(origin.x(), y), page);
            y += row.height;
        }
    }
}

}  // namespace qb6::render
