/*
 * Checks that text is read as a signed 32-bit number, or gives no value when it is anything else.
 */
#include "base/whole_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace qb6 {
namespace {

TEST(WholeNumber, ReadsThe32BitRangeAndNothingElse) {
    // Leading spaces are accepted, a leading tab or trailing space is not. The minimum is written
    // as -2147483647 - 1 because 2147483648 does not fit in a 32-bit int.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"  -12", -12},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" ", std::nullopt},
        {"\t5", std::nullopt},
        {"5 ", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(WholeNumber(text), expected) << '"' << text << '"';
}

}  // namespace
}  // namespace qb6
