/*
 * Turns the three watermark variables into rectangles in device units and finds the picture file
 * that belongs to them. ComputeWatermark splits each value at semicolons, reads the pieces as
 * whole numbers and converts every length by way of twips, horizontal ones with `x_res` and
 * vertical ones with `y_res`. FindWatermarkPicture is a separate step that takes the bare file
 * name and is the only part that touches the disk.
 */
#include "report/watermark.h"

#include <cstdlib>
#include <limits>
#include <system_error>

#include "base/text_token.h"
#include "base/whole_number.h"

namespace qb6::report {

namespace {

// 1 cm = 566.929 twips, kept as an exact fraction to avoid binary rounding at ties.
constexpr std::int64_t kTwipsPerCmThousandths = 566929;
// Divides out both the 100 hundredths in a centimetre and the thousandths of the factor: 100
// hundredths give 56692900 / 100000 = 566.929, rounded to 567.
constexpr std::int64_t kHundredthsScale = 100 * 1000;
constexpr std::int64_t kTwipsPerInch = 1440;

// Lengths beyond this (in hundredths of a centimetre, 10 km) are treated as 0; no page is that
// large, and it keeps every product below well inside 64 bits.
constexpr std::int64_t kLargestLength = 1'000'000'000;

char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ToUpperAscii(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    }
    return true;
}

std::int64_t Piece(std::string_view value, size_t n) {
    return WatermarkNumber(TextToken(value, ';', n));
}

}  // namespace

std::int64_t CentimetreHundredthsToTwips(std::int64_t value) {
    const std::int64_t product = value * kTwipsPerCmThousandths;
    std::int64_t quotient = product / kHundredthsScale;
    std::int64_t remainder = product % kHundredthsScale;
    // C++ division truncates towards zero, so negative values are shifted to a floor quotient with
    // a positive remainder. For -1 the quotient -5 and remainder -66929 become -6 and 33071, and
    // the result is -6.
    if (remainder < 0) {
        remainder += kHundredthsScale;
        quotient -= 1;
    }
    // quotient + remainder/scale, with 0 <= remainder < scale.
    if (2 * remainder > kHundredthsScale ||
        (2 * remainder == kHundredthsScale && (quotient % 2 != 0))) {
        // Rounds up past the half, and on an exact half only from an odd quotient: 50000 gives
        // 283464.5 and stays at 283464.
        quotient += 1;
    }
    return quotient;
}

int CentimetreHundredthsToDevice(std::int64_t value, int units_per_inch) {
    // Must come before the conversion, whose multiplication has no range check of its own.
    if (value > kLargestLength || value < -kLargestLength) return 0;
    const std::int64_t twips = CentimetreHundredthsToTwips(value);
    const std::int64_t product = twips * units_per_inch;
    const std::int64_t magnitude = product < 0 ? -product : product;
    // Adding half a divisor to the magnitude rounds halves away from zero once the sign is
    // restored. At 600 units per inch, 567 twips give (680400 + 1440) / 2880 = 236.
    std::int64_t units = (2 * magnitude + kTwipsPerInch) / (2 * kTwipsPerInch);
    if (product < 0) units = -units;
    if (units > std::numeric_limits<int>::max() || units < std::numeric_limits<int>::min()) {
        return 0;
    }
    return static_cast<int>(units);
}

std::int64_t WatermarkNumber(std::string_view piece) {
    return WholeNumber(piece).value_or(0);
}

WatermarkGeometry ComputeWatermark(const WatermarkVariables& variables, const DeviceRect& page,
                                   int x_res, int y_res) {
    auto x = [&](std::int64_t v) { return CentimetreHundredthsToDevice(v, x_res); };
    auto y = [&](std::int64_t v) { return CentimetreHundredthsToDevice(v, y_res); };

    WatermarkGeometry geometry;
    // One sixtieth of an inch, 10 units at 600 per inch; below 60 per inch the integer division
    // gives 0.
    geometry.pen_width = x_res / 60;

    if (!variables.hg.empty()) {
        const std::string name = TextToken(variables.hg, ';', 1);
        const std::string upper = ToUpperAscii(name);
        std::optional<BackgroundKind> kind;
        // The ending is searched anywhere in the name, in either case, and ".BMP" wins if both
        // occur. A name with neither gets no background, while the frames are still computed.
        if (upper.find(".BMP") != std::string::npos) {
            kind = BackgroundKind::Bitmap;
        } else if (upper.find(".WMF") != std::string::npos) {
            kind = BackgroundKind::Metafile;
        }
        if (kind) {
            const int left = page.left + x(Piece(variables.hg, 2));
            const int top = page.top + y(Piece(variables.hg, 3));
            // Pieces 4 and 5 are width and height. They are rounded on their own and added to the
            // finished edge, so the picture's size does not change with its position.
            const DeviceRect rect{left, top, left + x(Piece(variables.hg, 4)),
                                  top + y(Piece(variables.hg, 5))};
            geometry.background = BackgroundPicture{name, *kind, rect};
        }
    }
    if (!variables.rm.empty()) {
        // One margin serves all four sides, measured inwards from the page edges; a negative one
        // puts the frame outside the page.
        const std::int64_t m = Piece(variables.rm, 1);
        geometry.frames.push_back(
            {page.left + x(m), page.top + y(m), page.right - x(m), page.bottom - y(m)});
    }
    if (!variables.rm4.empty()) {
        geometry.frames.push_back(
            {page.left + x(Piece(variables.rm4, 1)), page.top + y(Piece(variables.rm4, 2)),
             page.right - x(Piece(variables.rm4, 3)), page.bottom - y(Piece(variables.rm4, 4))});
    }
    return geometry;
}

std::optional<std::filesystem::path> FindWatermarkPicture(const std::filesystem::path& work_folder,
                                                          std::string_view file_name) {
    if (file_name.empty() || file_name == "." || file_name == "..") return std::nullopt;
    if (file_name.find_first_of("/\\:") != std::string_view::npos) return std::nullopt;
    if (file_name.find('\0') != std::string_view::npos) return std::nullopt;

    std::error_code error;
    // With the error_code a folder that cannot be opened yields no picture instead of an
    // exception.
    std::filesystem::directory_iterator it(work_folder, error);
    if (error) return std::nullopt;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) return std::nullopt;
        const auto& entry = *it;
        const std::string name = entry.path().filename().string();
        if (!EqualsNoCase(name, file_name)) continue;
        // is_regular_file follows links, hence the separate link test. The search goes on after a
        // mismatch, because a case-sensitive file system can hold another entry whose name differs
        // only in case.
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        return entry.path();
    }
    return std::nullopt;
}

}  // namespace qb6::report
