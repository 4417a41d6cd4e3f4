/*
 * Checks the table a whole report file is summed up into: printed cells, averages, counts and the
 * findings attached to them. The fixture writes a generated sample class to a scratch folder,
 * reads it back through a report session and hands the tests a finished ClassOverview. The tests
 * compare it with numbers worked out by hand, make sure findings are neither lost nor doubled when
 * spread over cells, rows and file, and cover a file that cannot be opened. Subject columns and
 * row cells run in parallel, so one index means the same subject in both.
 */
#include "check/class_overview.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"

namespace qb6::check {
namespace {

// One-letter names keep the kinds readable beside the printed texts. M and E are easy to mix up:
// in the table below an M cell prints nothing, an E cell prints "---".
constexpr auto M = EntryKind::kMissing;
constexpr auto E = EntryKind::kEmpty;
constexpr auto G = EntryKind::kGrade;
constexpr auto P = EntryKind::kPoints;
constexpr auto C = EntryKind::kCode;
constexpr auto O = EntryKind::kOther;

// An average is absent, not 0, when there was nothing to average, so presence is compared before
// the value. The ASSERT leaves just this helper, which keeps the dereference below valid while the
// calling test goes on.
void ExpectFigure(std::optional<double> actual, std::optional<double> expected) {
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-9);
    }
}

class ClassOverviewTest : public ::testing::Test {
  protected:
    ClassOverview Overview(const std::string& path) {
        ReportSessionOptions options;
        options.work_folder = scratch_.Path("work");
        options.document_use = DocumentUse::kMergeFields;
        ReportSession session(options);
        return OverviewOfReportFile(session, path);
    }

    std::string ConferenceFile() {
        const std::string path = scratch_.Path("konferenz.qb6");
        samplegen::WriteReportFile(path, samplegen::TablesOf(samplegen::ConferenceClass()));
        return path;
    }

    testing::Scratch scratch_;
};

