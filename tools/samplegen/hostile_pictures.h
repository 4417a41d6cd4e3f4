#pragma once
// Report documents whose pictures or pages reach the bounds of drawing them: metafiles, bitmaps
// and page sizes crafted to cost a painter much, each a few kilobytes once compressed.

#include <cstddef>
#include <string>

namespace qb6::samplegen {

// A WMF (EMF when `emf`) that cuts `holes` rectangles out of its clip, then saves and restores
// its state `pairs` times around a rectangle.
std::string RtfClipHoles(bool emf, size_t holes, size_t pairs);
// An EMF that clips to a path of `points` points and then saves its state `saves` times.
std::string RtfSavedClipPath(size_t points, size_t saves);
// `pictures` EMF pictures, each stretching four bitmaps of 4096 × 4096 pixels (RLE, nearly no
// bytes) over itself.
std::string RtfLargeBitmaps(size_t pictures);
// A WMF of `rectangles` rectangles.
std::string RtfManyRectangles(size_t rectangles);
// An EMF polygon of `points` points.
std::string RtfLongPolygon(size_t points);
// A WMF line across the picture with a pen 1000 units wide.
std::string RtfWidePenLine();
// `pictures` JPEG files of 5700 × 5700 flat grey pixels; without `complete`, the header with
// almost no image data.
std::string RtfHugeJpegs(size_t pictures, bool complete);
// A page `twips` square with a line of text.
std::string RtfHugePaper(int twips);

}  // namespace qb6::samplegen
