#pragma once
// Lays a whole document out into pages: the body flows through the pages of its sections
// (page breaks, keeps, widows and orphans, footnotes at the foot of their page, table rows
// with repeated header rows); each page gets the header and footer of its section and kind
// (first, left, right), and the body starts below a header taller than the top margin on that
// page only.

#include "document/model.h"
#include "render/page_boxes.h"

namespace qb6::render {

// Pages past this are not laid out: the rest of the body is cut off (PageBoxes::cut_off).
inline constexpr int kMostPages = 2000;
// Paper larger than this is laid out at this size, as pictures are bounded: no printer takes
// wider paper, and a crafted page size would cost its square in pixels.
inline constexpr doc::Twips kLargestPaperSide = 22 * 1440;
// The smallest paper side laid out.
inline constexpr doc::Twips kSmallestPaperSide = 1440;

struct FlowOptions {
    bool markers_shown = false;
};

PageBoxes LayOutPages(const doc::Document& document, const FlowOptions& options);

}  // namespace qb6::render
