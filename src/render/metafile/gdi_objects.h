#pragma once
// The logical pen, brush and font fields that WMF and EMF records share, turned into the
// canvas's pens, brushes and fonts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "render/metafile/canvas.h"

namespace qb6::metafile {

// A COLORREF: red in the low byte.
Color ColorFromRef(uint32_t ref);

// A pen of the style bits (PS_…, with end cap and join) and width in logical units.
Pen MakePen(uint32_t style, double width, Color color);

// A brush of the LOGBRUSH style (BS_SOLID, BS_NULL, BS_HATCHED) and hatch.
Brush MakeBrush(uint32_t style, Color color, uint32_t hatch);

// A pattern brush of the bitmap; mid-grey when there is none (it could not be decoded).
Brush PatternBrush(std::optional<Bitmap> bitmap);

struct LogFont {
    double height = 0;
    double width = 0;
    double escapement = 0;
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    uint8_t charset = 0;
    std::string family;  // UTF-8
};
Font MakeFont(const LogFont& log);

// Text of the 8-bit records (Windows-1252) as UTF-16.
std::u16string AnsiToUtf16(std::string_view bytes);

}  // namespace qb6::metafile
