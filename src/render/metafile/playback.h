#pragma once
// What WMF and EMF playback share: the device context with its save stack, the object table,
// path brackets, clipping, the work budget and the hand-over of shapes, texts and bitmaps to
// the canvas. The record players read records and call in here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/metafile/canvas.h"
#include "render/metafile/device_context.h"
#include "render/metafile/object_table.h"

namespace qb6::metafile {

// Bounds on the work one picture may cause, whatever its records claim.
struct PlaybackLimits {
    uint64_t records = 1'000'000;
    uint64_t points = 4'000'000;           // coordinates handed to the canvas
    uint64_t bitmap_pixels = 64ull << 20;  // pixels of decoded bitmaps, all together
    size_t save_depth = 1024;
    size_t clip_operations = 256;
};

class Playback {
  public:
    Playback(Canvas& canvas, uint32_t object_table_size, const PlaybackLimits& limits);

    DeviceContext& Dc() { return dc_; }
    ObjectTable& Objects() { return objects_; }
    Canvas& Target() { return canvas_; }

    // Device units to output coordinates, and the reference device's resolution.
    void SetDevice(const Affine& device_to_output, double device_per_mm);
    Affine LogicalToOutput() const;

    // Each returns false once the budget is spent: the picture then ends.
    bool ChargeRecord();
    bool ChargePoints(uint64_t count);
    bool ChargePixels(uint64_t count);

    // A shape in logical units: filled with the brush and outlined with the pen as asked, or
    // added to the open path bracket. A shape drawn from the current position (LineTo,
    // PolyBezierTo, …) continues the bracket's open figure instead of starting one.
    void DrawShape(const Path& path, bool fill, bool stroke, bool from_current = false);
    void MoveTo(PointF p);
    void LineTo(PointF p);

    void BeginPath();
    void EndPath() { bracket_open_ = false; }
    void AbortPath();
    void CloseFigure();
    // Draws (or clips with) the closed bracket's path and discards it.
    void DrawBracket(bool fill, bool stroke);
    void ClipToBracket(ClipOperation::Kind kind);

    // A clip shape in logical or in device units.
    void ClipLogical(ClipOperation::Kind kind, const Path& path);
    void ClipDevice(ClipOperation::Kind kind, const Path& path);

    void Save();
    // `which` < 0: that many levels back; > 0: the saved state with that number (from 1).
    void Restore(int64_t which);

    void Select(const GdiObject& object);
    // Stock objects (WHITE_BRUSH … DEFAULT_GUI_FONT) by their number.
    void SelectStock(uint32_t number);

    // Text at `reference` (logical units) with the selected font, colour and alignment;
    // `opaque` fills its rectangle with the background colour first.
    void Text(PointF reference, std::u16string text, std::vector<double> advances,
              const std::optional<RectF>& opaque);
    // The `source` pixels of a bitmap stretched into `target` (logical units) with a raster
    // operation.
    void Blit(const Bitmap& bitmap, const RectF& source, const RectF& target, uint32_t rop);
    // A raster operation without a source (PatBlt): fills with the brush, black or white.
    void PatternFill(const RectF& target, uint32_t rop);

  private:
    void AddClip(ClipOperation::Kind kind, Path output_path);
    DrawState State() const;

    Canvas& canvas_;
    PlaybackLimits limits_;
    DeviceContext dc_;
    std::vector<DeviceContext> saved_;
    ObjectTable objects_;
    Affine device_to_output_;
    double device_per_mm_ = 96 / 25.4;
    Path bracket_;
    bool bracket_open_ = false;
    uint64_t records_ = 0;
    uint64_t points_ = 0;
    uint64_t pixels_ = 0;
};

}  // namespace qb6::metafile
