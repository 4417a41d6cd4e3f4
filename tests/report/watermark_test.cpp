/*
 * Checks the path from watermark settings to drawing data: lengths in hundredths of a centimetre
 * become twips and then device units, setting texts become numbers, and ComputeWatermark turns
 * both into frames, a pen width and an optional background picture placed on the page. A fixture
 * with real files then checks how a picture name is looked up in a folder.
 */
#include "report/watermark.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch.h"

namespace qb6::report {
namespace {

// Rounding happens twice, first to whole twips and then to device units, so results can differ
// from a direct conversion.
TEST(WatermarkConversion, CentimetreHundredthsToDeviceUnits) {
    struct Case {
        std::int64_t value;
        int dpi;
        int expected;
    };
    const Case cases[] = {
        {100, 96, 38},                      // 1 cm = 567 twips = 37.8 units
        {100, 600, 236},                    // 567 × 600 / 1440 = 236.25
        {100, 1440, 567},                   // twips themselves
        {0, 600, 0},      {-100, 96, -38},  // negative lengths round symmetrically
        {5, 96, 2},                         // 0.05 cm = 28.35 → 28 twips = 1.87 units
        {250, 300, 295},                    // 1417.32 → 1417 twips = 295.2 units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CentimetreHundredthsToDevice(c.value, c.dpi), c.expected)
            << c.value << " at " << c.dpi;
    }
}

TEST(WatermarkConversion, TiesRoundAsSpecifiedAtEachStep) {
    // 50000 hundredths = 283464.5 twips exactly: the tie goes to the even 283464.
    EXPECT_EQ(CentimetreHundredthsToTwips(50000), 283464);
    EXPECT_EQ(CentimetreHundredthsToTwips(150000), 850394);  // 850393.5 → even
    // 3 twips at 720 dpi is exactly 1.5 units: the tie goes away from zero.
    EXPECT_EQ(CentimetreHundredthsToTwips(1), 6);        // 5.669 → 6
    EXPECT_EQ(CentimetreHundredthsToDevice(1, 360), 2);  // 6 × 360 / 1440 = 1.5 → 2
    EXPECT_EQ(CentimetreHundredthsToDevice(-1, 360), -2);
}

// The whole text must be a number: "12cm" gives 0, not 12. 99999999999 would fit the 64-bit result
// but gives 0 too, so the accepted range is narrower than the return type.
TEST(WatermarkNumber, ReadsWholeNumbersAndTreatsTheRestAsZero) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"100", 100}, {" 42", 42}, {"-7", -7}, {"+3", 3}, {"", 0},
        {"1,5", 0},   {"12cm", 0}, {"abc", 0}, {"-", 0},  {"99999999999", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(WatermarkNumber(text), expected) << text;
}

TEST(ComputeWatermark, OneMarginFrameOnScreenAndOnPaper) {
    const DeviceRect screen_page{10, 20, 804, 1143};
    auto screen = ComputeWatermark({"", "100", ""}, screen_page, 96, 96);
    ASSERT_EQ(screen.frames.size(), 1u);
    // The margin of 38 units is measured inwards from each edge of the page, whose origin is not
    // 0: 10 + 38 = 48 on the left, 804 - 38 = 766 on the right.
    EXPECT_EQ(screen.frames[0], (DeviceRect{48, 58, 766, 1105}));
    EXPECT_EQ(screen.pen_width, 1);
    EXPECT_FALSE(screen.background);

    const DeviceRect printer_page{0, 0, 4961, 7016};
    auto paper = ComputeWatermark({"", "100", ""}, printer_page, 600, 600);
    ASSERT_EQ(paper.frames.size(), 1u);
    EXPECT_EQ(paper.frames[0], (DeviceRect{236, 236, 4961 - 236, 7016 - 236}));
    EXPECT_EQ(paper.pen_width, 10);
}

TEST(ComputeWatermark, FourMarginsEachConvertedOnItsOwn) {
    const DeviceRect page{0, 0, 794, 1123};
    auto edges = ComputeWatermark({"", "", "0;0;0;0"}, page, 96, 96);
    ASSERT_EQ(edges.frames.size(), 1u);
    EXPECT_EQ(edges.frames[0], page);

    // Different horizontal and vertical resolutions; a missing piece counts as 0.
    auto mixed = ComputeWatermark({"", "", "100;200;x"}, page, 300, 600);
    ASSERT_EQ(mixed.frames.size(), 1u);
    // The pieces are left, top, right and bottom. Left: 567 twips × 300 / 1440 = 118.1, so 118.
    // Top: 1134 × 600 / 1440 = 472.5, so 473. The unreadable "x" and the absent fourth piece leave
    // right and bottom at the page edge.
    EXPECT_EQ(mixed.frames[0], (DeviceRect{118, 473, 794, 1123}));
}

TEST(ComputeWatermark, BothFramesAndNothingWhenAllEmpty) {
    const DeviceRect page{0, 0, 794, 1123};
    auto both = ComputeWatermark({"", "50", "0;0;0;0"}, page, 96, 96);
    // The frame of the single margin comes first, that of the four margins second. A margin of 50
    // is 283 twips, or 18.87 units, so 19.
    ASSERT_EQ(both.frames.size(), 2u);
    EXPECT_EQ(both.frames[0], (DeviceRect{19, 19, 775, 1104}));
    EXPECT_EQ(both.frames[1], page);

    auto none = ComputeWatermark({}, page, 96, 96);
    EXPECT_TRUE(none.frames.empty());
    EXPECT_FALSE(none.background);
}

TEST(ComputeWatermark, BackgroundPictureKindAndPlace) {
    const DeviceRect page{100, 50, 894, 1173};
    // The setting holds file name, x, y, width and height. The place counts from the page's
    // corner, so 38 and 76 become 138 and 126.
    auto lower = ComputeWatermark({"logo.bmp;100;200;300;50", "", ""}, page, 96, 96);
    ASSERT_TRUE(lower.background);
    EXPECT_EQ(lower.background->file_name, "logo.bmp");
    EXPECT_EQ(lower.background->kind, BackgroundKind::Bitmap);
    // x = 38, y = 76, w = 113 (1701 twips), h = 19 (283 twips = 18.87 units)
    EXPECT_EQ(lower.background->rect, (DeviceRect{138, 126, 138 + 113, 126 + 19}));

    // The extension decides the kind whatever its case; one that is not supported, as with the png
    // below, gives no background at all.
    auto wmf = ComputeWatermark({"Siegel.WMF;0;0;100;100", "", ""}, page, 96, 96);
    ASSERT_TRUE(wmf.background);
    EXPECT_EQ(wmf.background->kind, BackgroundKind::Metafile);

    EXPECT_FALSE(ComputeWatermark({"bild.png;0;0;100;100", "", ""}, page, 96, 96).background);
}

// The scratch object must be declared before the folder, whose initialiser uses it. The files in
// the subfolder and outside the folder really exist, so a failed lookup shows that the name was
// refused, not that the file was absent.
class WatermarkPictureLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.Write("bilder/Logo.BMP", "x");
        scratch_.Write("bilder/sub/inner.bmp", "x");
        scratch_.Write("outside.bmp", "x");
    }
    qb6::testing::Scratch scratch_;
    std::filesystem::path folder_ = scratch_.Path("bilder");
};

TEST_F(WatermarkPictureLookup, MatchesPlainNamesWithoutRegardToCase) {
    auto found = FindWatermarkPicture(folder_, "logo.bmp");
    ASSERT_TRUE(found);
    // The result carries the name as stored on disk, not as asked for, so it also opens where file
    // names are case-sensitive.
    EXPECT_EQ(found->filename(), "Logo.BMP");
    EXPECT_FALSE(FindWatermarkPicture(folder_, "missing.bmp"));
}

TEST_F(WatermarkPictureLookup, IgnoresNamesWithAPathPart) {
    // Backslashes and a drive prefix count as path parts on every platform. "sub" has no path part
    // but names a folder, which is no picture either.
    for (const char* name : {"sub/inner.bmp", "sub\\inner.bmp", "../outside.bmp", "..\\outside.bmp",
                             "C:logo.bmp", "..", ".", "", "sub"}) {
        EXPECT_FALSE(FindWatermarkPicture(folder_, name)) << name;
    }
}

}  // namespace
}  // namespace qb6::report
