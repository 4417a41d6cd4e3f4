/*
 * Decodes device-independent bitmaps into opaque 32-bit pixels with rows from the top. ReadHeader
 * brings the header variants into one DibHeader. DecodeDib then checks size and format, reads bit
 * masks and colour table with the same reader, so that order has to follow the bytes, and takes
 * the rows from a second buffer. DecodePackedDib only works out where the rows start and hands
 * both parts to DecodeDib. Plain and run-length pixels alike go through PixelSink, which turns
 * bottom-up rows over.
 */
#include "render/metafile/dib.h"

#include <bit>
#include <vector>

#include "render/metafile/byte_reader.h"

namespace qb6::metafile {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct DibHeader {
    uint32_t header_size = 0;
    int64_t width = 0;
    int64_t height = 0;  // negative: rows from the top
    uint16_t bit_count = 0;
    uint32_t compression = kRgb;
    uint32_t colors_used = 0;
    uint32_t masks[3] = {0, 0, 0};
    bool core = false;  // colour table of 3-byte entries
};

std::optional<DibHeader> ReadHeader(ByteReader& r) {
    DibHeader h;
    h.header_size = r.U32();
    // The 12-byte header has unsigned 16-bit sizes and no compression field, so such a bitmap is
    // uncompressed and its rows run from the bottom.
    if (h.header_size == 12) {
        h.core = true;
        h.width = r.U16();
        h.height = r.U16();
        r.U16();  // planes
        h.bit_count = r.U16();
    } else if (h.header_size >= 40 && h.header_size <= 1024) {
        h.width = r.S32();
        h.height = r.S32();
        r.U16();
        h.bit_count = r.U16();
        h.compression = r.U32();
        r.Skip(12);  // image size, resolution
        h.colors_used = r.U32();
        r.U32();  // important colours
        if (h.header_size >= 52) {
            for (uint32_t& m : h.masks)
                m = r.U32();
        }
        // Leaves the reader just past the header, where masks or colours follow: of a 124-byte
        // header 52 bytes are read and 72 skipped.
        r.Skip(h.header_size - std::min<uint32_t>(h.header_size, h.header_size >= 52 ? 52 : 40));
    } else {
        return std::nullopt;
    }
    if (!r.Ok()) return std::nullopt;
    return h;
}

uint32_t Opaque(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0x00FFFFFFu);
}

// The value of `pixel` under `mask` scaled to 0..255.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
    // A zero mask would make the shift 32 and the divisor 0. Otherwise the field is moved down and
    // stretched: under 0x7C00, pixel 0x4000 gives 16 * 255 / 31 = 131.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255u / max;
}

class PixelSink {
  public:
    PixelSink(Bitmap& bitmap, bool top_down) : bitmap_(bitmap), top_down_(top_down) {}
    void Set(int64_t x, int64_t row, uint32_t argb) {
        // Run-length data can move x and row past the edges, so pixels outside the bitmap are
        // dropped here and the decoder need not check.
        if (x < 0 || x >= bitmap_.width || row < 0 || row >= bitmap_.height) return;
        const int64_t y = top_down_ ? row : bitmap_.height - 1 - row;
        bitmap_.pixels[static_cast<size_t>(y * bitmap_.width + x)] = argb;
    }

  private:
    Bitmap& bitmap_;
    bool top_down_;
};

// Returns false when a run is cut short; data that merely ends without an end-of-bitmap code
// counts as complete, and pixels not reached keep the fill colour set by DecodeDib.
bool DecodeRle(ByteReader& bits, const std::vector<uint32_t>& palette, bool four, PixelSink& sink,
               int64_t height) {
    auto color = [&](uint32_t index) {
        return index < palette.size() ? palette[index] : 0xFF000000u;
    };
    int64_t x = 0, row = 0;
    while (bits.Remaining() >= 2 && row < height) {
        const uint8_t count = bits.U8();
        const uint8_t value = bits.U8();
        if (count > 0) {
            for (int i = 0; i < count; ++i, ++x) {
                // A 4-bit run alternates between the two halves of the byte: count 3 with value
                // 0x1F gives 1, 15, 1.
                const uint32_t index = four ? ((i & 1) ? value & 0x0F : value >> 4) : value;
                sink.Set(x, row, color(index));
            }
        } else if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            x += bits.U8();
            row += bits.U8();
        } else {  // a literal run of `value` pixels, padded to a whole 16-bit word
            // Five 4-bit pixels take 3 bytes and one byte of padding.
            const size_t bytes = four ? (value + 1u) / 2 : value;
            ByteReader run = bits.Sub(bytes);
            bits.Skip(bytes & 1);
            for (int i = 0; i < value; ++i, ++x) {
                const size_t byte = four ? static_cast<size_t>(i / 2) : static_cast<size_t>(i);
                if (byte >= run.Remaining()) return false;
                const uint8_t b = run.Here()[byte];
                sink.Set(x, row, color(four ? ((i & 1) ? b & 0x0Fu : b >> 4) : b));
            }
        }
        if (!bits.Ok()) return false;
    }
    return true;
}

}  // namespace

