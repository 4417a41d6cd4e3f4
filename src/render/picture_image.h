#pragma once
// Pictures of the document as images for the page layout.

#include <QImage>
#include <QSizeF>

#include "document/model.h"

namespace qb6::render {

// The picture's shown size in twips: its goal size (or its source size) scaled and cropped.
// A picture without any size gets a small square so that it stays visible.
QSizeF PictureSizeTwips(const doc::Picture& picture);

// WMF and EMF pictures: drawn as vectors by the metafile player.
bool IsMetafile(const doc::Picture& picture);

// Bitmaps with more pixels than this are decoded smaller, keeping their proportions: about
// 2000 pixels square, a whole A4 page at 170 dpi.
inline constexpr qint64 kLargestPicturePixels = 4'000'000;
// The most memory a decoder may take for one picture, in megabytes: a JPEG is decoded in steps
// of halves down to the size drawn, a PNG or BMP at its own size first. A header claiming more
// gives the placeholder.
inline constexpr int kLargestDecodeMegabytes = 128;

// The picture as an image of at most `drawn` pixels (an empty size: its own size), never more
// than kLargestPicturePixels. Bitmaps are read header first and decoded at the smaller size;
// metafiles are rasterised at it. A null image when the bytes cannot be read.
QImage DecodePicture(const doc::Picture& picture, QSize drawn = {});

// A light box with a cross, standing in for a picture that cannot be drawn; `size` in pixels.
QImage PicturePlaceholder(QSize size);

}  // namespace qb6::render