// The conference class, figure by figure, against the table worked out by hand.
TEST_F(ClassOverviewTest, FiguresAgreeWithTheHandComputedTable) {
    const ClassOverview overview = Overview(ConferenceFile());
    EXPECT_EQ(overview.klasse, "7b");
    EXPECT_EQ(overview.school_year, "2024/2025");
    EXPECT_EQ(overview.half_year, 2);
    ASSERT_TRUE(overview.file_findings.empty());

    std::vector<std::string> keys;
    for (const SubjectColumn& column : overview.subjects)
        keys.push_back(column.key);
    // The order matters as much as the names: the indices 0 to 5 used below for columns and cells
    // rest on it.
    EXPECT_EQ(keys, (std::vector<std::string>{"Deutsch", "Englisch", "Mathematik", "Sport",
                                              "Religion", "Wahlpflicht"}));
    EXPECT_TRUE(overview.subjects[2].has_course);
    EXPECT_FALSE(overview.subjects[0].has_course);
    EXPECT_TRUE(overview.subjects[5].has_subject);

    struct Row {
        const char* name;
        std::array<const char*, 6> printed;
        std::array<EntryKind, 6> kinds;
        std::optional<double> grade_average;
        std::optional<double> points_average;
        int insufficient;
        std::array<const char*, 4> absences;
    };
    // Row 1: 2+ is 1.7 and 5- is 5.3, so 1.7 + 3 + 2 + 1 + 5.3 = 13 over five grades gives 2.6;
    // the code "teilgenommen" stays out. Row 2: 11 + 8 + 4 + 3 = 26 over four gives 6.5, and both
    // 4 and 3 points are insufficient. Row 5 leaves "gut+" out: 5 + 3 + 2 + 4 = 14 over four gives
    // 3.5.
    const Row rows[] = {
        {"Albrecht",
         {"2+", "3", "gut", "1", "teilgenommen", "5-"},
         {G, G, G, G, C, G},
         2.6,
         std::nullopt,
         1,
         {"3", "1", "4", "0"}},
        // Points: "3" is points too on a report given in points.
        {"Bauer",
         {"11", "08", "04", "3", "nicht teilgenommen", ""},
         {P, P, P, P, C, M},
         std::nullopt,
         6.5,
         2,
         {"---", "0", "---", "0"}},
        {"Becker",
         {"---", "6", "4-", "befreit", "", "3+"},
         {E, G, G, C, M, G},
         13.0 / 3,
         std::nullopt,
         1,
         {"0", "0", "2", "2"}},
        {"Albrecht",
         {"1", "1-", "sehr gut", "2", "2", "2"},
         {G, G, G, G, G, G},
         1.55,
         std::nullopt,
         0,
         {"1", "0", "0", "0"}},
        {"Çelik",
         {"5", "gut+", "3", "2", "nicht erteilt", "4"},
         {G, O, G, G, C, G},
         3.5,
         std::nullopt,
         1,
         {"7", "2", "12", "3"}},
    };
    ASSERT_EQ(overview.rows.size(), std::size(rows));
    for (size_t r = 0; r < std::size(rows); ++r) {
        SCOPED_TRACE("Zeugnis " + std::to_string(r + 1));
        const OverviewRow& row = overview.rows[r];
        EXPECT_EQ(row.position, static_cast<int>(r) + 1);
        EXPECT_EQ(row.name, rows[r].name);
        for (size_t c = 0; c < 6; ++c) {
            EXPECT_EQ(row.cells[c].printed, rows[r].printed[c]) << overview.subjects[c].key;
            EXPECT_EQ(row.cells[c].kind, rows[r].kinds[c]) << overview.subjects[c].key;
        }
        ExpectFigure(row.figures.grade_average, rows[r].grade_average);
        ExpectFigure(row.figures.points_average, rows[r].points_average);
        EXPECT_EQ(row.figures.insufficient, rows[r].insufficient);
        for (size_t a = 0; a < 4; ++a)
            EXPECT_EQ(row.absences[a].printed, rows[r].absences[a]) << kAbsenceFields[a];
    }
    EXPECT_EQ(overview.rows[0].cells[2].course, "E");
    EXPECT_EQ(overview.rows[2].cells[2].course, "---");
    EXPECT_EQ(overview.rows[2].cells[5].subject, "Technik");
    EXPECT_EQ(overview.rows[1].cells[5].subject, "");
    // An absence that prints as "---" has no count, which is not the same as a count of 0.
    EXPECT_EQ(overview.rows[1].absences[0].count, std::nullopt);
    EXPECT_EQ(overview.rows[4].absences[2].count, 12);

    struct Subject {
        std::optional<double> grade_average;
        // Index 0 holds grade 1, index 5 grade 6. A sign does not move a grade: 3+ counts as a 3
        // though its value is 2.7.
        std::array<int, 6> counts;
        std::optional<double> points_average;
        int insufficient, codes, empty, missing;
    };
    // Points stay out of grade_average and grade_counts, yet insufficient covers both scales.
    // Deutsch has the grades 2+, 1 and 5, so (1.7 + 1 + 5) / 3 = 7.7 / 3; its 11 points are
    // averaged alone and "---" is the one empty entry. In Sport the insufficient entry is the 3
    // points.
    const Subject subjects[] = {
        {7.7 / 3, {1, 1, 0, 0, 1, 0}, 11, 1, 0, 1, 0},        // Deutsch
        {10.3 / 3, {1, 0, 1, 0, 0, 1}, 8, 1, 0, 0, 0},        // Englisch ("gut+" counts nowhere)
        {10.3 / 4, {1, 1, 1, 1, 0, 0}, 4, 1, 0, 0, 0},        // Mathematik
        {5.0 / 3, {1, 2, 0, 0, 0, 0}, 3, 1, 1, 0, 0},         // Sport
        {2, {0, 1, 0, 0, 0, 0}, std::nullopt, 0, 3, 0, 1},    // Religion
        {3.5, {0, 1, 1, 1, 1, 0}, std::nullopt, 1, 0, 0, 1},  // Wahlpflicht
    };
    for (size_t c = 0; c < std::size(subjects); ++c) {
        SCOPED_TRACE(overview.subjects[c].key);
        const SubjectFigures& figures = overview.subjects[c].figures;
        ExpectFigure(figures.grade_average, subjects[c].grade_average);
        EXPECT_EQ(figures.grade_counts, subjects[c].counts);
        ExpectFigure(figures.points_average, subjects[c].points_average);
        EXPECT_EQ(figures.insufficient, subjects[c].insufficient);
        EXPECT_EQ(figures.codes, subjects[c].codes);
        EXPECT_EQ(figures.empty, subjects[c].empty);
        EXPECT_EQ(figures.missing, subjects[c].missing);
    }
}

