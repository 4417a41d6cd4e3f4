// Pixel size and resolution from the headers of PNG, JPEG and BMP pictures.

#include <gtest/gtest.h>

#include <string>

#include "document/bitmap_header.h"
#include "document/rtf_reader.h"

namespace qb6::doc {
namespace {

// Writes the lowest `bytes` bytes of `value`, most significant first, as PNG and JPEG store
// numbers: BigEndian(300, 2) gives 01 2C. `bytes` must not exceed 4, or the shift would be as wide
// as the type.
std::string BigEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

std::string LittleEndian(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i));
    return out;
}

// The length field counts the data alone, not the type or the checksum. The four letters at the
// end fill the checksum's place without matching the data, so these tests need a reader that does
// not verify it.
std::string PngChunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<uint32_t>(data.size()), 4) + type + data + "CRC!";
}

// A PNG's signature, header and, with `pixels_per_metre`, its resolution chunk.
std::string Png(uint32_t width, uint32_t height, uint32_t pixels_per_metre = 0) {
    std::string png = "\x89PNG\r\n\x1A\n";
    png += PngChunk("IHDR", BigEndian(width, 4) + BigEndian(height, 4) + std::string(5, '\0'));
    // This chunk stands between the header and the resolution, so a reader must step over it by
    // its length to find pHYs.
    png += PngChunk("tEXt", "Software\0x");
    if (pixels_per_metre > 0)
        png += PngChunk("pHYs", BigEndian(pixels_per_metre, 4) + BigEndian(pixels_per_metre, 4) +
                                    std::string(1, '\1'));
    return png + PngChunk("IDAT", "data");
}

// A JPEG's start, a JFIF segment with `units` and `density`, and a baseline frame header.
std::string Jpeg(uint16_t width, uint16_t height, uint8_t units, uint16_t density) {
    // The explicit length 7 keeps the NUL after "JFIF", where a plain literal would end. Units,
    // both densities and an empty thumbnail size follow.
    std::string jfif = std::string("JFIF\0\1\1", 7) + static_cast<char>(units) +
                       BigEndian(density, 2) + BigEndian(density, 2) + std::string(2, '\0');
    // A frame header holds the sample precision first, then the height before the width.
    std::string frame = std::string(1, '\x08') + BigEndian(height, 2) + BigEndian(width, 2) + "\1";
    // A JPEG segment length includes its own two bytes, hence the + 2: the 14 JFIF bytes are
    // announced as 16. The doubled FF before C0 is a fill byte that the reader has to skip.
    return "\xFF\xD8\xFF\xE0" + BigEndian(static_cast<uint32_t>(jfif.size() + 2), 2) + jfif +
           "\xFF\xFF\xC0" + BigEndian(static_cast<uint32_t>(frame.size() + 2), 2) + frame;
}

// A device-independent bitmap's info header (without the file header, as RTF stores it).
std::string Dib(int32_t width, int32_t height, uint32_t pixels_per_metre) {
    // The fields add up to the 40 bytes named in the first one. A negative height passes through
    // the cast as two's complement and marks rows stored from the top down.
    return LittleEndian(40, 4) + LittleEndian(static_cast<uint32_t>(width), 4) +
           LittleEndian(static_cast<uint32_t>(height), 4) + LittleEndian(1, 2) +
           LittleEndian(24, 2) + std::string(8, '\0') + LittleEndian(pixels_per_metre, 4) +
           LittleEndian(pixels_per_metre, 4) + std::string(8, '\0');
}

