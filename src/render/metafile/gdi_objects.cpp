/*
 * Converts the raw style numbers, colours and font fields of metafile records into the canvas's
 * own drawing objects. Each function is a stateless conversion, so they can be called in any
 * order. Unrecognised style values don't fail: an unknown pen line style becomes solid and an
 * unknown brush style draws nothing. Text takes a detour through UTF-8 before it ends up as
 * UTF-16.
 */
#include "render/metafile/gdi_objects.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/cp1252.h"

namespace qb6::metafile {

namespace {
constexpr uint8_t kSymbolCharset = 2;

// Pen style bits (PS_*) and brush styles (BS_*) as GDI defines them.
constexpr uint32_t kPenStyleMask = 0x0F;
constexpr uint32_t kPenDash = 1;
constexpr uint32_t kPenDot = 2;
constexpr uint32_t kPenDashDot = 3;
constexpr uint32_t kPenDashDotDot = 4;
constexpr uint32_t kPenNull = 5;
constexpr uint32_t kPenEndCapMask = 0x0F00;
constexpr uint32_t kPenEndCapSquare = 0x0100;
constexpr uint32_t kPenEndCapFlat = 0x0200;
constexpr uint32_t kPenJoinMask = 0xF000;
constexpr uint32_t kPenJoinBevel = 0x1000;
constexpr uint32_t kPenJoinMiter = 0x2000;
constexpr uint32_t kPenGeometric = 0x10000;
constexpr uint32_t kBrushSolid = 0;
constexpr uint32_t kBrushHatched = 2;
}  // namespace

// The top byte is dropped and alpha is fixed at 255: 0x00FF8000 gives red 0, green 128, blue 255.
Color ColorFromRef(uint32_t ref) {
    return {static_cast<uint8_t>(ref & 0xFF), static_cast<uint8_t>((ref >> 8) & 0xFF),
            static_cast<uint8_t>((ref >> 16) & 0xFF), 255};
}

// The style word packs independent fields, so each is masked and matched separately. Unmatched cap
// or join bits leave the Pen's defaults in place. A negative width counts by its magnitude.
// Without the geometric bit, a width of 1 or less becomes 0, while a width of 3 stays 3.
Pen MakePen(uint32_t style, double width, Color color) {
    Pen pen;
    pen.color = color;
    pen.width = width < 0 ? -width : width;
    switch (style & kPenStyleMask) {
        case kPenDash:
            pen.style = Pen::Style::kDash;
            break;
        case kPenDot:
            pen.style = Pen::Style::kDot;
            break;
        case kPenDashDot:
            pen.style = Pen::Style::kDashDot;
            break;
        case kPenDashDotDot:
            pen.style = Pen::Style::kDashDotDot;
            break;
        case kPenNull:
            pen.style = Pen::Style::kNone;
            break;
        default:
            pen.style = Pen::Style::kSolid;
            break;
    }
    switch (style & kPenEndCapMask) {
        case kPenEndCapSquare:
            pen.cap = Pen::Cap::kSquare;
            break;
        case kPenEndCapFlat:
            pen.cap = Pen::Cap::kFlat;
            break;
        default:
            break;
    }
    switch (style & kPenJoinMask) {
        case kPenJoinBevel:
            pen.join = Pen::Join::kBevel;
            break;
        case kPenJoinMiter:
            pen.join = Pen::Join::kMiter;
            break;
        default:
            break;
    }
    // A cosmetic pen is one pixel wide whatever its width says.
    if ((style & kPenGeometric) == 0 && pen.width <= 1) pen.width = 0;
    return pen;
}

Brush MakeBrush(uint32_t style, Color color, uint32_t hatch) {
    Brush brush;
    brush.color = color;
    switch (style) {
        case kBrushSolid:
            brush.style = Brush::Style::kSolid;
            break;
        case kBrushHatched:
            brush.style = Brush::Style::kHatch;
            // Capped before the cast so that a record's hatch number can't exceed 5; 9 becomes 5.
            brush.hatch = static_cast<Brush::Hatch>(std::min<uint32_t>(hatch, 5));
            break;
        default:
            brush.style = Brush::Style::kNone;
            break;
    }
    return brush;
}

// The bitmap is moved into shared, read-only storage, so copies of the brush refer to the same
// pixels.
Brush PatternBrush(std::optional<Bitmap> bitmap) {
    if (!bitmap) return SolidBrush(Color{128, 128, 128, 255});
    Brush brush;
    brush.style = Brush::Style::kPattern;
    brush.pattern = std::make_shared<const Bitmap>(std::move(*bitmap));
    return brush;
}

Font MakeFont(const LogFont& log) {
    Font font;
    font.family = log.family;
    font.height = log.height;
    font.width = log.width;
    font.escapement = log.escapement;
    // Weight 0 means unspecified and becomes 400; other values are forced into 1 to 1000, so 1200
    // gives 1000.
    font.weight = std::clamp(log.weight == 0 ? 400 : log.weight, 1, 1000);
    font.italic = log.italic;
    font.underline = log.underline;
    font.strike_out = log.strike_out;
    font.symbol = log.charset == kSymbolCharset;
    return font;
}

std::u16string AnsiToUtf16(std::string_view bytes) {
    const std::string utf8 = Cp1252ToUtf8(bytes);
    std::u16string text;
    text.reserve(bytes.size());
    // There is no increment here: the loop ends only because DecodeUtf8 advances `pos`. The cast
    // to one unit loses nothing, since every Windows-1252 character lies below U+10000.
    for (size_t pos = 0; pos < utf8.size();) {
        text.push_back(static_cast<char16_t>(DecodeUtf8(utf8, pos)));
    }
    return text;
}

}  // namespace qb6::metafile
