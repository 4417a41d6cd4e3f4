#pragma once
// The state of a metafile's device context: mapping of logical to device units (mapping mode,
// window and viewport, world transform), the selected pen, brush and font, colours, text
// alignment and the current position. SaveDC/RestoreDC copy it whole; the clip is the canvas's.

#include <cstdint>

#include "render/metafile/canvas.h"
#include "render/metafile/geometry.h"

namespace qb6::metafile {

enum class MapMode : uint32_t {
    kText = 1,
    kLoMetric = 2,
    kHiMetric = 3,
    kLoEnglish = 4,
    kHiEnglish = 5,
    kTwips = 6,
    kIsotropic = 7,
    kAnisotropic = 8,
};

// Text alignment bits of SetTextAlign.
inline constexpr uint32_t kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8,
                          kTaBaseline = 24;
// The values of SetBkMode, SetPolyFillMode and SetArcDirection that differ from the default.
inline constexpr uint32_t kBkOpaque = 2, kFillWinding = 2, kArcsClockwise = 2;
// Options of ExtTextOut.
inline constexpr uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoPdy = 0x2000;
// How a region combines with the clip (RGN_…).
inline constexpr uint32_t kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;
// The raster operation that copies the source.
inline constexpr uint32_t kSrcCopy = 0xCC0020;

struct DeviceContext {
    MapMode map_mode = MapMode::kText;
    PointF window_org;
    PointF window_ext{1, 1};
    PointF viewport_org;
    PointF viewport_ext{1, 1};
    Affine world;
    Pen pen;
    Brush brush;
    Font font;
    Color text_color{0, 0, 0, 255};
    Color background{255, 255, 255, 255};
    bool opaque_background = true;
    uint32_t text_align = 0;
    FillRule fill_rule = FillRule::kAlternate;
    bool clockwise_arcs = false;
    PointF current;

    // Logical to device units; `device_per_mm` is the reference device's resolution.
    Affine PageTransform(double device_per_mm) const;
};

// True when `v` is finite and small enough that sums and products of a few of them stay finite.
inline bool Sane(double v) {
    return v > -1e12 && v < 1e12;
}

}  // namespace qb6::metafile
