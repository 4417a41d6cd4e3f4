#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qb6 {

// The usual decimal conversion of a text to a 32-bit integer: leading blanks and one sign, then
// at least one digit and nothing after the digits. Anything else, and values out of range, are
// not numbers.
std::optional<std::int32_t> WholeNumber(std::string_view text);

}  // namespace qb6
