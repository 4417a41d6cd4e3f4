/*
 * Counts the items of a list and writes their labels. ListCounter::Next first updates the counters
 * for the item's level, then walks that level's text and replaces each placeholder with a number
 * written by FormatListNumber, which falls back to decimal outside the range of Roman and Letters.
 * The counters live on between calls, so items must be passed in document order.
 */
#include "document/list_numbering.h"

#include <algorithm>
#include <limits>

namespace qb6::doc {
namespace {

// The table in Roman ends at 1000, so 4000 would come out as "mmmm".
constexpr int32_t kLargestRoman = 3999;
// Letters repeat after Z (AA, BB, ...); word processors stop at 30 repetitions.
constexpr int32_t kLargestLetters = 26 * 30;

// Greedy from the largest value down; pairs such as "cm" are entries of their own, so no digit is
// written four times up to 3999. 1994 gives m, cm, xc, iv: "mcmxciv".
std::string Roman(int32_t number, bool upper) {
    static constexpr std::pair<int32_t, const char*> kDigits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string out;
    for (const auto& [value, digits] : kDigits) {
        for (; number >= value; number -= value)
            out += digits;
    }
    if (upper) std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c - 32; });
    return out;
}

// Needs a number of at least 1. Counting from 0 makes 26 the last single letter: 28 gives 27 % 26
// = 1, the letter B, and 27 / 26 + 1 = 2 repetitions, "BB".
std::string Letters(int32_t number, bool upper) {
    const char letter = static_cast<char>((upper ? 'A' : 'a') + (number - 1) % 26);
    return std::string(static_cast<size_t>((number - 1) / 26 + 1), letter);
}

}  // namespace

std::string FormatListNumber(int32_t number, NumberFormat format) {
    if (number >= 1) {
        switch (format) {
            case NumberFormat::kUpperRoman:
            case NumberFormat::kLowerRoman:
                if (number <= kLargestRoman)
                    return Roman(number, format == NumberFormat::kUpperRoman);
                break;
            case NumberFormat::kUpperLetter:
            case NumberFormat::kLowerLetter:
                if (number <= kLargestLetters)
                    return Letters(number, format == NumberFormat::kUpperLetter);
                break;
            case NumberFormat::kDecimalZero:
                if (number < 10) return "0" + std::to_string(number);
                break;
            case NumberFormat::kNone:
                return {};
            default:
                break;
        }
    }
    // Reached by every number below 1 and by those the cases above broke out for, so kNone has to
    // be tested again here.
    return format == NumberFormat::kNone ? std::string() : std::to_string(number);
}

std::u32string ListCounter::Next(const std::vector<ListLevel>& levels, size_t level) {
    if (levels.empty()) return {};
    // Keeps the index valid for both `levels` and the counters; the size - 1 relies on the check
    // for an empty list above. With three levels, level 5 counts as level 2.
    level = std::min({level, levels.size() - 1, kListLevels - 1});
    int32_t& number = numbers_[level];
    // The first item takes the start value itself, later ones add 1. At the largest int32_t the
    // number stays put, as signed overflow would be undefined.
    if (!counted_[level]) {
        number = levels[level].start_at;
    } else if (number < std::numeric_limits<int32_t>::max()) {
        ++number;
    }
    counted_[level] = true;
    // After items 1, 1.1, 1.2 and 2, the next deeper item is 2.1 again, because its level is no
    // longer marked as counted. The old number may remain in numbers_, but it is not read while
    // the mark is off.
    for (size_t deeper = level + 1; deeper < kListLevels; ++deeper) {
        if (deeper >= levels.size() || !levels[deeper].no_restart) counted_[deeper] = false;
    }

    const ListLevel& own = levels[level];
    std::u32string label;
    for (char32_t c : own.text) {
        // Code points 0 to 8 are placeholders; a tab (9) is already literal text.
        if (c >= kListLevels) {
            label += c;
            continue;
        }
        const size_t at = std::min<size_t>(c, levels.size() - 1);
        // A level above that has no item yet shows its start value.
        const int32_t shown = counted_[at] ? numbers_[at] : levels[at].start_at;
        // A legal level turns roman numbers and letters of the levels above into decimal, but a
        // level with kNone still shows nothing.
        const NumberFormat format = own.legal && levels[at].format != NumberFormat::kNone
                                        ? NumberFormat::kDecimal
                                        : levels[at].format;
        for (char digit : FormatListNumber(shown, format))
            label += static_cast<char32_t>(digit);
    }
    return label;
}

}  // namespace qb6::doc
