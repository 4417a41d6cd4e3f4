// Metafile playback: hand-made WMF and EMF pictures, each drawn into a 100 × 100 image and
// checked at a few pixels, and broken pictures that must end cleanly.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "render/metafile/metafile.h"
#include "render/metafile/painter_canvas.h"
#include "render/page_painter.h"
#include "render/picture_image.h"

namespace qb6::render {
namespace {

// Only the low 16 bits are kept, low byte first, so a negative parameter cast to uint32_t lands as
// two's complement: -40 becomes D8 FF.
void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    // The low half goes first, which together with Put16 gives little-endian order: 0x9AC6CDD7 is
    // stored as D7 CD C6 9A.
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// E takes only 32-bit integers, so a real number in a transform record travels as its bit pattern;
// 0.5f becomes 0x3F000000, not 0.
int32_t Bits(float f) {
    return std::bit_cast<int32_t>(f);
}

// A WMF record: size in words, function, 16-bit parameters, then raw bytes (even length).
std::string W(uint16_t function, std::vector<int> params, const std::string& raw = {}) {
    // The size counts words and includes itself: two for the size, one for the function, then the
    // parameters. A rectangle with four parameters is 7 words, 14 bytes. Raw bytes of odd length
    // would be rounded down here and the next record would be read from the wrong place.
    std::string r;
    Put32(r, static_cast<uint32_t>(3 + params.size() + raw.size() / 2));
    Put16(r, function);
    for (int p : params)
        Put16(r, static_cast<uint32_t>(p));
    return r + raw;
}

// A placeable WMF of a 100 × 100 box with the records and the end record.
std::string Wmf(const std::string& records, int width = 100, int height = 100) {
    // The placeable part takes 22 bytes and the standard header 18, so the first record starts at
    // byte 40. BrokenRecordsEndThePicture cuts a picture at that offset, so a change in the
    // header's length has to be carried over there. The checksum and the file size stay zero.
    std::string s;
    Put32(s, 0x9AC6CDD7u);
    Put16(s, 0);
    for (int v : {0, 0, width, height})
        Put16(s, static_cast<uint32_t>(v));
    Put16(s, 1440);
    Put32(s, 0);
    Put16(s, 0);
    for (int v : {1, 9, 0x300})
        Put16(s, static_cast<uint32_t>(v));
    Put32(s, 0);
    // The number of object slots. The full-table case creates more brushes than this, so raising
    // it may need more brushes there.
    Put16(s, 16);  // objects
    Put32(s, 0);
    Put16(s, 0);
    return s + records + W(0, {});
}

// An EMF record of 32-bit parameters and raw bytes (a multiple of four).
std::string E(uint32_t type, std::vector<int32_t> params, const std::string& raw = {}) {
    // Unlike in W, the size is in bytes and covers the type and size fields too: a rectangle with
    // four parameters takes 8 + 16 = 24.
    std::string r;
    Put32(r, type);
    Put32(r, static_cast<uint32_t>(8 + params.size() * 4 + raw.size()));
    for (int32_t p : params)
        Put32(r, static_cast<uint32_t>(p));
    return r + raw;
}

// An EMF whose frame is 100 × 100 device pixels (10 pixels per millimetre), with 16 handles.
std::string Emf(const std::string& records) {
    // The frame is in hundredths of a millimetre, so 1000 is 10 mm; the device is 1000 pixels over
    // 100 mm, which makes the frame 100 pixels wide and one device unit one pixel of the test
    // image. With its 20 parameters the header is 88 bytes long, an offset the broken-size case
    // relies on. The byte and record totals stay zero.
    std::string s = E(1, {0, 0, 99, 99, 0, 0, 1000, 1000, 0x464D4520, 0x10000,
                          0, 0, 16, 0,  0, 0, 1000, 1000, 100,        100});
    return s + records + E(14, {0, 0, 20});
}

// 16-bit parameters of a COLORREF.
std::vector<int> Ref(uint32_t ref) {
    // The low word comes first, as in Put32: kBlue, 0xFF0000, becomes {0, 0xFF} and kRed becomes
    // {0xFF, 0}.
    return {static_cast<int>(ref & 0xFFFF), static_cast<int>(ref >> 16)};
}
// The first list is taken by value so that it can be extended and returned; calls nest to put a
// colour between other parameters.
std::vector<int> Cat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A COLORREF keeps red in its low byte. The probes compare QRgb values, which keep blue there, so
// these constants and the ...Px ones must not be mixed.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// WMF: a solid brush of `color` into the first free slot and the null pen into the next,
// both selected.
std::string WmfFill(uint32_t color, int first_slot = 0) {
    // WMF objects are selected by slot number, and a new object takes the lowest free slot. The
    // caller therefore has to pass the lowest free slot and have the one after it free as well, or
    // the wrong objects are selected. This adds four records, which counts where a test limits
    // records.
    return W(0x02FC, Cat(Cat({0}, Ref(color)), {0})) + W(0x012D, {first_slot}) +
           W(0x02FA, {5, 0, 0, 0, 0}) + W(0x012D, {first_slot + 1});
}

// EMF: a solid brush of `color` at index 1, selected, and the stock null pen.
std::string EmfFill(uint32_t color) {
    // EMF objects name their own index, so no slot has to be worked out. Stock objects are marked
    // by the top bit of the index and need no creation.
    return E(39, {1, 0, static_cast<int32_t>(color), 0}) + E(37, {1}) +
           E(37, {static_cast<int32_t>(0x80000008u)});
}

// A 2 × 2 bitmap of 24-bit pixels, rows from the bottom: bottom red, green; top blue, white.
std::string Dib2x2() {
    // The 40 header bytes are followed by 16 bytes of pixels. The EMF bitmap records have 18
    // parameters, so this data starts at byte 80 of the record, which gives their offsets and
    // sizes: header at 80, 40 long, pixels at 120, 16 long.
    std::string d;
    Put32(d, 40);
    Put32(d, 2);
    Put32(d, 2);
    Put16(d, 1);
    Put16(d, 24);
    for (int i = 0; i < 6; ++i)
        Put32(d, 0);
    // Each pixel is stored blue, green, red, so 0, 0, 255 is red. A row has 6 bytes and is padded
    // to 8, because rows are aligned to four bytes.
    const uint8_t rows[] = {0,   0, 255, 0,   255, 0,   0, 0,  // bottom: red, green, padding
                            255, 0, 0,   255, 255, 255, 0, 0};
    d.append(reinterpret_cast<const char*>(rows), sizeof rows);
    return d;
}

// The target is as large as the frame, so without a mapping of its own a picture's coordinate is
// also the pixel to probe. The white ground makes a pixel that nothing touched read as kWhite.
QImage Draw(const std::string& bytes) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawMetafile(painter, QRectF(0, 0, 100, 100), bytes);
    return image;
}

// A pixel by column and row, with the colour expected there. Probes keep clear of edges, where
// antialiasing would mix colours.
struct Probe {
    int x, y;
    QRgb color;
};

struct DrawCase {
    const char* name;
    std::string picture;
    std::vector<Probe> probes;
};

// QRgb values with full alpha, ordered alpha, red, green, blue.
constexpr QRgb kWhite = 0xFFFFFFFF, kRedPx = 0xFFFF0000, kGreenPx = 0xFF00FF00,
               kBluePx = 0xFF0000FF;

// The cases pair probes inside a shape with probes outside it, so both a missing shape and one
// that spreads too far are caught. Most fixed WMF parameters are listed in reverse, y before x and
// the far corner first, while point lists run x, y in order.
std::vector<DrawCase> DrawCases() {
    const std::string square = W(0x041B, {60, 60, 20, 20});  // bottom, right, top, left
    // Some cases worked out: a window of 200 units on 100 pixels halves the 100-unit square, so 25
    // is red and 75 white. The 1000-unit window on a 100-pixel viewport turns 500 into 50. In the
    // 0.1 mm mapping 20 units are 2 mm, or 20 pixels, and y = -20 lies below the origin. A restore
    // of 0xFFFF is -1, one level back; 0xFFFE is -2, which undoes the second hole and the small
    // clip but keeps the first hole.
    return {
        {"wmf rectangle", Wmf(WmfFill(kRed) + square), {{40, 40, kRedPx}, {70, 70, kWhite}}},
        {"wmf ellipse",
         Wmf(WmfFill(kBlue) + W(0x0418, {90, 90, 10, 10})),
         {{50, 50, kBluePx}, {14, 14, kWhite}, {50, 12, kBluePx}}},
        {"wmf polygon",
         Wmf(WmfFill(kGreen) + W(0x0324, {3, 10, 10, 90, 10, 10, 90})),
         {{20, 20, kGreenPx}, {80, 80, kWhite}}},
        {"wmf polypolygon",
         Wmf(WmfFill(kRed) +
             W(0x0538, {2, 4, 4, 0, 0, 40, 0, 40, 40, 0, 40, 60, 60, 99, 60, 99, 99, 60, 99})),
         {{20, 20, kRedPx}, {80, 80, kRedPx}, {50, 50, kWhite}}},
        {"wmf round rect",
         Wmf(WmfFill(kBlue) + W(0x061C, {40, 40, 90, 90, 10, 10})),
         {{50, 50, kBluePx}, {11, 11, kWhite}}},
        {"wmf pie",  // the quarter from 3 o'clock to 12 o'clock
         Wmf(WmfFill(kRed) + W(0x081A, {0, 50, 50, 100, 100, 100, 0, 0})),
         {{70, 30, kRedPx}, {30, 70, kWhite}, {30, 30, kWhite}}},
        {"wmf thick polyline",
         Wmf(W(0x02FA, Cat({0, 10, 0}, Ref(kGreen))) + W(0x012D, {0}) +
             W(0x0325, {2, 10, 50, 90, 50})),
         {{50, 50, kGreenPx}, {50, 53, kGreenPx}, {50, 60, kWhite}}},
        {"wmf line to",
         Wmf(W(0x02FA, Cat({0, 6, 0}, Ref(kBlue))) + W(0x012D, {0}) + W(0x0214, {10, 10}) +
             W(0x0213, {10, 90})),
         {{50, 10, kBluePx}, {50, 30, kWhite}}},
        {"wmf window maps onto the frame",
         Wmf(W(0x020C, {200, 200}) + W(0x020B, {0, 0}) + WmfFill(kRed) +
             W(0x041B, {100, 100, 0, 0})),
         {{25, 25, kRedPx}, {75, 75, kWhite}}},
        {"wmf intersect clip",
         Wmf(WmfFill(kRed) + W(0x0416, {50, 50, 0, 0}) + W(0x041B, {100, 100, 0, 0})),
         {{25, 25, kRedPx}, {75, 75, kWhite}, {75, 25, kWhite}}},
        {"wmf exclude clip",
         Wmf(WmfFill(kRed) + W(0x0415, {50, 50, 0, 0}) + W(0x041B, {100, 100, 0, 0})),
         {{25, 25, kWhite}, {75, 75, kRedPx}}},
        {"wmf save and restore",
         Wmf(WmfFill(kRed) + W(0x001E, {}) + W(0x02FC, Cat(Cat({0}, Ref(kGreen)), {0})) +
             W(0x012D, {2}) + W(0x0127, {static_cast<int>(0xFFFF)}) + square),
         {{40, 40, kRedPx}}},
        {"wmf deleted slot is reused",
         Wmf(WmfFill(kRed) + W(0x01F0, {0}) + W(0x02FC, Cat(Cat({0}, Ref(kGreen)), {0})) +
             W(0x012D, {0}) + square),
         {{40, 40, kGreenPx}}},
        {"wmf null brush",
         Wmf(W(0x02FC, Cat(Cat({1}, Ref(kRed)), {0})) + W(0x012D, {0}) + square),
         {{40, 40, kWhite}}},
        {"wmf stretched bitmap",
         Wmf(W(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 100, 0, 0}, Dib2x2())),
         {{25, 75, kRedPx}, {75, 75, kGreenPx}, {25, 25, kBluePx}, {75, 25, kWhite}}},
        {"emf rectangle",
         Emf(EmfFill(kRed) + E(43, {20, 20, 60, 60})),
         {{40, 40, kRedPx}, {70, 70, kWhite}}},
        {"emf polygon16",
         Emf(EmfFill(kGreen) +
             E(86, {0, 0, 0, 0, 3, 10 | (10 << 16), 90 | (10 << 16), 10 | (90 << 16)})),
         {{20, 20, kGreenPx}, {80, 80, kWhite}}},
        {"emf polypolygon",
         Emf(EmfFill(kBlue) +
             E(8, {0, 0, 0, 0, 2, 6, 3, 3, 0, 0, 40, 0, 0, 40, 99, 99, 60, 99, 99, 60})),
         {{10, 10, kBluePx}, {90, 90, kBluePx}, {50, 50, kWhite}}},
        {"emf world transform halves",
         Emf(E(35, {Bits(0.5f), 0, 0, Bits(0.5f), 0, 0}) + EmfFill(kRed) + E(43, {0, 0, 100, 100})),
         {{25, 25, kRedPx}, {75, 75, kWhite}}},
        {"emf anisotropic mapping",
         Emf(E(17, {8}) + E(9, {1000, 1000}) + E(11, {100, 100}) + EmfFill(kBlue) +
             E(42, {0, 0, 500, 500})),
         {{25, 25, kBluePx}, {75, 75, kWhite}}},
        {"emf fixed mapping flips y",  // MM_LOMETRIC: 0.1 mm, y up; 10 px per mm
         Emf(E(17, {2}) + EmfFill(kGreen) + E(43, {0, 0, 20, -20})),
         {{10, 10, kGreenPx}, {30, 30, kWhite}}},
        {"emf path bracket of one figure filled",
         Emf(EmfFill(kRed) + E(59, {}) + E(27, {10, 10}) + E(54, {90, 10}) +
             E(89, {0, 0, 0, 0, 1, 90 | (90 << 16)}) + E(61, {}) + E(60, {}) + E(62, {0, 0, 0, 0})),
         {{80, 20, kRedPx}, {20, 80, kWhite}}},
        {"emf clip region in device units",
         Emf(EmfFill(kBlue) + E(75, {48, 5, 32, 1, 1, 16, 0, 0, 50, 100, 0, 0, 50, 100}) +
             E(43, {0, 0, 100, 100})),
         {{25, 50, kBluePx}, {75, 50, kWhite}}},
        {"wmf restore returns to the clip of its level",  // holes at the top left and right
         Wmf(WmfFill(kRed) + W(0x0415, {20, 20, 0, 0}) + W(0x001E, {}) +
             W(0x0415, {20, 100, 0, 80}) + W(0x001E, {}) + W(0x0416, {10, 10, 0, 0}) +
             W(0x0127, {static_cast<int>(0xFFFE)}) + W(0x041B, {100, 100, 0, 0})),
         {{10, 10, kWhite}, {90, 10, kRedPx}, {50, 50, kRedPx}}},
        {"wmf line far past the frame with a wide pen",
         Wmf(W(0x02FA, Cat({0, 10, 0}, Ref(kGreen))) + W(0x012D, {0}) +
             W(0x0214, {-30000, -30000}) + W(0x0213, {30000, 30000})),
         {{50, 50, kGreenPx}, {20, 20, kGreenPx}, {80, 20, kWhite}, {20, 80, kWhite}}},
        {"emf clip regions united",  // the left half, then the bottom right quarter added
         Emf(EmfFill(kBlue) + E(30, {0, 0, 50, 100}) +
             E(75, {48, 2, 32, 1, 1, 16, 50, 50, 100, 100, 50, 50, 100, 100}) +
             E(43, {0, 0, 100, 100})),
         {{25, 25, kBluePx}, {75, 75, kBluePx}, {75, 25, kWhite}}},
        {"emf restore drops the clip",
         Emf(EmfFill(kBlue) + E(33, {}) + E(30, {0, 0, 10, 10}) + E(34, {-1}) +
             E(43, {0, 0, 100, 100})),
         {{50, 50, kBluePx}}},
        {"emf stretched bitmap",
         Emf(E(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 100, 100},
               Dib2x2())),
         {{25, 75, kRedPx}, {75, 75, kGreenPx}, {25, 25, kBluePx}, {75, 25, kWhite}}},
        {"emf stock black brush",
         Emf(E(37, {static_cast<int32_t>(0x80000004u)}) + E(43, {20, 20, 60, 60})),
         {{40, 40, 0xFF000000}}},
    };
}

