// The shown size of pictures: goal size, the bitmap's own size, cropping, scaling and bounds.

#include <gtest/gtest.h>

#include "render/picture_image.h"

namespace qb6::render {
namespace {

struct SizeCase {
    const char* name;
    doc::Picture picture;
    double width;
    double height;
};

doc::Picture Bitmap(int natural_width, int natural_height, int picw, int pich) {
    doc::Picture picture;
    picture.format = doc::PictureFormat::kJpeg;
    picture.natural_width = natural_width;
    picture.natural_height = natural_height;
    picture.source_width = picw;
    picture.source_height = pich;
    return picture;
}

doc::Picture WithGoal(doc::Picture picture, int width, int height) {
    picture.goal_width = width;
    picture.goal_height = height;
    return picture;
}

doc::Picture Scaled(doc::Picture picture, int x, int y) {
    picture.scale_x = x;
    picture.scale_y = y;
    return picture;
}

doc::Picture Cropped(doc::Picture picture, int left, int top, int right, int bottom) {
    picture.crop_left = left;
    picture.crop_top = top;
    picture.crop_right = right;
    picture.crop_bottom = bottom;
    return picture;
}

TEST(PictureSize, GoalOwnSizeCropAndScale) {
    // A 340 × 156 pixel logo at 96 dpi is 5100 × 2340 twips; \picw in hundredths of a
    // millimetre (8996) must not make it 5.4 inches wide.
    const doc::Picture logo = Bitmap(5100, 2340, 8996, 4128);
    doc::Picture wmf;
    wmf.format = doc::PictureFormat::kWmf;
    wmf.source_width = 2540;  // hundredths of a millimetre: one inch
    wmf.source_height = 1270;
    const SizeCase cases[] = {
        {"own size", logo, 5100, 2340},
        {"goal size", WithGoal(logo, 2880, 1440), 2880, 1440},
        {"goal width only", WithGoal(logo, 2880, 0), 2880, 2340},
        {"scaled", Scaled(WithGoal(logo, 2880, 1440), 50, 25), 1440, 360},
        {"cropped, then scaled",
         Scaled(Cropped(WithGoal(logo, 2880, 1440), 720, 144, 360, 0), 50, 100), 900, 1296},
        {"scale of zero", Scaled(logo, 0, -5), 5100, 2340},
        {"unreadable header: picw as pixels", Bitmap(0, 0, 340, 156), 5100, 2340},
        {"metafile in hundredths of a millimetre", wmf, 1440, 720},
        {"cropped away", Cropped(WithGoal(logo, 1440, 1440), 1000, 0, 1000, 0), 1440, 1440},
        {"no size at all", Bitmap(0, 0, 0, 0), 1440, 1440},
    };
    for (const auto& c : cases) {
        const QSizeF size = PictureSizeTwips(c.picture);
        EXPECT_NEAR(size.width(), c.width, 0.5) << c.name;
        EXPECT_NEAR(size.height(), c.height, 0.5) << c.name;
    }
}

// A crafted scale or goal must not make one picture fill thousands of pages: scale stops at
// 1000 %, a side at 22 inches, and the picture keeps its proportions.
TEST(PictureSize, HugeScaleAndGoalAreBounded) {
    const doc::Picture logo = WithGoal(Bitmap(5100, 2340, 340, 156), 1440, 720);
    const QSizeF scaled = PictureSizeTwips(Scaled(logo, INT32_MAX, INT32_MAX));
    EXPECT_DOUBLE_EQ(scaled.width(), 14400);
    EXPECT_DOUBLE_EQ(scaled.height(), 7200);
    const QSizeF huge = PictureSizeTwips(WithGoal(logo, INT32_MAX, INT32_MAX / 2));
    EXPECT_NEAR(huge.width(), 22 * 1440, 0.5);
    EXPECT_NEAR(huge.height(), 11 * 1440, 1);
}

}  // namespace
}  // namespace qb6::render
