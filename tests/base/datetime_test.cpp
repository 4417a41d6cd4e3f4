/*
 * Checks the conversions between day numbers, calendar dates, floating-point date-times and German
 * text. Day number 1 is 1 January of year 1, and the date-time value counts days from 30 December
 * 1899, with the time of day as a fraction.
 */
#include "base/datetime.h"

#include <gtest/gtest.h>

#include <optional>

namespace qb6 {
namespace {

TEST(DateTime, DayNumbersAndCivilDates) {
    struct Case {
        int64_t day_number;
        CivilDate date;
        double date_time;
    };
    // The two scales differ by 693594: day 733408 gives 733408 - 693594 = 39814.
    const Case cases[] = {
        {1, {1, 1, 1}, -693593.0},
        {693594, {1899, 12, 30}, 0.0},
        {733408, {2009, 1, 1}, 39814.0},
        {730179, {2000, 2, 29}, 36585.0},
        {kLastDayNumber, {9999, 12, 31}, 2958465.0},
    };
    for (const Case& c : cases) {
        const CivilDate date = CivilFromDayNumber(c.day_number);
        EXPECT_EQ(date.year, c.date.year) << c.day_number;
        EXPECT_EQ(date.month, c.date.month) << c.day_number;
        EXPECT_EQ(date.day, c.date.day) << c.day_number;
        EXPECT_EQ(DayNumberFromCivil(c.date.year, c.date.month, c.date.day), c.day_number);
        EXPECT_DOUBLE_EQ(DateTimeFromParts(c.day_number, 0), c.date_time);
    }
    // Years divisible by 100 are leap years only if 400 divides them too.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
}

TEST(DateTime, GermanTextForms) {
    struct Case {
        double date_time;
        const char* date;
        const char* time;
        const char* date_time_text;
    };
    // A time of midnight is left out of the combined form, though FormatGermanTime still prints
    // it. 0.5208333 is 12.5 / 24, so 12:30.
    const Case cases[] = {
        {39814.0, "01.01.2009", "00:00:00", "01.01.2009"},
        {39814.5, "01.01.2009", "12:00:00", "01.01.2009 12:00:00"},
        {0.5208333333333334, "30.12.1899", "12:30:00", "30.12.1899 12:30:00"},
        {-1.5, "29.12.1899", "12:00:00", "29.12.1899 12:00:00"},
        {-693593.0, "01.01.0001", "00:00:00", "01.01.0001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatGermanDate(c.date_time), c.date) << c.date_time;
        EXPECT_EQ(FormatGermanTime(c.date_time), c.time) << c.date_time;
        EXPECT_EQ(FormatGermanDateTime(c.date_time), c.date_time_text) << c.date_time;
    }
    // The time of day goes backwards before 30 December 1899: -1.5 is 29.12. 12:00.
    EXPECT_DOUBLE_EQ(DateTimeFromParts(693593, 43200000), -1.5);
}

TEST(DateTime, ParsesGermanInput) {
    // The year 09 is read as 2009, and a time alone falls on day 0. Impossible dates, incomplete
    // ones and 24:00 give no value.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.1.2009", 39814.0},       {" 01.01.09 ", 39814.0},
        {"1.1.2009 12:00", 39814.5}, {"12:30:00", 0.5208333333333334},
        {"31.2.2009", std::nullopt}, {"1.1.", std::nullopt},
        {"24:00", std::nullopt},     {"2009-01-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = ParseGermanDateTime(text);
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
        // The ASSERT above has shown that parsed holds a value whenever expected does.
        if (expected) {
            EXPECT_DOUBLE_EQ(*parsed, *expected) << text;
        }
    }
}

}  // namespace
}  // namespace qb6
