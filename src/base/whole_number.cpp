/*
 * Parses a text in one pass from left to right: blanks, a sign, then digits gathered as a 64-bit
 * magnitude, to which the sign is applied last.
 */
#include "base/whole_number.h"

#include <limits>

namespace qb6 {

std::optional<std::int32_t> WholeNumber(std::string_view text) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return std::nullopt;
        // Tested after each digit, so the sum stays near 2^31 and cannot overflow: "-2147483648"
        // passes, "+2147483648" fails below.
        value = value * 10 + (c - '0');
        // The magnitude of the smallest value is one more than the largest.
        if (value > kLargest + 1) return std::nullopt;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    if (value > kLargest) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace qb6