TEST(MetafileTest, DrawsEachRecordKind) {
    for (const DrawCase& c : DrawCases()) {
        SCOPED_TRACE(c.name);
        const QImage image = Draw(c.picture);
        for (const Probe& p : c.probes) {
            // Stretched bitmaps are smoothed: a few steps off the exact colour are fine.
            const QRgb got = image.pixel(p.x, p.y);
            // The largest difference of the three colour channels decides; alpha is not compared.
            // The bitmap probes at 25 and 75 sit at the centres of the four enlarged source
            // pixels, where smoothing mixes in the least of the neighbours.
            const int off = std::max({std::abs(qRed(got) - qRed(p.color)),
                                      std::abs(qGreen(got) - qGreen(p.color)),
                                      std::abs(qBlue(got) - qBlue(p.color))});
            EXPECT_LE(off, 8) << "at " << p.x << "," << p.y << ": " << std::hex << got;
        }
    }
}

// The darkest pixel in a box: text is drawn when something dark is there.
int DarkestIn(const QImage& image, QRect box) {
    // White is the starting value, so a blank box gives 255. QRect's bottom and right are
    // inclusive: a box from 20 with width 25 is read up to 44. The box has to lie inside the
    // image.
    int darkest = 255;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST(MetafileTest, TextIsPlacedByItsAlignment) {
    // A 40-unit font; "H" at (50, 50) with the alignment given.
    const std::string font = W(0x02FB, {-40, 0, 0, 0, 700, 0, 0, 0, 0}, std::string("Arial\0", 6));
    // The ink box must hold something dark, and the blank box, on another side of the reference
    // point, must stay purely white; a wrong alignment would move the letter out of the first.
    struct Case {
        const char* name;
        int align;
        QRect ink;
        QRect blank;
    };
    // The flags set which part of the letter sits at (50, 50). With top left it extends right and
    // down from there, so the ink box starts at (52, 55); with baseline and right it extends left
    // and up, so the box spans x 25 to 44 and y 20 to 44.
    const Case cases[] = {
        {"top left", 0, {52, 55, 20, 20}, {20, 10, 25, 35}},
        {"baseline right", 24 | 2, {25, 20, 20, 25}, {55, 55, 40, 40}},
        {"bottom center", 8 | 6, {40, 20, 20, 25}, {40, 55, 20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The font is the first object created, hence slot 0. The text record holds the length,
        // the characters padded to whole words, then y and x; as one word, 'H' is the letter and a
        // zero byte.
        const QImage image = Draw(Wmf(font + W(0x012D, {0}) + W(0x0102, {1}) +
                                      W(0x012E, {c.align}) + W(0x0521, {1, 'H', 50, 50})));
        // Ink only has to be darker than 100, which leaves room for antialiased strokes, while the
        // blank box allows no trace of grey.
        EXPECT_LT(DarkestIn(image, c.ink), 100);
        EXPECT_EQ(DarkestIn(image, c.blank), 255);
    }
    // EXTTEXTOUTW with advances: two characters 40 units apart.
    std::string text;
    // EMF text is UTF-16, so each letter takes two bytes and the pair fills four, keeping the
    // advances after it aligned.
    Put16(text, 'I');
    Put16(text, 'I');
    const std::string emf_font = E(82, {1, -40, 0, 0, 0, 400, 0}, std::string(64 + 4, '\0'));
    // The record's 17 parameters end at byte 76, where the text starts; its four bytes put the
    // advances at 80. These are the two offsets in the list, and they must change if a parameter
    // or a letter is added. The text starts at x = 10, so an advance of 40 puts the second letter
    // at 50.
    const QImage image =
        Draw(Emf(emf_font + E(37, {1}) + E(18, {1}) +
                 E(
                     84, {0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 80}, text + [] {
                         std::string dx;
                         Put32(dx, 40);
                         Put32(dx, 40);
                         return dx;
                     }())));
    EXPECT_LT(DarkestIn(image, {10, 15, 15, 25}), 100);
    EXPECT_LT(DarkestIn(image, {50, 15, 15, 25}), 100);
    // The gap between the letters stays white only if the advance is honoured; with the font's own
    // narrow advance the second letter would stand near the first.
    EXPECT_EQ(DarkestIn(image, {30, 15, 12, 25}), 255);
}

// Records a canvas call count, for checking what a broken picture still draws.
class CountingCanvas : public metafile::Canvas {
  public:
    // The counters are never reset, so a canvas reused for a second play keeps adding up.
    int paths = 0;
    int bitmaps = 0;
    int clips = 0;
    // Only the call is counted; the result is a fixed 0 and says nothing about the region.
    uint64_t Clip(const metafile::ClipOperation&) override {
        ++clips;
        return 0;
    }
    void SaveClip() override {}
    uint64_t RestoreClip(size_t) override { return 0; }
    // Rectangles and polygons both arrive here, one call for each shape, so paths tells how many
    // shape records were played before a picture ended.
    void DrawPath(const metafile::Path&, const metafile::DrawState&, bool, bool) override {
        ++paths;
    }
    double DrawText(const metafile::TextRun&) override { return 0; }
    void DrawBitmap(const metafile::Bitmap&, const metafile::RectF&, const metafile::RectF&,
                    const metafile::Affine&, Blend) override {
        ++bitmaps;
    }
};

// The length is passed explicitly, since the records are full of zero bytes. The frame matches the
// one Draw uses, and without limits given the defaults apply.
metafile::PlayResult Play(const std::string& bytes, CountingCanvas& canvas,
                          const metafile::PlaybackLimits& limits = {}) {
    return metafile::PlayMetafile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                  canvas, {0, 0, 100, 100}, limits);
}

TEST(MetafileTest, BrokenRecordsEndThePicture) {
    using metafile::PlayResult;
    const std::string rect = W(0x041B, {60, 60, 20, 20});
    const std::string emf_rect = E(43, {20, 20, 60, 60});
    std::string wmf_too_long = Wmf(rect + rect);
    // The end record is 6 bytes, exactly a record's size and function fields. They are replaced by
    // a header that claims 1000 words with nothing behind it.
    wmf_too_long.resize(wmf_too_long.size() - 6);  // the end record's place
    Put32(wmf_too_long, 1000);
    Put16(wmf_too_long, 0x041B);
    std::string emf_odd_size = Emf(emf_rect);
    // The header takes 88 bytes and the rectangle 24, so the end record starts at 112 and its size
    // field at 116. Overwriting the low byte turns 20 into 7.
    emf_odd_size[88 + 24 + 4] = 7;  // the end record's size
    // Each case fixes both the result and the shapes drawn, so a player that skips a bad record
    // and goes on, or drops the shapes before it, fails.
    struct Case {
        const char* name;
        std::string picture;
        PlayResult result;
        int paths;  // drawn before the broken record
    };
    // A rectangle after the bad record shows that playback stops: the polygon claiming 1000 points
    // has one on either side, and only the first may be drawn. The cut at 40 + 14 bytes keeps the
    // header and one rectangle. The zero-sized record would never move the reader forward, so it
    // has to count as broken. In the disagreeing polypolygon the total says 5 points, the single
    // polygon 3.
    const Case cases[] = {
        {"complete wmf", Wmf(rect + rect), PlayResult::kComplete, 2},
        {"wmf record longer than the file", wmf_too_long, PlayResult::kBroken, 2},
        {"wmf polygon claims more points than it has",
         Wmf(rect + W(0x0324, {1000, 10, 10, 90, 10, 10, 90}) + rect), PlayResult::kBroken, 1},
        {"wmf polypolygon counts past the record",
         Wmf(rect + W(0x0538, {2, 3, 900, 0, 0, 1, 1, 2, 2})), PlayResult::kBroken, 1},
        {"wmf text longer than its record", Wmf(W(0x0521, {50, 'H', 0, 0})), PlayResult::kBroken,
         0},
        {"wmf without end record", Wmf(rect).substr(0, 40 + 14), PlayResult::kBroken, 1},
        {"wmf object table full",
         Wmf(std::string(W(0x02FC, {0, 0, 0, 0})).append(W(0x02FC, {0, 0, 0, 0})) +
             [] {
                 // With the two brushes before them these make 22, against 16 slots, and none is
                 // deleted on the way.
                 std::string many;
                 for (int i = 0; i < 20; ++i)
                     many += W(0x02FC, {0, 0, 0, 0});
                 return many;
             }()),
         PlayResult::kBroken, 0},
        {"complete emf", Emf(emf_rect), PlayResult::kComplete, 1},
        {"emf record size not a multiple of four", emf_odd_size, PlayResult::kBroken, 1},
        {"emf zero-sized record", Emf(emf_rect + std::string("\x2b\0\0\0\0\0\0\0", 8)),
         PlayResult::kBroken, 1},
        {"emf polypolygon counts disagree",
         Emf(E(8, {0, 0, 0, 0, 1, 5, 3, 0, 0, 1, 1, 2, 2}) + emf_rect), PlayResult::kBroken, 0},
        {"emf object index outside the table", Emf(E(39, {99, 0, 0, 0}) + emf_rect),
         PlayResult::kBroken, 0},
        {"emf bitmap offsets outside the record",
         Emf(E(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 5000, 16, 0, 0xCC0020, 100, 100},
               Dib2x2()) +
             emf_rect),
         PlayResult::kBroken, 0},
        {"emf text offset outside the record",
         Emf(E(84, {0, 0, 0, 0, 1, 0, 0, 10, 10, 3, 900, 0, 0, 0, 0, 0, 0}) + emf_rect),
         PlayResult::kBroken, 0},
        {"not a metafile", std::string(200, 'x'), PlayResult::kNotAMetafile, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh canvas for each case, so that the count starts at zero.
        CountingCanvas canvas;
        EXPECT_EQ(Play(c.picture, canvas), c.result);
        EXPECT_EQ(canvas.paths, c.paths);
    }
}

TEST(MetafileTest, EveryTruncationEndsCleanly) {
    // The pictures hold records with inner counts, offsets and raw data, so that cuts fall inside
    // pixels, text and point lists as well as between records.
    const std::string pictures[] = {
        Wmf(WmfFill(kRed) + W(0x041B, {60, 60, 20, 20}) +
            W(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 100, 0, 0}, Dib2x2()) +
            W(0x0A32, {10, 10, 2, 0}, "AB") + W(0x0538, {1, 3, 0, 0, 9, 9, 0, 9})),
        Emf(EmfFill(kRed) + E(43, {20, 20, 60, 60}) +
            E(81, {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 100, 100},
              Dib2x2()) +
            E(8, {0, 0, 0, 0, 1, 3, 3, 0, 0, 1, 1, 2, 2})),
    };
    for (const std::string& picture : pictures) {
        // Every length short of the whole is tried, from the empty string up. Either kBroken or
        // kNotAMetafile will do, as a cut in the header may give the latter. A cut right before
        // the end record leaves only whole records and still must not count as complete.
        for (size_t size = 0; size < picture.size(); ++size) {
            CountingCanvas canvas;
            EXPECT_NE(Play(picture.substr(0, size), canvas), metafile::PlayResult::kComplete)
                << size;
        }
    }
}

TEST(MetafileTest, WorkIsBounded) {
    std::string records;
    for (int i = 0; i < 50; ++i)
        records += W(0x041B, {60, 60, 20, 20});
    metafile::PlaybackLimits limits;
    // Headers do not use up the allowance: ten records give exactly ten rectangles, and the
    // eleventh ends the picture.
    limits.work.records = 10;
    CountingCanvas canvas;
    EXPECT_EQ(Play(Wmf(records), canvas, limits), metafile::PlayResult::kBroken);
    EXPECT_EQ(canvas.paths, 10);

    // A bitmap past the pixels left is not decoded; the picture goes on.
    limits = {};
    // Each bitmap has 2 × 2 = 4 pixels. The first leaves 3 of the 7, too few for the second and
    // third, which are skipped without making the picture broken.
    limits.work.bitmap_pixels = 7;
    const std::string blit = W(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 100, 0, 0}, Dib2x2());
    CountingCanvas bitmaps;
    EXPECT_EQ(Play(Wmf(blit + blit + blit), bitmaps, limits), metafile::PlayResult::kComplete);
    EXPECT_EQ(bitmaps.bitmaps, 1);

    // Clip operations are counted, and so are the points of the clip regions they combine.
    std::string holes;
    for (int i = 0; i < 40; ++i)
        holes += W(0x0415, {20, 20, 10, 10});
    limits = {};
    // Unlike a bitmap that does not fit, running out of clip operations ends the picture, and the
    // operation past the bound no longer reaches the canvas.
    limits.work.clip_operations = 30;
    CountingCanvas clips;
    EXPECT_EQ(Play(Wmf(holes), clips, limits), metafile::PlayResult::kBroken);
    EXPECT_EQ(clips.clips, 30);

    // Saving far past the bound neither grows without end nor breaks the picture.
    std::string saves;
    for (int i = 0; i < 3000; ++i)
        saves += W(0x001E, {});
    // Played with the default limits, so the 3000 saves also have to fit the default record
    // allowance. The canvas is reused, which is harmless as its counts are not read again.
    EXPECT_EQ(Play(Wmf(saves), canvas), metafile::PlayResult::kComplete);
}

