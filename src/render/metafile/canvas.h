#pragma once
// What metafile playback draws on: a canvas receives paths, texts and bitmaps in the
// picture's logical coordinates together with the transform to the output, and the current
// clip in output coordinates. Playback itself knows nothing of any painting library.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/metafile/geometry.h"

namespace qb6::metafile {

struct Color {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool operator==(const Color&) const = default;
};

// Pixels of a decoded bitmap, rows from the top, each pixel 0xAARRGGBB (not premultiplied).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct Pen {
    enum class Style { kSolid, kDash, kDot, kDashDot, kDashDotDot, kNone };
    enum class Cap { kRound, kSquare, kFlat };
    enum class Join { kRound, kBevel, kMiter };
    Style style = Style::kSolid;
    Cap cap = Cap::kRound;
    Join join = Join::kRound;
    double width = 0;  // logical units; 0: one output pixel
    Color color;
};

struct Brush {
    enum class Style { kSolid, kNone, kHatch, kPattern };
    // The hatch styles of the metafiles: horizontal, vertical, \, /, +, x.
    enum class Hatch {
        kHorizontal,
        kVertical,
        kForwardDiagonal,
        kBackwardDiagonal,
        kCross,
        kDiagonalCross
    };
    Style style = Style::kSolid;
    Color color{255, 255, 255, 255};
    Hatch hatch = Hatch::kHorizontal;
    std::shared_ptr<const Bitmap> pattern;
};

inline Brush SolidBrush(Color color) {
    Brush brush;
    brush.color = color;
    return brush;
}

struct Font {
    std::string family;     // UTF-8
    double height = 0;      // logical units; < 0: character height (em), > 0: cell height
    double width = 0;       // average character width; 0: the font's own
    double escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    bool symbol = false;  // the symbol character set
};

enum class FillRule { kAlternate, kWinding };

// Everything a path is drawn with.
struct DrawState {
    Affine transform;  // logical → output
    Pen pen;
    Brush brush;
    FillRule fill_rule = FillRule::kAlternate;
    Color background{255, 255, 255, 255};
    bool opaque_background = false;  // hatches and dashes get the background colour behind
};

// One text output: the reference point and alignment as in the metafile.
struct TextRun {
    enum HorizontalAlign { kLeft, kCenter, kRight };
    enum VerticalAlign { kTop, kBaseline, kBottom };
    Affine transform;
    PointF reference;
    std::u16string text;
    std::vector<double> advances;  // logical units per character; empty: the font's own
    Font font;
    Color color;
    HorizontalAlign horizontal = kLeft;
    VerticalAlign vertical = kTop;
    bool opaque_background = false;
    Color background{255, 255, 255, 255};
};

// One change of the clip: a shape in output coordinates combined with the current clip.
struct ClipOperation {
    enum class Kind { kIntersect, kExclude, kUnite, kReplace, kReset };
    Kind kind = Kind::kIntersect;
    Path path;  // output coordinates
};

class Canvas {
  public:
    virtual ~Canvas() = default;
    // The clip starts as everything. Clip combines one shape with the current clip and returns
    // its work: the points of the combined clip.
    virtual uint64_t Clip(const ClipOperation& op) = 0;
    // Keeps the current clip on a stack (shared, not copied).
    virtual void SaveClip() = 0;
    // Goes back to the clip saved `levels` saves ago, dropping it and those saved after it;
    // returns the points of the clip now in force.
    virtual uint64_t RestoreClip(size_t levels) = 0;
    // Fills (when `fill`) and strokes (when `stroke`) the path.
    virtual void DrawPath(const Path& path, const DrawState& state, bool fill, bool stroke) = 0;
    // Draws the text and returns its advance in logical units.
    virtual double DrawText(const TextRun& run) = 0;
    // Draws the part `source` (pixels) of the bitmap into `target` (logical units).
    enum class Blend { kCopy, kAnd, kPaint, kInvert };
    virtual void DrawBitmap(const Bitmap& bitmap, const RectF& source, const RectF& target,
                            const Affine& transform, Blend blend) = 0;
};

}  // namespace qb6::metafile
