/*
 * Pins down how single report fields are judged and how grades are read as numbers, with two
 * tables of cases run through CheckMergeField and ReadGrade. The first function takes a field name
 * and its text and gives at most one finding; the second gives a value with its scale, or nothing.
 * Both tables put the upper limit for points at 15.
 */
#include "check/field_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qb6::check {
namespace {

struct FieldCase {
    const char* name;
    const char* text;
    std::optional<FindingKind> kind;  // none: the field is fine
    const char* message = "";         // the whole text, where it matters
};

// Short names for the three kinds the table expects. E also decides the severity in the test
// below: an empty field is a warning, the other two are errors.
constexpr auto E = FindingKind::kEmptyField;
constexpr auto A = FindingKind::kBadAbsence;
constexpr auto G = FindingKind::kUnknownGrade;

// Blanks count differently by field: " 4 " is a good grade but " tg" is no code, and a single
// blank is empty for Fach_ but not for Text_. The dashes in the message depend on the field as
// well: 3 for Note_ and the absences, 6 for Fach_, 12 for Text_. The table name after @ is matched
// with its case, so "@Zeugnis" goes unjudged even when the text is empty.
const FieldCase kCases[] = {
    // Grades: the known forms, participation codes as the print writes them out.
    {"Note_Deutsch@zeugnis", "2", std::nullopt},
    {"Note_Deutsch@zeugnis", "3-", std::nullopt},
    {"Note_Deutsch@zeugnis", "1+", std::nullopt},
    {"Note_Deutsch@zeugnis", "0", std::nullopt},
    {"Note_Deutsch@zeugnis", "07", std::nullopt},
    {"Note_Deutsch@zeugnis", "15", std::nullopt},
    {"Note_Deutsch@zeugnis", " 4 ", std::nullopt},
    {"Note_Deutsch@zeugnis", "sehr gut", std::nullopt},
    {"Note_Deutsch@zeugnis", "Ungenügend", std::nullopt},
    {"Note_Deutsch@zeugnis", "TG", std::nullopt},
    {"Note_Deutsch@zeugnis", "bf", std::nullopt},
    {"Note_Deutsch@zeugnis", "nicht erteilt", std::nullopt},
    {"Note_Deutsch@zeugnis", "16", G},
    {"Note_Deutsch@zeugnis", "16", G,
     "Note „Deutsch“ ist weder eine Note noch ein Teilnahmevermerk: „16“."},
    {"Note_Deutsch@zeugnis", "2++", G},
    {"Note_Deutsch@zeugnis", "gut bis befriedigend", G},
    {"Note_Deutsch@zeugnis", "xy", G},
    // A code with a blank is not written out: it would print as it stands.
    {"Note_Sport@zeugnis", " tg", G,
     "Note „Sport“ ist weder eine Note noch ein Teilnahmevermerk: „ tg“. Ein "
     "Teilnahmevermerk wird nur ohne Leerzeichen davor oder danach ausgeschrieben."},
    // Empty fields that print as dashes.
    {"Note_Deutsch@zeugnis", "", E, "Note „Deutsch“ ist leer und wird als „---“ gedruckt."},
    {"Note_Deutsch@zeugnis", "  ", E},
    {"Fach_Wahlpflicht@zeugnis", " ", E,
     "Fach „Wahlpflicht“ ist leer und wird als „------“ gedruckt."},
    {"Fach_Wahlpflicht@zeugnis", "Französisch", std::nullopt},
    {"Kurs_Mathematik@zeugnis", "", E},
    {"Kurs_Mathematik@zeugnis", "E", std::nullopt},
    {"Text_Bemerkungen@zeugnis", "", E,
     "Text „Bemerkungen“ ist leer und wird als „------------“ gedruckt."},
    {"Text_Bemerkungen@zeugnis", " ", std::nullopt},  // printed as it stands, no dashes
    // Absences: whole numbers of 0 or more.
    {"FTG@zeugnis", "0", std::nullopt},
    {"FSTUE@zeugnis", " 12", std::nullopt},
    {"FTG@zeugnis", "", E, "Fehlzeit „FTG“ ist leer und wird als „---“ gedruckt."},
    {"FTG@zeugnis", "-1", A,
     "Fehlzeit „FTG“ ist keine ganze Zahl ab 0 („-1“) und wird als „---“ gedruckt."},
    {"FSTUE@zeugnis", "drei", A},
    {"FST@zeugnis", "3 Std.", A},
    // Fields the check does not judge: other tables, no table, other kinds, "Feld".
    {"Note_Deutsch@Zeugnis", "", std::nullopt},
    {"Note_Deutsch@schueler", "7", std::nullopt},
    {"Note_Deutsch", "", std::nullopt},
    {"Feld", "", std::nullopt},
    {"VSP@zeugnis", "x", std::nullopt},
    {"Klasse@zeugnis", "", std::nullopt},
};

TEST(FieldCheck, JudgesEachFieldByWhatItPrints) {
    for (const FieldCase& c : kCases) {
        const std::optional<FieldFinding> found = CheckMergeField(c.name, c.text);
        SCOPED_TRACE(std::string(c.name) + " = \"" + c.text + "\"");
        // Fatal, so from here on found and c.kind are both set or both empty; a surprise finding
        // prints its text.
        ASSERT_EQ(found.has_value(), c.kind.has_value()) << (found ? found->text : "");
        if (!found) continue;
        EXPECT_EQ(found->kind, *c.kind);
        EXPECT_EQ(found->severity, *c.kind == E ? Severity::kWarning : Severity::kError);
        // An empty message in the table means the wording is not compared.
        if (*c.message) {
            EXPECT_EQ(found->text, c.message);
        }
    }
}

// The number a grade stands for: what the overview's averages and insufficient counts use.
TEST(FieldCheck, ReadsTheNumberOfAGrade) {
    using Scale = GradeValue::Scale;
    struct Case {
        const char* text;
        std::optional<Scale> scale;  // none: no grade
        double value = 0;
        bool insufficient = false;
    };
    // A sign shifts a grade by 0.3: 2+ is 1.7, 2- is 2.3. 5+ at 4.7 is still insufficient, 4- at
    // 4.3 is not; on the points scale the line lies between 4 and 5. A leading zero or a number
    // above 6 means points. A bare 3 or 6 fits both scales, and insufficient() then judges it as a
    // grade: 3 passes, 6 does not.
    const Case cases[] = {
        {"2+", Scale::kGrade, 1.7},
        {"2-", Scale::kGrade, 2.3},
        {"1+", Scale::kGrade, 0.7},
        {"5+", Scale::kGrade, 4.7, true},
        {"4-", Scale::kGrade, 4.3},
        {" gut ", Scale::kGrade, 2},
        {"Ungenügend", Scale::kGrade, 6, true},
        {"3", Scale::kEither, 3},
        {"6", Scale::kEither, 6, true},
        {"0", Scale::kPoints, 0, true},
        {"04", Scale::kPoints, 4, true},
        {"05", Scale::kPoints, 5},
        {"7", Scale::kPoints, 7},
        {"15", Scale::kPoints, 15},
        {"16", std::nullopt},
        {"7+", std::nullopt},
        {"teilgenommen", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<GradeValue> grade = ReadGrade(c.text);
        ASSERT_EQ(grade.has_value(), c.scale.has_value());
        if (!grade) continue;
        EXPECT_EQ(grade->scale, *c.scale);
        // Values such as 1.7 have no exact double, hence the tolerance.
        EXPECT_NEAR(grade->value, c.value, 1e-9);
        EXPECT_EQ(grade->insufficient(), c.insufficient);
    }
}

}  // namespace
}  // namespace qb6::check
