/*
 * Checks how a date maps to a school year and half year, and how Clear resets a report or pupil
 * record to defaults that partly depend on the date passed in. Dates are day numbers whose
 * fraction is the time of day.
 */
#include <gtest/gtest.h>

#include "base/datetime.h"
#include "report/records.h"

namespace qb6 {
namespace {

// The second argument 0 means midnight, so results have no fraction and can be compared exactly.
double EncodeDate(int year, int month, int day) {
    return DateTimeFromParts(DayNumberFromCivil(year, month, day), 0);
}

// The borders are 1 August and 1 February. January still belongs to the first half of the school
// year begun the August before: 31 January 2025 gives 2024/2025 and 1, the next day gives 2.
TEST(SchoolYear, FollowsTheMonthOfTheDate) {
    struct Case {
        int year, month, day;
        const char* school_year;
        int half_year;
    };
    for (const Case& c : {
             Case{2024, 9, 2, "2024/2025", 1},
             Case{2025, 3, 15, "2024/2025", 2},
             Case{2025, 1, 31, "2024/2025", 1},
             Case{2025, 2, 1, "2024/2025", 2},
             Case{2025, 7, 31, "2024/2025", 2},
             Case{2025, 8, 1, "2025/2026", 1},
             Case{2025, 12, 31, "2025/2026", 1},
         }) {
        double date = EncodeDate(c.year, c.month, c.day);
        EXPECT_EQ(SchoolYearOf(date), c.school_year) << c.year << '-' << c.month;
        EXPECT_EQ(HalfYearOf(date), c.half_year) << c.year << '-' << c.month;
    }
    // Values that are no usable date give an empty text or 0 instead of a computed year.
    EXPECT_EQ(SchoolYearOf(0.5), "");
    EXPECT_EQ(HalfYearOf(-3), 0);
}

TEST(Records, ClearEmptiesEveryFieldAndSetsTheDefaults) {
    // The added 0.4 is a time of day. Zugangdatum is expected at midnight below, so Clear has to
    // drop the fraction.
    const double today = EncodeDate(2025, 3, 15) + 0.4;
    ReportRecord z;
    z.ID = 4;
    z.Klasse = "5a";
    z.Bundesland = "NW";
    z.Stufe = 5;
    z.Ausstellungsdatum = 45000;
    z.Clear(today);
    // The cleared ID differs by record type: -1 for a report, 0 for a pupil.
    EXPECT_EQ(z.ID, -1);
    EXPECT_EQ(z.Schuljahr, "2024/2025");
    EXPECT_EQ(z.Halbjahr, 2);
    EXPECT_EQ(z.Klasse, "");
    EXPECT_EQ(z.Bundesland, "");
    EXPECT_EQ(z.Stufe, 0);
    EXPECT_EQ(z.Ausstellungsdatum, 0);

    PupilRecord s;
    s.ID = 9;
    s.Name = "Meier";
    s.Geschlecht = "w";
    s.EB1Name = "Meier";
    s.EB2Vorname = "Jan";
    s.Einschuldatum = 40000;
    s.Zugangschule = "GS Nord";
    s.Abgangdatum = 41000;
    s.Abgangschule = "X";
    s.Versetzungsvermerk = "versetzt";
    s.Clear(today);
    PupilRecord expected;
    expected.Zugangdatum = EncodeDate(2025, 3, 15);
    EXPECT_EQ(s.ID, 0);
    EXPECT_EQ(s.Geschlecht, "M");
    EXPECT_EQ(s.Zugangdatum, expected.Zugangdatum);
    for (auto [field, value] : {std::pair{"Name", &s.Name},
                                {"EB1Name", &s.EB1Name},
                                {"EB2Vorname", &s.EB2Vorname},
                                {"Zugangschule", &s.Zugangschule},
                                {"Abgangschule", &s.Abgangschule},
                                {"Versetzungsvermerk", &s.Versetzungsvermerk}})
        EXPECT_EQ(*value, "") << field;
    EXPECT_EQ(s.Einschuldatum, 0);
    EXPECT_EQ(s.Abgangdatum, 0);
}

}  // namespace
}  // namespace qb6
