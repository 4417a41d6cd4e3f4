#pragma once
// Pictures of the document as images for the page layout.

#include <QImage>
#include <QSizeF>

#include "document/model.h"

namespace qb6::render {

// The picture's shown size in twips: its goal size (or its source size) scaled and cropped.
// A picture without any size gets a small square so that it stays visible.
QSizeF PictureSizeTwips(const doc::Picture& picture);

// The decoded picture, or a null image when Qt cannot read its format (WMF, EMF) or the bytes
// are damaged.
QImage DecodePicture(const doc::Picture& picture);

// A light box with a cross, standing in for a picture that cannot be drawn; `size` in pixels.
QImage PicturePlaceholder(QSize size);

}  // namespace qb6::render
