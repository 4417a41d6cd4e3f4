#pragma once
// Length units of the page layout. The body and the headers and footers are laid out against
// a paint device of 1440 units per inch, so layout coordinates are twips. Qt takes some format
// lengths in that device's units (horizontal paragraph indents, page size) and others in
// 1/96 inch, which it scales to the device itself (vertical paragraph spacing, tab positions,
// table widths, padding and borders, picture sizes); the helpers name which is which.

#include <cstdint>

namespace qb6::render {

inline constexpr int kLayoutDpi = 1440;
inline constexpr double kTwipsPerCssPixel = 1440.0 / 96.0;
// Bitmaps are drawn at no more than this resolution: a printer or PDF of a higher one gets no
// sharper logo for the memory and file size it would cost.
inline constexpr double kPictureDpi = 300;

// A length that Qt scales from 1/96 inch to the layout device.
inline double CssPixels(double twips) {
    return twips / kTwipsPerCssPixel;
}

// Twips to device units of a device with `dpi` units per inch.
inline double TwipsToDevice(double twips, double dpi) {
    return twips * dpi / kLayoutDpi;
}

}  // namespace qb6::render