// The pictures of one document share one budget; each is charged once, however often drawn,
// and drawn with the same limits every time.
TEST(MetafileTest, PicturesOfADocumentShareOneBudget) {
    using metafile::kPictureLimits;
    metafile::DocumentWork document;
    // How many pictures can use up their whole allowance. The last picture below is expected to
    // get exactly 0, which holds only while the document's bound is a multiple of the picture's.
    const size_t fit = metafile::kDocumentLimits.records / kPictureLimits.records;
    // The elements serve only as distinct addresses that identify pictures, so the vector must not
    // be resized while document is in use. The extra one is the picture that finds nothing left.
    const std::vector<char> pictures(fit + 1);
    // The first picture, drawn on many pages, is charged once.
    for (const char& picture : pictures) {
        const int drawn = &picture == &pictures[0] ? 5 : 1;
        for (int page = 0; page < drawn; ++page) {
            // Asked before each spend, as when drawing a page. The first picture gets its full
            // allowance on all five rounds, though it has already spent it; charging it again
            // would leave too little for the later ones.
            EXPECT_EQ(document.LimitsFor(&picture).work.records,
                      &picture == &pictures.back() ? 0u : kPictureLimits.records);
            document.Spend(&picture, {.records = kPictureLimits.records});
        }
    }
    // Only records were spent, so the allowance of points is still whole even for the picture that
    // got no records.
    EXPECT_EQ(document.LimitsFor(&pictures.back()).work.points, kPictureLimits.points);

    // A picture past what the document has left ends there, on every page alike.
    metafile::DocumentWork spent;
    // Nine pictures spend everything and the tenth ten records less. This leaves ten records for
    // the next picture, provided the document's bound is ten times the picture's.
    const char others[10] = {};
    for (const char& other : others) {
        spent.LimitsFor(&other);
        spent.Spend(&other, {.records = &other == &others[9] ? kPictureLimits.records - 10
                                                             : kPictureLimits.records});
    }
    std::string stripes = WmfFill(kRed);  // four records, then one stripe a record
    // Stripe i covers the rows from 5i to 5i + 5 over the full width. With ten records left, four
    // go to the brush and pen and six to stripes, so rows 0 to 29 turn red.
    for (int i = 0; i < 20; ++i)
        stripes += W(0x041B, {5 * i + 5, 100, 5 * i, 0});
    const std::string picture = Wmf(stripes);
    QImage pages[2];
    // Both pages draw the same string with the same spent object. If the second drawing were
    // charged again or given what the first left over, it would show fewer stripes.
    for (QImage& page : pages) {
        page = QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter painter(&page);
        DrawMetafile(painter, QRectF(0, 0, 100, 100), picture, &spent);
    }
    EXPECT_EQ(pages[0], pages[1]);
    // Row 2 lies in the first stripe and row 95 in the twentieth, so this checks that the picture
    // was started and also cut short.
    EXPECT_EQ(pages[0].pixel(50, 2), kRedPx);
    EXPECT_EQ(pages[0].pixel(50, 95), kWhite);
}

