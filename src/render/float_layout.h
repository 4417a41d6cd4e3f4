#pragma once
// Floating objects on the page: where a picture, text box or frame stands (relative to the
// paper, the margins, the anchor's column or the anchor paragraph), the room it leaves the
// lines beside it, and its boxes.

#include <QRectF>
#include <vector>

#include "document/model.h"
#include "render/block_layout.h"
#include "render/page_boxes.h"

namespace qb6::render {

// Where a floating object's anchor paragraph stands on its page: the left edge and width of
// its text area and the top of the paragraph (below its spacing).
struct FloatAnchor {
    double column_left = 0;
    double column_width = 0;
    double paragraph_top = 0;
    QRectF cell;  // the table cell the paragraph stands in; empty: none
};

// The anchor of the paragraph whose lines `placed` holds, when they include its first line.
std::optional<FloatAnchor> AnchorOf(const PlacedLines& placed);

// The object's size in twips: its own, else the column's width and its text's height (insets
// included), else its picture's size. `text` is its laid-out text, if it has any.
QSizeF FloatSize(const doc::FloatingObject& object, const LaidBlocks* text, double column_width);

// The object's box on `page`, `size` large, moved onto the paper where it would stick out.
QRectF FloatRect(const doc::FloatingObject& object, QSizeF size, const Page& page,
                 const FloatAnchor& anchor);

// The width the object's text is laid out at.
double FloatTextWidth(const doc::FloatingObject& object, double column_width);

// The room a floating object keeps free of text, with its distance to the text.
struct Exclusion {
    QRectF rect;
    doc::FloatWrap wrap = doc::FloatWrap::kAround;
};

// Text narrower than this beside an object moves below it instead.
inline constexpr double kNarrowestWrap = 567;

// The room for a line of a text area [area_left, area_left + area_width] whose page top is
// `top`, `height` high, given the page's exclusions; lengths in page twips, `from`/`to` from
// the area's left edge.
LineRoom RoomBeside(const std::vector<Exclusion>& exclusions, double area_left, double area_width,
                    double top, double height);

// Adds the object's box to `page`; `text` (laid out at FloatTextWidth) is placed inside it.
void PlaceFloat(const doc::FloatingObject& object, const QRectF& rect, const LaidBlocks* text,
                Page& page);

}  // namespace qb6::render
