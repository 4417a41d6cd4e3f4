#pragma once
// Zoom and placement of the pages in a view: pages stacked top to bottom, each centred
// horizontally, with a gap around and between them.

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace qb6::render {

enum class ZoomMode { kPercent, kPageWidth, kWholePage };

inline constexpr double kScreenDpi = 96.0;  // 100 % on screen
inline constexpr double kPageGap = 16.0;    // logical pixels around and between pages

// The scale (1.0 = 100 %) at which a page of `page_twips` fits the viewport (logical pixels)
// in the given mode; kPercent gives `percent` / 100.
double ZoomScale(ZoomMode mode, double percent, QSizeF page_twips, QSizeF viewport);

// The rectangles of `count` pages of `page_size` (logical pixels), centred in a viewport of
// `viewport_width`, the first `kPageGap` below the top.
std::vector<QRectF> PlacePages(int count, QSizeF page_size, double viewport_width);

// The height of everything that PlacePages lays out, including the last gap.
double PagesHeight(int count, QSizeF page_size);

}  // namespace qb6::render
