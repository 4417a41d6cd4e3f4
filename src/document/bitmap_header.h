#pragma once
// The size of a bitmap picture (PNG, JPEG, BMP) as its own header states it: pixels and
// resolution, read without decoding the picture.

#include <optional>
#include <string_view>

#include "document/model.h"

namespace qb6::doc {

// Resolution of bitmaps whose header states none, as Windows and the word processors take it.
inline constexpr double kDefaultBitmapDpi = 96.0;
// Resolutions outside this range are taken as the default: no printer or scanner writes them,
// and a resolution of 1 dpi would turn a logo into a poster.
inline constexpr double kLowestBitmapDpi = 10.0;
inline constexpr double kHighestBitmapDpi = 10000.0;

struct BitmapHeader {
    int32_t width = 0;  // pixels
    int32_t height = 0;
    double dpi_x = kDefaultBitmapDpi;
    double dpi_y = kDefaultBitmapDpi;
};

// The header of a PNG, JPEG or BMP (with or without its file header); nothing for other
// formats and for headers that are cut short or damaged.
std::optional<BitmapHeader> ReadBitmapHeader(PictureFormat format, std::string_view bytes);

// Sets the picture's natural size from its bitmap header (left 0 when there is none).
void MeasureBitmap(Picture& picture);

}  // namespace qb6::doc
