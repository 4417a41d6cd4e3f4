#pragma once
// What WMF and EMF playback share: the device context with its save stack, the object table,
// path brackets, clipping, the work budget and the hand-over of shapes, texts and bitmaps to
// the canvas. The record players read records and call in here.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "render/metafile/canvas.h"
#include "render/metafile/device_context.h"
#include "render/metafile/object_table.h"

namespace qb6::metafile {

// The work of playing pictures, whatever their records claim.
struct Work {
    uint64_t records = 0;
    uint64_t points = 0;  // coordinates handed to the canvas, and of the clip regions combined
    uint64_t bitmap_pixels = 0;  // pixels of decoded bitmaps, all together
    uint64_t clip_operations = 0;
};

// What one picture may cost. A school's logo or crest has some hundred records, about a
// thousand points, a few clip operations and at most a scanned bitmap of some hundred pixels
// square; the limits leave a margin of twenty times and more.
inline constexpr Work kPictureLimits{
    .records = 20'000, .points = 200'000, .bitmap_pixels = 4ull << 20, .clip_operations = 1024};

// What all pictures of one document may cost together: a report card shows a few logos.
inline constexpr Work kDocumentLimits{
    .records = 200'000, .points = 2'000'000, .bitmap_pixels = 16ull << 20, .clip_operations = 4096};

struct PlaybackLimits {
    Work work = kPictureLimits;
    size_t save_depth = 1024;
};

// The limits of one document's pictures: each picture is charged to the document once, when
// it is first drawn, and is drawn with the same limits every time after (a logo in a header
// is drawn on every page, a shown page again and again), so it looks the same on every page.
class DocumentWork {
  public:
    // The limits of playing `picture` (its bytes identify it).
    PlaybackLimits LimitsFor(const void* picture);
    // Counts what the first playing of `picture` took.
    void Spend(const void* picture, const Work& used);

  private:
    struct Picture {
        Work limits;
        bool charged = false;
    };
    std::map<const void*, Picture> pictures_;
    Work used_;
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

    // Each returns false once the budget is spent: the picture then ends (Spent()).
    bool ChargeRecord();
    bool ChargePoints(uint64_t count);
    bool ChargePixels(uint64_t count);
    bool Spent() const { return spent_; }
    const Work& Used() const { return used_; }
    // The pixels a bitmap may still have.
    uint64_t PixelsLeft() const;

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

    // The clip is the canvas's: a saved state shares the clip region it had.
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
    Work used_;
    bool spent_ = false;
};

}  // namespace qb6::metafile
