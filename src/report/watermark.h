#pragma once
// Geometry of the watermark that a report document asks for through its variables "HG"
// (background picture), "RM" (a frame with one margin) and "RM4" (a frame with four margins).
// Lengths in the variables are whole hundredths of a centimetre; they are turned into twips
// (half to even) and then into device units of the painted page (half away from zero), each
// length on its own. Pure arithmetic: painting and picture loading live in the renderer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb6::report {

// A rectangle in device units, edges as left, top, right, bottom.
struct DeviceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const DeviceRect&) const = default;
};

// The three document variables that describe the watermark (empty when absent).
struct WatermarkVariables {
    std::string hg;
    std::string rm;
    std::string rm4;
};

enum class BackgroundKind { Bitmap, Metafile };

struct BackgroundPicture {
    std::string file_name;  // piece 1 of "HG", as written
    BackgroundKind kind = BackgroundKind::Bitmap;
    DeviceRect rect;  // the picture is stretched into it
};

struct WatermarkGeometry {
    std::optional<BackgroundPicture> background;  // absent: nothing to paint
    std::vector<DeviceRect> frames;               // "RM" first, then "RM4"
    int pen_width = 0;                            // of the frame outlines, solid black
};

// Hundredths of a centimetre → twips, rounded to the nearest whole number, ties to even.
std::int64_t CentimetreHundredthsToTwips(std::int64_t value);

// Hundredths of a centimetre → device units at `units_per_inch`: via twips, then rounded to the
// nearest whole number with ties away from zero.
int CentimetreHundredthsToDevice(std::int64_t value, int units_per_inch);

// A piece of a variable value read as a whole number; anything that is not one counts as 0.
std::int64_t WatermarkNumber(std::string_view piece);

// What to paint on a page with rectangle `page` at the given resolutions.
WatermarkGeometry ComputeWatermark(const WatermarkVariables& variables, const DeviceRect& page,
                                   int x_res, int y_res);

// The picture file named by `file_name` in `work_folder`, its name matched without regard to
// case. Only a plain file name is looked up: a name with a folder part, a drive, "." or ".."
// yields nothing, as does a name that matches no regular file.
std::optional<std::filesystem::path> FindWatermarkPicture(const std::filesystem::path& work_folder,
                                                          std::string_view file_name);

}  // namespace qb6::report
