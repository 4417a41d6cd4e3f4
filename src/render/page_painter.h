#pragma once
// Draws the boxes of one laid-out page: fills, pictures, text lines with their tab leaders,
// then border rules. The painter's coordinates must be page twips.

#include <QImage>
#include <map>

#include "render/page_boxes.h"

class QPainter;

namespace qb6::render {

// Decoded pictures, each decoded once for all pages that show it.
class PictureCache {
  public:
    const QImage& Of(const doc::Picture& picture);

  private:
    std::map<const doc::Picture*, QImage> images_;
};

void PaintPage(QPainter& painter, const Page& page, PictureCache& pictures);

}  // namespace qb6::render
