#pragma once
// Metafile playback onto a QPainter: the canvas that turns the player's paths, texts and
// bitmaps into QPainter calls, and the entry point that draws a picture into a rectangle.

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <string_view>

#include "render/metafile/canvas.h"

namespace qb6::render {

class PainterCanvas : public metafile::Canvas {
  public:
    // Draws in the painter's current coordinates, never outside `frame`.
    PainterCanvas(QPainter& painter, const QRectF& frame);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    void SetClip(const std::vector<metafile::ClipOperation>& clip) override;
    void DrawPath(const metafile::Path& path, const metafile::DrawState& state, bool fill,
                  bool stroke) override;
    double DrawText(const metafile::TextRun& run) override;
    void DrawBitmap(const metafile::Bitmap& bitmap, const metafile::RectF& source,
                    const metafile::RectF& target, const metafile::Affine& transform,
                    Blend blend) override;

  private:
    void UseTransform(const metafile::Affine& transform);

    QPainter& painter_;
    QTransform base_;
    QRectF frame_;
};

// Draws the WMF or EMF picture in `bytes` so that it fills `target` (painter coordinates);
// false when the bytes are no metafile at all.
bool DrawMetafile(QPainter& painter, const QRectF& target, std::string_view bytes);

}  // namespace qb6::render
