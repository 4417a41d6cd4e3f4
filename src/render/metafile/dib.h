#pragma once
// Device-independent bitmaps as metafiles embed them: a header (BITMAPCOREHEADER or
// BITMAPINFOHEADER and its later versions), a colour table and the pixel rows, uncompressed,
// with bit fields, or run-length encoded.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "render/metafile/canvas.h"

namespace qb6::metafile {

// Bitmaps larger than this are not decoded: a logo never needs them.
inline constexpr uint64_t kLargestBitmapPixels = 4096ull * 4096ull;

// Decodes header and colour table from `info` and the rows from `bits`; nothing when a size,
// count or offset does not fit in the bytes given or the bitmap is larger than `max_pixels`.
std::optional<Bitmap> DecodeDib(const uint8_t* info, size_t info_size, const uint8_t* bits,
                                size_t bits_size, uint64_t max_pixels = kLargestBitmapPixels);

// A packed bitmap: header, colour table and rows one after the other.
std::optional<Bitmap> DecodePackedDib(const uint8_t* data, size_t size,
                                      uint64_t max_pixels = kLargestBitmapPixels);

}  // namespace qb6::metafile
