/*
 * Works out where floating objects stand and how much room they leave to lines of text. An
 * object's text is laid out at FloatTextWidth first, because FloatSize needs its height; FloatRect
 * then combines that size with the anchor from AnchorOf, and PlaceFloat adds the finished box to
 * the page. RoomBeside works apart from these, on a list of exclusions, and answers for one line
 * at a time.
 */
#include "render/float_layout.h"

#include <algorithm>

#include "render/picture_image.h"

namespace qb6::render {

namespace {

// Where an object `size` long stands within [from, to] of its reference.
double Align(doc::FloatAlignment alignment, double from, double to, double offset, double size) {
    switch (alignment) {
        case doc::FloatAlignment::kStart:
            return from;
        case doc::FloatAlignment::kCenter:
            // An object 2000 long within 1000 to 9000 starts at 1000 + (8000 - 2000) / 2 = 4000.
            return from + (to - from - size) / 2;
        case doc::FloatAlignment::kEnd:
            return to - size;
        default:
            return from + offset;
    }
}

double ObjectWidth(const doc::FloatingObject& object, double column_width) {
    if (object.width > 0) return object.width;
    // A picture gives its own width only when the object holds no text; with text the object takes
    // the column's width.
    if (object.picture && object.text.empty()) return PictureSizeTwips(*object.picture).width();
    return column_width;
}

}  // namespace

// Lines that continue a paragraph have a `first` above 0 and give no anchor, so a paragraph split
// over pages anchors its objects where it begins. The top border is taken off the origin, so the
// anchor's top lies above that border.
std::optional<FloatAnchor> AnchorOf(const PlacedLines& placed) {
    if (placed.first != 0 || placed.paragraph == nullptr) return std::nullopt;
    const LaidParagraph& p = *placed.paragraph;
    return FloatAnchor{placed.origin.x(), p.width, placed.origin.y() - p.border_top, placed.cell};
}

double FloatTextWidth(const doc::FloatingObject& object, double column_width) {
    const double insets = object.inset.left.value_or(0) + object.inset.right.value_or(0);
    // Insets wider than the object would leave a negative width; the text still gets a width of 1.
    return std::max(1.0, ObjectWidth(object, column_width) - insets);
}

QSizeF FloatSize(const doc::FloatingObject& object, const LaidBlocks* text, double column_width) {
    const double width = ObjectWidth(object, column_width);
    double content = 0;
    if (text != nullptr) {
        content = text->height + object.inset.top.value_or(0) + object.inset.bottom.value_or(0);
    } else if (object.picture && object.height <= 0) {
        content = PictureSizeTwips(*object.picture).height();
    }
    double height = object.height;
    // With a height of 500 and a content of 800, an "at least" object becomes 800 high and a fixed
    // one stays 500. An object without a height takes that of its content.
    if (height <= 0 || (object.height_at_least && content > height)) height = content;
    return QSizeF(width, height);
}

QRectF FloatRect(const doc::FloatingObject& object, QSizeF size, const Page& page,
                 const FloatAnchor& anchor) {
    // An object anchored in a table cell is laid out in the cell, as Word does by default
    // ("layout in table cell"): it counts from the cell where it would count from the page or
    // the margins, and stays within the cell's sides.
    const bool in_cell = !anchor.cell.isEmpty();
    double left = anchor.column_left;
    double right = anchor.column_left + anchor.column_width;
    if (in_cell) {
        // The page is the cell's box, the margins its text area (the anchor's column).
        if (object.horizontal == doc::FloatReference::kPage) {
            left = anchor.cell.left();
            right = anchor.cell.right();
        }
    } else if (object.horizontal == doc::FloatReference::kPage) {
        left = 0;
        right = page.size.width();
    } else if (object.horizontal == doc::FloatReference::kMargin) {
        left = page.margins.left();
        right = page.margins.right();
    }
    double top = anchor.paragraph_top;
    // The paragraph's range is exactly as high as the object, so start, centre and end alignment
    // all give the paragraph's top; only an offset moves the object from it.
    double bottom = anchor.paragraph_top + size.height();
    const bool from_page = object.vertical == doc::FloatReference::kPage ||
                           object.vertical == doc::FloatReference::kMargin;
    if (in_cell && from_page) {
        top = anchor.cell.top();
        bottom = anchor.cell.bottom();
    } else if (object.vertical == doc::FloatReference::kPage) {
        top = 0;
        bottom = page.size.height();
    } else if (object.vertical == doc::FloatReference::kMargin) {
        top = page.margins.top();
        bottom = page.margins.bottom();
    }
    // Objects stay on the paper, as word processors keep them.
    const double min_x = in_cell ? anchor.cell.left() : 0.0;
    const double max_x = in_cell ? anchor.cell.right() : page.size.width();
    // On a page 12000 wide, an object 3000 wide placed at 10000 moves back to 9000. The max keeps
    // the bounds in order for an object wider than its limits, which then starts at the left one.
    const double x = std::clamp(Align(object.align_x, left, right, object.x, size.width()), min_x,
                                std::max(min_x, max_x - size.width()));
    // Vertically the limit is the page even for an object in a cell, so it may reach past the
    // cell's bottom.
    const double y = std::clamp(Align(object.align_y, top, bottom, object.y, size.height()), 0.0,
                                std::max(0.0, page.size.height() - size.height()));
    return QRectF(QPointF(x, y), size);
}

LineRoom RoomBeside(const std::vector<Exclusion>& exclusions, double area_left, double area_width,
                    double top, double height) {
    LineRoom room;
    const double area_right = area_left + area_width;
    for (const Exclusion& ex : exclusions) {
        const QRectF& r = ex.rect;
        // Edges that merely touch do not count as overlap: a line starting exactly at the object's
        // bottom has its full width.
        if (r.top() >= top + height || r.bottom() <= top) continue;
        if (r.right() <= area_left || r.left() >= area_right) continue;
        if (ex.wrap == doc::FloatWrap::kTopBottom) {
            // The lowest bottom wins, so a line moved to `below` clears all the objects that sent
            // it there.
            room.below = std::max(room.below, r.bottom());
            continue;
        }
        // Text goes on the wider side of the object.
        const double left_room = r.left() - area_left;
        const double right_room = area_right - r.right();
        if (std::max(left_room, right_room) < kNarrowestWrap) {
            room.below = std::max(room.below, r.bottom());
        } else if (left_room >= right_room) {
            // In an area 9000 wide, an object from 5000 to 7000 leaves 5000 on the left and 2000
            // on the right, so the line ends at 5000. Equal sides go to the left. Further objects
            // can only narrow the room.
            room.to = std::min(room.to, left_room);
        } else {
            room.from = std::max(room.from, r.right() - area_left);
        }
    }
    return room;
}

void PlaceFloat(const doc::FloatingObject& object, const QRectF& rect, const LaidBlocks* text,
                Page& page) {
    PlacedFloat placed;
    placed.rect = rect;
    placed.behind_text = object.behind_text;
    placed.z_order = object.z_order;
    placed.fill = object.fill;
    placed.outline = object.outline;
    placed.picture = object.picture;
    if (text != nullptr) {
        // The text gets a page of its own, so its lines stay with the box and apart from the lines
        // of the page around it. They are placed in the same coordinates as `rect`, moved in by
        // the left and top insets.
        placed.text = std::make_shared<Page>();
        placed.text->size = page.size;
        const QPointF origin =
            rect.topLeft() + QPointF(object.inset.left.value_or(0), object.inset.top.value_or(0));
        PlaceBlocks(*text, origin, *placed.text);
        // A box of a fixed height cuts the text that does not fit.
        if (object.height > 0 && !object.height_at_least) {
            for (PlacedLines& lines : placed.text->lines) {
                // An empty clip means none so far; a clip already set, as by a cell inside the
                // box, is narrowed to the box and not replaced.
                lines.clip = lines.clip.isEmpty() ? rect : lines.clip.intersected(rect);
            }
        }
    }
    page.floats.push_back(std::move(placed));
}

}  // namespace qb6::render
