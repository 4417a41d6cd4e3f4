/*
 * Checks which replacement MergeReplacement gives for a merge field name and its current text,
 * where an empty optional means that the text stays as it is. One table of cases drives two tests:
 * the first compares each result directly, the second feeds the result back in and expects it to
 * be stable. Two further tests vary MergeSettings, switching dash filling off or changing the
 * filler unit.
 */
#include "report/merge_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qb6 {
namespace {

// A replacement of nullopt is not the same as an empty string: a rule that blanked the text
// instead of leaving it alone would fail the case.
struct RuleCase {
    const char* name;
    std::string text;
    std::optional<std::string> replacement;
};

// kCases copies these strings while the file's globals are initialised from top to bottom, so they
// must stay above it.
const std::string k3 = "---";
const std::string k6 = "------";
const std::string k12 = "------------";

// Neighbouring cases pin the border of a rule. For FTG, 2147483647 stays while 2147483648, one
// above the largest signed 32-bit value, becomes dashes; blanks before the number are accepted, a
// blank after it is not.
const RuleCase kCases[] = {
    // "Feld", other table parts and names without "@" are never changed.
    {"Feld", "", std::nullopt},
    {"Feld@zeugnis", "", std::nullopt},
    {"Note_Deutsch@Zeugnis", "", std::nullopt},
    {"Note_Deutsch", "", std::nullopt},
    {"Note_Deutsch@schueler", "tg", std::nullopt},
    {"Zeugnis@Note_Deutsch", "", std::nullopt},
    {"Note_Deutsch@zeugnis@alt", "", k3},  // the table part is the second piece only
    // Grade fields: dashes when blank after trimming, codes as words.
    {"Note_Deutsch@zeugnis", "", k3},
    {"Note_Deutsch@zeugnis", "   ", k3},
    {"Note_Deutsch@zeugnis", "\t\r\n", k3},
    {"Note_Deutsch@zeugnis", "2", std::nullopt},
    {"Note_Deutsch@zeugnis", "TG", "teilgenommen"},
    {"Note_Deutsch@zeugnis", "tg", "teilgenommen"},
    {"Note_Deutsch@zeugnis", " tg", std::nullopt},
    {"Note_Deutsch@zeugnis", "tg ", std::nullopt},
    {"Note_Deutsch@zeugnis", "Nt", "nicht teilgenommen"},
    {"Note_Deutsch@zeugnis", "ME", "m. E. tg."},
    {"Note_Deutsch@zeugnis", "ne", "nicht erteilt"},
    {"Note_Deutsch@zeugnis", "sB", "s. Bemerkung"},
    {"Note_Deutsch@zeugnis", "bf", "befreit"},
    {"Note_Deutsch@zeugnis", "teilgenommen", std::nullopt},
    {"note_Deutsch@zeugnis", "", std::nullopt},
    {"Note@zeugnis", "", std::nullopt},
    // Assessment texts: only the truly empty text is filled.
    {"Text_Arbeitsverhalten@zeugnis", "", k12},
    {"Text_Arbeitsverhalten@zeugnis", " ", std::nullopt},
    {"Text_Arbeitsverhalten@zeugnis", "tg", std::nullopt},
    // Subject and course entries.
    {"Fach_Religion@zeugnis", "", k6},
    {"Fach_Religion@zeugnis", "  ", k6},
    {"Fach_Religion@zeugnis", "ev. Religion", std::nullopt},
    {"Kurs_Mathematik@zeugnis", "", k3},
    {"Kurs_Mathematik@zeugnis", " \t", k3},
    {"Kurs_Mathematik@zeugnis", "E", std::nullopt},
    // Counts: a whole number of 0 or more stays, anything else becomes dashes.
    {"FTG@zeugnis", "0", std::nullopt},
    {"FTG@zeugnis", "12", std::nullopt},
    {"FTG@zeugnis", "  7", std::nullopt},
    {"FTG@zeugnis", "+4", std::nullopt},
    {"FTG@zeugnis", "-0", std::nullopt},
    {"FTG@zeugnis", "2147483647", std::nullopt},
    {"FTG@zeugnis", "", k3},
    {"FTG@zeugnis", "-1", k3},
    {"FTG@zeugnis", "3 Tage", k3},
    {"FTG@zeugnis", "3 ", k3},
    {"FTG@zeugnis", "-", k3},
    {"FTG@zeugnis", "2147483648", k3},
    {"FTG@zeugnis", "99999999999999999999", k3},
    {"FTGUE@zeugnis", "tg", k3},
    {"FST@zeugnis", "1", std::nullopt},
    {"FSTUE@zeugnis", "", k3},
    {"VSP@zeugnis", "", std::nullopt},
    {"Versetzungsvermerk", "", std::nullopt},
};

TEST(MergeRules, TableOfFieldsAndTexts) {
    for (const auto& c : kCases) {
        EXPECT_EQ(MergeReplacement(c.name, c.text), c.replacement)
            << c.name << " with \"" << c.text << '"';
    }
}

// A replacement must be a text that the rules leave alone or map to itself. "TG" becomes
// "teilgenommen", which is no code any more; "-1" in FTG becomes "---", which is no number and
// gives "---" again.
TEST(MergeRules, MergingTwiceChangesNothingMore) {
    for (const auto& c : kCases) {
        const std::string once = MergeReplacement(c.name, c.text).value_or(c.text);
        EXPECT_EQ(MergeReplacement(c.name, once).value_or(once), once) << c.name;
    }
}

// The setting covers blank grades, empty assessment texts and invalid counts alike, but not the
// code words.
TEST(MergeRules, DashFillingOffStillWritesCodesOut) {
    MergeSettings off;
    off.dash_filling = false;
    EXPECT_EQ(MergeReplacement("Note_Deutsch@zeugnis", "", off), std::nullopt);
    EXPECT_EQ(MergeReplacement("Text_Deutsch@zeugnis", "", off), std::nullopt);
    EXPECT_EQ(MergeReplacement("FTG@zeugnis", "x", off), std::nullopt);
    EXPECT_EQ(MergeReplacement("Note_Deutsch@zeugnis", "bf", off), "befreit");
}

// The lengths count units, not characters: six units of "*." make 12 characters for a Fach_ field,
// three make 6 for a Kurs_ field.
TEST(MergeRules, FillerRepeatsTheUnit) {
    MergeSettings stars;
    stars.filler_unit = "*.";
    EXPECT_EQ(MergeReplacement("Fach_Sport@zeugnis", "", stars), "*.*.*.*.*.*.");
    EXPECT_EQ(MergeReplacement("Kurs_Sport@zeugnis", "", stars), "*.*.*.");
}

}  // namespace
}  // namespace qb6
