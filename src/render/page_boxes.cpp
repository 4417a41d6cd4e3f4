#include "render/page_boxes.h"

#include <QTextLayout>

namespace qb6::render {

namespace {

void AddRule(Page& page, QPointF from, QPointF to, const doc::Border& border) {
    if (border.Present()) page.rules.push_back({from, to, border});
}

}  // namespace

void PlaceLines(const LaidParagraph& paragraph, QPointF origin, int first, int last, Page& page) {
    if (first >= last) return;
    const auto& f = paragraph.source->format;
    const int count = static_cast<int>(paragraph.lines.size());
    // Shading and borders enclose the lines and the borders' spacing, between the indents.
    const double top =
        origin.y() + paragraph.lines[first].top - (first == 0 ? paragraph.border_top : 0);
    const auto& end_line = paragraph.lines[last - 1];
    const double bottom =
        origin.y() + end_line.top + end_line.height + (last == count ? paragraph.border_bottom : 0);
    const double left = origin.x() + f.left_indent;
    const double right = origin.x() + paragraph.width - f.right_indent;
    if (f.shading)
        page.fills.push_back({QRectF(left, top, right - left, bottom - top), *f.shading});
    const auto& b = f.borders;
    const double half_top = BorderLineWidth(b.top) / 2;
    const double half_bottom = BorderLineWidth(b.bottom) / 2;
    const double half_left = BorderLineWidth(b.left) / 2;
    const double half_right = BorderLineWidth(b.right) / 2;
    if (first == 0) AddRule(page, {left, top + half_top}, {right, top + half_top}, b.top);
    if (last == count) {
        AddRule(page, {left, bottom - half_bottom}, {right, bottom - half_bottom}, b.bottom);
    }
    AddRule(page, {left + half_left, top}, {left + half_left, bottom}, b.left);
    AddRule(page, {right - half_right, top}, {right - half_right, bottom}, b.right);

    page.lines.push_back({&paragraph, origin, first, last, paragraph.body_start >= 0});
    const int shown_from = paragraph.lines[first].start;
    const int shown_to = end_line.start + end_line.length;
    for (const auto& picture : paragraph.text.pictures) {
        if (picture.index < shown_from || picture.index >= shown_to) continue;
        const QTextLine line = paragraph.layout->lineForTextPosition(picture.index);
        if (!line.isValid()) continue;
        const ParagraphLine& metrics = paragraph.lines[static_cast<size_t>(line.lineNumber())];
        const double x = origin.x() + line.cursorToX(picture.index);
        const double baseline = origin.y() + metrics.top + metrics.baseline;
        page.pictures.push_back({QRectF(x, baseline - picture.size.height(), picture.size.width(),
                                        picture.size.height()),
                                 picture.picture});
    }
}

void PlaceRow(const LaidRow& row, QPointF origin, Page& page) {
    for (const LaidCell& cell : row.cells) {
        const QRectF rect = cell.rect.translated(origin);
        if (cell.row_span > 0 && cell.shading) page.fills.push_back({rect, *cell.shading});
    }
    for (const LaidCell& cell : row.cells) {
        if (cell.row_span == 0) continue;
        PlaceBlocks(cell.content, origin + cell.content_origin, page);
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
