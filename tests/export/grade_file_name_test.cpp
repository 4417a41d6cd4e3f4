/*
 * Checks the file name proposed for an export, built from three fields of a report record.
 */
#include <gtest/gtest.h>

#include "export/grade_file.h"

namespace qb6 {
namespace {

TEST(PresetGradeFileName, FollowsSchoolYearHalfYearAndClass) {
    struct Case {
        const char* school_year;
        int half_year;
        const char* klasse;
        const char* name;
    };
    // A slash becomes a hyphen in the school year but an underscore in the class. Empty fields
    // keep their separators, and the single byte FC comes out as ü.
    for (const Case& c : {
             Case{"2009/2010", 1, "5a", "Zeugnisdaten 2009-2010-1_5a"},
             Case{"2009/2010", 1, "5/1", "Zeugnisdaten 2009-2010-1_5_1"},
             Case{"2024/2025", 2, "a\\b:c<d>e", "Zeugnisdaten 2024-2025-2_a_b_c_d_e"},
             Case{"", 0, "", "Zeugnisdaten -0_"},
             Case{"2024/2025", 2, "Gr\xFCn", "Zeugnisdaten 2024-2025-2_Grün"},
         }) {
        ReportRecord z;
        z.Schuljahr = c.school_year;
        z.Halbjahr = c.half_year;
        z.Klasse = c.klasse;
        EXPECT_EQ(PresetGradeFileName(z), c.name);
    }
}

}  // namespace
}  // namespace qb6
