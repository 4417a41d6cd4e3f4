#pragma once
// Numbered and bulleted lists as word processors define them: a list has up to nine levels,
// each with a number format, a level text in which placeholders stand for the current numbers
// of that level and the levels above it, a start value and a restart rule. The labels of a
// list's items are counted here, one item after the other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qb6::doc {

enum class NumberFormat : uint8_t {
    kDecimal,
    kDecimalZero,  // 01, 02, ... 10
    kUpperRoman,
    kLowerRoman,
    kUpperLetter,  // A ... Z, AA ... ZZ, AAA ...
    kLowerLetter,
    kBullet,  // the level text alone
    kNone,    // no number: the level's own placeholder shows nothing
};

inline constexpr size_t kListLevels = 9;

struct ListLevel {
    NumberFormat format = NumberFormat::kDecimal;
    // The label with the levels' numbers as placeholders: code points 0 to 8 stand for the
    // current number of that level.
    std::u32string text;
    int32_t start_at = 1;
    bool no_restart = false;  // a new item of a higher level does not restart this level
    bool legal = false;       // the numbers of all levels shown in decimal
    char follow = '\t';       // what follows the label: a tab, a blank or nothing ('\0')
};

// A number as `format` writes it; numbers that a format cannot write (roman numbers beyond
// 3999, letters beyond 780 or anything below 1) are written in decimal.
std::string FormatListNumber(int32_t number, NumberFormat format);

// The counting state of one list.
class ListCounter {
  public:
    // The label of the next item at `level` of a list with `levels` (the last level stands for
    // deeper ones), counting it.
    std::u32string Next(const std::vector<ListLevel>& levels, size_t level);

  private:
    std::array<int32_t, kListLevels> numbers_{};
    std::array<bool, kListLevels> counted_{};  // an item of the level has been counted
};

}  // namespace qb6::doc
