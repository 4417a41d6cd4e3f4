#pragma once
// Metafile playback onto a QPainter: the canvas that turns the player's paths, texts and
// bitmaps into QPainter calls, and the entry point that draws a picture into a rectangle.

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <optional>
#include <string_view>
#include <vector>

#include "render/metafile/canvas.h"
#include "render/metafile/playback.h"

namespace qb6::render {

class PainterCanvas : public metafile::Canvas {
  public:
    // Draws in the painter's current coordinates, never outside `frame`.
    PainterCanvas(QPainter& painter, const QRectF& frame);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    uint64_t Clip(const metafile::ClipOperation& op) override;
    void SaveClip() override;
    uint64_t RestoreClip(size_t levels) override;
    void DrawPath(const metafile::Path& path, const metafile::DrawState& state, bool fill,
                  bool stroke) override;
    double DrawText(const metafile::TextRun& run) override;
    void DrawBitmap(const metafile::Bitmap& bitmap, const metafile::RectF& source,
                    const metafile::RectF& target, const metafile::Affine& transform,
                    Blend blend) override;

  private:
    // The clip in output coordinates: everything, or a region. QPainterPath shares its
    // elements between copies, so a saved clip costs no copy of its points.
    struct ClipRegion {
        bool everything = true;
        QPainterPath region;
    };

    void UseTransform(const metafile::Affine& transform);
    // Sets the painter's clip to `clip_`; returns its points.
    uint64_t ApplyClip();
    // The path with its lines cut to what can show in the frame, for a pen of `width`
    // (logical units) drawn with `transform`; nothing when it stays near the frame.
    std::optional<QPainterPath> CutToFrame(const QPainterPath& path,
                                           const metafile::Affine& transform, double width) const;

    QPainter& painter_;
    QTransform base_;
    QRectF frame_;
    ClipRegion clip_;
    std::vector<ClipRegion> saved_clips_;
};

// Draws the WMF or EMF picture in `bytes` so that it fills `target` (painter coordinates);
// false when the bytes are no metafile at all. With `document`, the picture's work counts
// towards the work of all pictures of its document.
bool DrawMetafile(QPainter& painter, const QRectF& target, std::string_view bytes,
                  metafile::DocumentWork* document = nullptr);

}  // namespace qb6::render