TEST(MetafileTest, MetafilePicturesAreRasterisedAtTheAskedSize) {
    doc::Picture picture;
    picture.format = doc::PictureFormat::kEmf;
    // The left half of the frame is filled. At 40 × 20 that is columns 0 to 19, so column 5 is red
    // and column 35 stays fully transparent, as no ground is painted behind the picture.
    picture.bytes = Emf(EmfFill(kRed) + E(43, {0, 0, 50, 100}));
    const QImage image = DecodePicture(picture, QSize(40, 20));
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixel(5, 10), kRedPx);
    EXPECT_EQ(qAlpha(image.pixel(35, 10)), 0);

    // Bytes that do not match the format give a null image, which callers have to expect.
    picture.bytes = "not a metafile";
    EXPECT_TRUE(DecodePicture(picture, QSize(40, 20)).isNull());
}

TEST(MetafileTest, BitmapsAreDecodedAtTheDrawnSize) {
    QImage big(3000, 1500, QImage::Format_RGB32);
    big.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The rest of the test works on these bytes, so it stops here if the JPEG cannot be written.
    ASSERT_TRUE(big.save(&buffer, "JPEG"));
    doc::Picture picture;
    picture.format = doc::PictureFormat::kJpeg;
    picture.bytes.assign(jpeg.constData(), static_cast<size_t>(jpeg.size()));

    EXPECT_EQ(DecodePicture(picture, QSize(300, 150)).size(), QSize(300, 150));
    // Never larger than its own size, and past the pixel bound smaller in proportion.
    for (const QSize drawn : {QSize(6000, 3000), QSize()}) {
        // One size is larger than the picture and the other is invalid, meaning no size is asked
        // for. The lower bound keeps the decode from shrinking more than needed; it can only be
        // met while the picture's 4.5 million pixels exceed nine tenths of kLargestPicturePixels.
        const QSize decoded = DecodePicture(picture, drawn).size();
        EXPECT_LE(qint64{decoded.width()} * decoded.height(), kLargestPicturePixels);
        EXPECT_GT(qint64{decoded.width()} * decoded.height(), kLargestPicturePixels * 9 / 10);
        // The picture is twice as wide as high; two pixels are allowed for rounding each side.
        EXPECT_NEAR(decoded.width(), 2 * decoded.height(), 2);
    }

    // The cache keeps a decode made for a larger size and decodes again only for a larger one.
    PictureCache cache;
    // The order matters: the 100 × 50 request gets the 300 × 150 image already held, so a caller
    // has to scale what it receives. Only the request for 600 × 300 exceeds it and leads to a new
    // decode.
    EXPECT_EQ(cache.Of(picture, QSize(300, 150)).size(), QSize(300, 150));
    EXPECT_EQ(cache.Of(picture, QSize(100, 50)).size(), QSize(300, 150));
    EXPECT_EQ(cache.Of(picture, QSize(600, 300)).size(), QSize(600, 300));
}

}  // namespace
}  // namespace qb6::render
