/*
 * Reads pixel size and resolution from the first bytes of PNG, JPEG and BMP pictures without
 * decoding them, and turns them into a natural size in twips. The format given by the caller picks
 * the reader; each checks its bounds before reading and returns nothing for data it cannot follow.
 * A resolution that is absent leaves the values BitmapHeader starts with, and one out of range is
 * replaced by the default.
 */
#include "document/bitmap_header.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/little_endian.h"

namespace qb6::doc {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kTwipsPerInch = 1440.0;

uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint16_t BigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Checked per axis; a stored 0 or a negative value ends up as the default too.
double SaneDpi(double dpi) {
    return dpi >= kLowestBitmapDpi && dpi <= kHighestBitmapDpi ? dpi : kDefaultBitmapDpi;
}

std::optional<BitmapHeader> ReadPng(const uint8_t* p, size_t size) {
    constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the signature (8) and the whole IHDR chunk: length 4, type 4, data 13, checksum
    // 4. Width and height thus lie at 16 and 20.
    if (size < 33 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return std::nullopt;
    BitmapHeader header;
    // Capped before the cast, since a larger unsigned value would turn negative.
    header.width = static_cast<int32_t>(std::min<uint32_t>(BigEndian32(p + 16), INT32_MAX));
    header.height = static_cast<int32_t>(std::min<uint32_t>(BigEndian32(p + 20), INT32_MAX));
    // The resolution is a chunk before the picture data: pixels per metre when its unit is 1.
    size_t at = 8;
    // A chunk has 12 bytes besides its data, so this condition also keeps the subtraction below
    // from wrapping.
    while (at + 12 <= size) {
        const uint32_t length = BigEndian32(p + at);
        const uint8_t* type = p + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "pHYs", 4) == 0 && length == 9 && at + 8 + 9 <= size &&
            p[at + 16] == 1) {
            // For example, 2835 pixels per metre * 0.0254 gives about 72 dpi.
            header.dpi_x = SaneDpi(BigEndian32(p + at + 8) * kMetresPerInch);
            header.dpi_y = SaneDpi(BigEndian32(p + at + 12) * kMetresPerInch);
            break;
        }
        // A chunk running past the end stops only the search for a resolution; the size already
        // read is still returned.
        if (length > size - at - 12) break;
        at += 12 + length;
    }
    return header;
}

std::optional<BitmapHeader> ReadJpeg(const uint8_t* p, size_t size) {
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return std::nullopt;
    BitmapHeader header;
    size_t at = 2;
    while (at + 4 <= size) {
        if (p[at] != 0xFF) return std::nullopt;
        const uint8_t marker = p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without length
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker: 16 means 14 bytes of content and
        // the next marker 18 bytes on.
        const size_t length = BigEndian16(p + at + 2);
        if (length < 2 || length > size - at - 2) return std::nullopt;
        const uint8_t* segment = p + at + 4;
        const size_t content = length - 2;
        if (marker == 0xE0 && content >= 12 && std::memcmp(segment, "JFIF\0", 5) == 0) {
            // Units 1: dots per inch, 2: dots per centimetre, 0: an aspect ratio only.
            const uint8_t units = segment[7];
            const double x = BigEndian16(segment + 8);
            const double y = BigEndian16(segment + 10);
            if (units == 1 || units == 2) {
                const double per_inch = units == 2 ? 2.54 : 1.0;
                header.dpi_x = SaneDpi(x * per_inch);
                header.dpi_y = SaneDpi(y * per_inch);
            }
        }
        // C4, C8 and CC lie in the range of the frame markers but carry no picture size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The content starts with one byte of sample precision, then height before width, two
            // bytes each.
            if (content < 5) return std::nullopt;
            header.height = BigEndian16(segment + 1);
            header.width = BigEndian16(segment + 3);
            return header;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // data before any frame
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<BitmapHeader> ReadBmp(const uint8_t* p, size_t size) {
    // The 14-byte file header is optional, so a bare bitmap header is read as well.
    if (size >= 14 && p[0] == 'B' && p[1] == 'M') {
        p += 14;
        size -= 14;
    }
    if (size < 12) return std::nullopt;
    const uint32_t header_size = DecodeFixed32(p);
    BitmapHeader header;
    if (header_size == 12) {  // the OS/2 core header: sizes only
        header.width = DecodeFixed16(p + 4);
        header.height = DecodeFixed16(p + 6);
        return header;
    }
    if (header_size < 40 || size < 40) return std::nullopt;
    const auto width = static_cast<int32_t>(DecodeFixed32(p + 4));
    const auto height = static_cast<int32_t>(DecodeFixed32(p + 8));
    // Their absolute value does not fit into int32_t, so std::abs would be undefined.
    if (width == INT32_MIN || height == INT32_MIN) return std::nullopt;
    header.width = std::abs(width);
    header.height = std::abs(height);  // negative: rows stored top to bottom
    // Pixels per metre as a signed number, so a negative one falls back to the default instead of
    // becoming huge.
    header.dpi_x = SaneDpi(static_cast<int32_t>(DecodeFixed32(p + 24)) * kMetresPerInch);
    header.dpi_y = SaneDpi(static_cast<int32_t>(DecodeFixed32(p + 28)) * kMetresPerInch);
    return header;
}

Twips TwipsOf(int32_t pixels, double dpi) {
    // 300 pixels at 96 dpi give 300 * 1440 / 96 = 4500 twips.
    const double twips = std::round(pixels * kTwipsPerInch / dpi);
    return static_cast<Twips>(std::min<double>(twips, INT32_MAX));
}

}  // namespace

std::optional<BitmapHeader> ReadBitmapHeader(PictureFormat format, std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    std::optional<BitmapHeader> header;
    switch (format) {
        case PictureFormat::kPng:
            header = ReadPng(p, bytes.size());
            break;
        case PictureFormat::kJpeg:
            header = ReadJpeg(p, bytes.size());
            break;
        case PictureFormat::kBmp:
            header = ReadBmp(p, bytes.size());
            break;
        default:
            break;
    }
    // Catches sizes the readers let through, such as a JPEG frame with height 0.
    if (header && (header->width <= 0 || header->height <= 0)) return std::nullopt;
    return header;
}

void MeasureBitmap(Picture& picture) {
    const auto header = ReadBitmapHeader(picture.format, picture.bytes);
    // An unreadable header leaves the picture's natural size as it was.
    if (!header) return;
    picture.natural_width = TwipsOf(header->width, header->dpi_x);
    picture.natural_height = TwipsOf(header->height, header->dpi_y);
}

}  // namespace qb6::doc