TEST(BitmapHeader, SizeAndResolution) {
    const struct {
        const char* name;
        PictureFormat format;
        std::string bytes;
        int width;
        int height;
        // Expected in dots per inch: 2835 per metre * 0.0254 = 72.009, and 118 per cm * 2.54 =
        // 299.72. A missing resolution, a bare aspect ratio and an implausible 1 dpi all fall back
        // to 96.
        double dpi;
    } cases[] = {
        {"png without resolution", PictureFormat::kPng, Png(340, 156), 340, 156, 96},
        {"png at 72 dpi", PictureFormat::kPng, Png(120, 60, 2835), 120, 60, 72.009},
        {"jpeg at 300 dpi", PictureFormat::kJpeg, Jpeg(340, 156, 1, 300), 340, 156, 300},
        {"jpeg in dots per cm", PictureFormat::kJpeg, Jpeg(10, 20, 2, 118), 10, 20, 299.72},
        {"jpeg with an aspect only", PictureFormat::kJpeg, Jpeg(340, 156, 0, 1), 340, 156, 96},
        {"jpeg claiming 1 dpi", PictureFormat::kJpeg, Jpeg(340, 156, 1, 1), 340, 156, 96},
        {"bottom-up dib", PictureFormat::kBmp, Dib(60, 40, 3780), 60, 40, 96.012},
        {"top-down dib", PictureFormat::kBmp, Dib(60, -40, 0), 60, 40, 96},
        {"bmp with file header", PictureFormat::kBmp, "BM" + std::string(12, '\0') + Dib(7, 9, 0),
         7, 9, 96},
    };
    for (const auto& c : cases) {
        const auto header = ReadBitmapHeader(c.format, c.bytes);
        ASSERT_TRUE(header.has_value()) << c.name;
        EXPECT_EQ(header->width, c.width) << c.name;
        EXPECT_EQ(header->height, c.height) << c.name;
        EXPECT_NEAR(header->dpi_x, c.dpi, 0.01) << c.name;
        EXPECT_NEAR(header->dpi_y, c.dpi, 0.01) << c.name;
    }
}

TEST(BitmapHeader, DamagedOrForeignHeadersGiveNothing) {
    const std::string jpeg = Jpeg(340, 156, 1, 300);
    const std::string png = Png(340, 156, 2835);
    // The PNG cut at 20 bytes still has its width but no height. The JPEG loses the 8 bytes after
    // its frame marker. INT32_MIN has no positive counterpart in 32 bits, so it cannot be turned
    // into a height. The last case passes good PNG bytes under a metafile format, so the stated
    // format decides.
    const struct {
        const char* name;
        PictureFormat format;
        std::string bytes;
    } cases[] = {
        {"empty", PictureFormat::kPng, ""},
        {"png cut in its header", PictureFormat::kPng, png.substr(0, 20)},
        {"png of no size", PictureFormat::kPng, Png(0, 156)},
        {"jpeg cut before its frame", PictureFormat::kJpeg, jpeg.substr(0, jpeg.size() - 8)},
        {"jpeg segment longer than the file", PictureFormat::kJpeg,
         std::string("\xFF\xD8\xFF\xE0\xFF\xF0", 6)},
        {"jpeg data before any frame", PictureFormat::kJpeg,
         std::string("\xFF\xD8\xFF\xDA\x00\x02", 6)},
        {"dib cut short", PictureFormat::kBmp, Dib(60, 40, 0).substr(0, 30)},
        {"dib of the lowest height", PictureFormat::kBmp, Dib(60, INT32_MIN, 0)},
        {"metafile", PictureFormat::kWmf, png},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadBitmapHeader(c.format, c.bytes).has_value()) << c.name;
}

TEST(BitmapHeader, ReaderGivesPicturesTheirNaturalSize) {
    std::string hex;
    // The unsigned type matters: a byte such as FF held in a signed char would give a negative
    // index into the digits.
    for (unsigned char c : Jpeg(340, 156, 1, 300)) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    const Document document =
        ReadRtf("{\\rtf1\\ansi{\\pict\\jpegblip\\picw340\\pich156 " + hex + "}\\par}");
    const auto& paragraph = std::get<Paragraph>(document.parts.at(0).blocks.at(0).content);
    const Picture& picture = *paragraph.inlines.at(0).picture;
    EXPECT_EQ(picture.natural_width, 1632);  // 340 pixels at 300 dpi
    // 156 * 1440 / 300 = 748.8 twips, rounded to 749. At the fallback of 96 dpi it would be 2340,
    // so the value shows that the density in the JPEG data was used.
    EXPECT_EQ(picture.natural_height, 749);
}

}  // namespace
}  // namespace qb6::doc
