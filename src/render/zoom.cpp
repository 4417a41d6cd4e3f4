/*
 * Works out the on-screen scale of a page and stacks the scaled pages; PlacePages and PagesHeight
 * must get the same page size to agree.
 */
#include "render/zoom.h"

#include <algorithm>

#include "render/units.h"

namespace qb6::render {

double ZoomScale(ZoomMode mode, double percent, QSizeF page_twips, QSizeF viewport) {
    const double width = TwipsToDevice(page_twips.width(), kScreenDpi);
    const double height = TwipsToDevice(page_twips.height(), kScreenDpi);
    // The floor of 1 keeps the scale positive in a tiny viewport.
    const double free_width = std::max(viewport.width() - 2 * kPageGap, 1.0);
    const double free_height = std::max(viewport.height() - 2 * kPageGap, 1.0);
    switch (mode) {
        case ZoomMode::kPercent:
            break;
        case ZoomMode::kPageWidth:
            // A page 11520 twips wide is 768 pixels, so a viewport of 800 gives 1.0. Zero width
            // falls back to the percentage.
            if (width > 0) return free_width / width;
            break;
        case ZoomMode::kWholePage:
            if (width > 0 && height > 0) return std::min(free_width / width, free_height / height);
            break;
    }
    return std::clamp(percent, 10.0, 500.0) / 100.0;
}

std::vector<QRectF> PlacePages(int count, QSizeF page_size, double viewport_width) {
    std::vector<QRectF> pages;
    const double left = std::max((viewport_width - page_size.width()) / 2, kPageGap);
    double top = kPageGap;
    for (int i = 0; i < count; ++i) {
        pages.emplace_back(QPointF(left, top), page_size);
        top += page_size.height() + kPageGap;
    }
    return pages;
}

double PagesHeight(int count, QSizeF page_size) {
    // Two pages of height 100 give 16 + 2 * 116 = 248.
    return kPageGap + count * (page_size.height() + kPageGap);
}

}  // namespace qb6::render
