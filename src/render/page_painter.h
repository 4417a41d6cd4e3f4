#pragma once
// Draws the boxes of one laid-out page: floating objects behind the text, fills, pictures, text
// lines with their tab leaders, border rules, then the other floating objects by z-order. The
// painter's coordinates must be page twips.

#include <QImage>
#include <cstdint>
#include <map>

#include "render/metafile/playback.h"
#include "render/page_boxes.h"

class QPainter;

namespace qb6::render {

// Decoded bitmaps, each decoded once at the largest size it was drawn, for all pages that show
// it. Past the budget, the pictures drawn least recently are dropped (and decoded again when
// needed). Also the work of the document's metafiles, bounded together.
class PictureCache {
  public:
    static constexpr qint64 kBudgetBytes = 96ll << 20;

    // The picture decoded for drawing at `drawn` device pixels.
    const QImage& Of(const doc::Picture& picture, QSize drawn);
    metafile::DocumentWork& Metafiles() { return metafiles_; }

  private:
    struct Entry {
        QImage image;
        QSize decoded_for;
        uint64_t last_use = 0;
    };
    std::map<const doc::Picture*, Entry> entries_;
    uint64_t uses_ = 0;
    qint64 bytes_ = 0;
    metafile::DocumentWork metafiles_;
};

void PaintPage(QPainter& painter, const Page& page, PictureCache& pictures);

}  // namespace qb6::render