// Every finding of the content check lands once: on the cell of its field, on its report's
// row, or on the file.
TEST_F(ClassOverviewTest, HoldsTheCheckFindingsWhereTheyBelong) {
    const std::string path = ConferenceFile();
    const ClassOverview overview = Overview(path);

    struct Placed {
        int row;      // from 0
        int cell;     // a subject column; -1: an absence or the row
        int absence;  // -1: none
        const char* field;
        FindingKind kind;
    };
    const Placed expected[] = {
        {1, -1, 0, "FTG@zeugnis", FindingKind::kEmptyField},
        {1, -1, 2, "FST@zeugnis", FindingKind::kBadAbsence},
        {2, 0, -1, "Note_Deutsch@zeugnis", FindingKind::kEmptyField},
        {2, 2, -1, "Kurs_Mathematik@zeugnis", FindingKind::kEmptyField},
        {3, -1, -1, "SchuelerID", FindingKind::kDuplicatePupil},
        {4, 1, -1, "Note_Englisch@zeugnis", FindingKind::kUnknownGrade},
    };
    // Adds up the findings in all the places that can hold them. One stored twice raises the sum,
    // a dropped one lowers it, and the comparison with a direct check shows either.
    size_t placed = overview.file_findings.size();
    for (const OverviewRow& row : overview.rows) {
        placed += row.findings.size();
        for (const OverviewCell& cell : row.cells)
            placed += cell.findings.size();
        for (const AbsenceCell& absence : row.absences)
            placed += absence.findings.size();
    }
    ReportSessionOptions options;
    options.work_folder = scratch_.Path("again");
    ReportSession session(options);
    EXPECT_EQ(placed, CheckReportFile(session, path).size());
    // Together with exactly one finding at each expected place, this total leaves no room for a
    // finding anywhere else.
    EXPECT_EQ(placed, std::size(expected));

    for (const Placed& want : expected) {
        SCOPED_TRACE(want.field);
        const OverviewRow& row = overview.rows[static_cast<size_t>(want.row)];
        // The cell index wins, then the absence index, then the row itself: {2, 2, -1} reads
        // cells[2] of the third row, {1, -1, 2} reads absences[2] of the second, {3, -1, -1} the
        // fourth row's own findings.
        const std::vector<Finding>& at =
            want.cell >= 0      ? row.cells[static_cast<size_t>(want.cell)].findings
            : want.absence >= 0 ? row.absences[static_cast<size_t>(want.absence)].findings
                                : row.findings;
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(at[0].field, want.field);
        EXPECT_EQ(at[0].kind, want.kind);
    }
}

// Nothing is written at this path. The failure arrives as a file finding in an otherwise empty
// overview, not as an exception.
TEST_F(ClassOverviewTest, AFileThatCannotBeOpenedGivesNoRowsAndItsFinding) {
    const ClassOverview overview = Overview(scratch_.Path("fehlt.qb6"));
    EXPECT_TRUE(overview.rows.empty());
    EXPECT_TRUE(overview.subjects.empty());
    ASSERT_EQ(overview.file_findings.size(), 1u);
    EXPECT_EQ(overview.file_findings[0].kind, FindingKind::kFileUnreadable);
}

}  // namespace
}  // namespace qb6::check