std::optional<Bitmap> DecodeDib(const uint8_t* info, size_t info_size, const uint8_t* bits_data,
                                size_t bits_size, uint64_t max_pixels) {
    ByteReader r(info, info_size);
    const auto header = ReadHeader(r);
    if (!header) return std::nullopt;
    const DibHeader& h = *header;
    const int64_t width = h.width;
    // Widened to 64 bits, the lowest 32-bit height can be negated without overflow.
    const int64_t height = h.height < 0 ? -h.height : h.height;
    if (width <= 0 || height <= 0) return std::nullopt;
    // The product fits in 64 bits, and the limit is applied before the pixels are allocated.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > max_pixels)
        return std::nullopt;
    const uint16_t bpp = h.bit_count;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return std::nullopt;
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (h.compression != kRgb && h.compression != kBitFields && !rle) return std::nullopt;
    if (rle && ((h.compression == kRle8) != (bpp == 8) || (h.compression == kRle4) != (bpp == 4)))
        return std::nullopt;

    uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (h.compression == kBitFields) {
        if (bpp != 16 && bpp != 32) return std::nullopt;
        // With the 40-byte header the masks stand between header and colour table; longer headers
        // hold them inside, where ReadHeader took them.
        if (h.header_size == 40) {
            for (uint32_t& m : masks)
                m = r.U32();
        } else {
            for (int i = 0; i < 3; ++i)
                masks[i] = h.masks[i];
        }
    }
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        uint32_t count = h.colors_used == 0 ? 1u << bpp : std::min<uint32_t>(h.colors_used, 256);
        const size_t entry = h.core ? 3 : 4;
        // A table cut short is used as far as it goes; indexes beyond it become opaque black.
        if (!r.Has(count, entry)) count = static_cast<uint32_t>(r.Remaining() / entry);
        palette.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t b = r.U8(), g = r.U8(), rd = r.U8();
            if (!h.core) r.U8();
            palette.push_back(0xFF000000u | (rd << 16) | (g << 8) | b);
        }
    }
    if (!r.Ok()) return std::nullopt;

    Bitmap bitmap;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.pixels.assign(static_cast<size_t>(width * height), 0xFF000000u);
    PixelSink sink(bitmap, h.height < 0);
    ByteReader bits(bits_data, bits_size);
    if (rle) {
        if (!DecodeRle(bits, palette, h.compression == kRle4, sink, height)) return std::nullopt;
        return bitmap;
    }
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, giving a stride of 12.
    const uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    // This covers the pointer reads in the loop below, which have no checks of their own.
    if (!bits.Has(static_cast<uint64_t>(height), stride)) return std::nullopt;
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* line = bits.Here() + row * static_cast<int64_t>(stride);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t argb;
            if (bpp <= 8) {
                const int64_t bit = x * bpp;
                // The leftmost pixel is in the highest bits: at 4 bits, x = 1 has bit 4 and shift
                // 0, the low half of byte 0.
                const uint32_t index = (line[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                argb = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bpp == 24) {
                const uint8_t* p = line + x * 3;
                argb = Opaque(static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]));
            } else {
                const uint32_t v =
                    bpp == 16 ? DecodeFixed16(line + x * 2) : DecodeFixed32(line + x * 4);
                argb = 0xFF000000u | Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 |
                       Channel(v, masks[2]);
            }
            sink.Set(x, row, argb);
        }
    }
    return bitmap;
}

std::optional<Bitmap> DecodePackedDib(const uint8_t* data, size_t size, uint64_t max_pixels) {
    ByteReader r(data, size);
    const auto header = ReadHeader(r);
    if (!header) return std::nullopt;
    uint64_t colors = 0;
    if (header->bit_count <= 8) {
        colors = header->colors_used == 0 ? 1ull << header->bit_count
                                          : std::min<uint64_t>(header->colors_used, 256);
    }
    // Has to count the same parts that DecodeDib reads from the info block, or the rows would
    // start at the wrong byte.
    uint64_t info = header->header_size + colors * (header->core ? 3 : 4);
    if (header->compression == kBitFields && header->header_size == 40) info += 12;
    // Must come before the subtraction below, which would wrap.
    if (info > size) return std::nullopt;
    return DecodeDib(data, static_cast<size_t>(info), data + info, size - static_cast<size_t>(info),
                     max_pixels);
}

}  // namespace qb6::metafile
