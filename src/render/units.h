#pragma once
// Length units of the page layout. Documents are laid out against a paint device of 1440 units
// per inch, so layout coordinates are twips.

namespace qb6::render {

inline constexpr int kLayoutDpi = 1440;
// Bitmaps are drawn at no more than this resolution: a printer or PDF of a higher one gets no
// sharper logo for the memory and file size it would cost.
inline constexpr double kPictureDpi = 300;

// Twips to device units of a device with `dpi` units per inch.
inline double TwipsToDevice(double twips, double dpi) {
    return twips * dpi / kLayoutDpi;
}

}  // namespace qb6::render
