/*
 * Runs the content check over whole report files and looks at the findings it returns. The cases
 * start from a generated class, spoil it in one known way, either in the class data or later in
 * the tables made from it, and write it as a report file. CheckReportFile then gets a session and
 * a callable that opens the file in that session. Since the starting report is clean, a case can
 * demand exactly one finding.
 */
#include "check/report_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "open_in.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"
#include "tablewriter/table_writer.h"

namespace qb6::check {
namespace {

using samplegen::ReportFileTables;
using samplegen::SampleClass;

// A name the report does not have changes nothing and gives no error, so a misspelt field shows up
// as a missing finding.
void SetField(SampleClass& c, size_t report, const std::string& name, const std::string& text) {
    for (auto& [field, value] : c.reports[report].fields)
        if (field == name) value = text;
}

// Works on the finished tables, after TablesOf. The text is moved into the blob, which counts on
// the column being there once per report.
void SetDocument(ReportFileTables& t, size_t report, std::string stored) {
    for (auto& [column, value] : t.reports[report].named)
        if (column == "Zeugnisdaten") value = tablewriter::Value::Blob(std::move(stored));
}

struct ReportCase {
    const char* what;
    size_t reports;  // the first pupils of class 7b; pupil 1 has a clean report
    std::function<void(SampleClass&)> edit;
    std::function<void(ReportFileTables&)> edit_tables;
    // The one finding expected; none for a clean file.
    std::optional<FindingKind> kind;
    Severity severity = Severity::kError;
    std::string field;
    // Counted from 1; a finding on the file as a whole has position 0.
    int position = 1;
};

class ReportCheckTest : public ::testing::Test {
  protected:
    // The order is fixed: edit changes the class, TablesOf turns it into tables, and edit_tables
    // changes those last, so nothing overwrites its work.
    std::string WriteClass(size_t reports, const std::function<void(SampleClass&)>& edit,
                           const std::function<void(ReportFileTables&)>& edit_tables = {}) {
        SampleClass klasse = samplegen::ComprehensiveClass7b();
        klasse.pupils.resize(reports);
        klasse.reports.resize(reports);
        // Cases pass {} for an edit they do not need, and calling an empty std::function would
        // throw.
        if (edit) edit(klasse);
        ReportFileTables tables = samplegen::TablesOf(klasse);
        if (edit_tables) edit_tables(tables);
        const std::string path = scratch_.Path("class" + std::to_string(++files_) + ".qb6");
        samplegen::WriteReportFile(path, tables);
        return path;
    }

    ReportSessionOptions Options() {
        ReportSessionOptions options;
        options.work_folder = scratch_.Path("work");
        return options;
    }

    testing::Scratch scratch_;
    int files_ = 0;
};

TEST_F(ReportCheckTest, FindsEachProblemOnce) {
    // One kind can come with two severities: another form type is an error, a document without
    // report fields a warning. A half-year of 0 and one of 3 give the same kind, so a value out of
    // range is treated as missing. The 100000 open braces never close, and the reader's refusal
    // has to arrive as a finding, not as an exception.
    const ReportCase cases[] = {
        {"a clean report", 1, {}, {}, std::nullopt, Severity::kError, "", 0},
        {"an empty grade",
         1,
         [](SampleClass& c) { SetField(c, 0, "Note_Deutsch@zeugnis", ""); },
         {},
         FindingKind::kEmptyField,
         Severity::kWarning,
         "Note_Deutsch@zeugnis"},
        {"an absence that is no number",
         1,
         [](SampleClass& c) { SetField(c, 0, "FST@zeugnis", "viele"); },
         {},
         FindingKind::kBadAbsence,
         Severity::kError,
         "FST@zeugnis"},
        {"an unknown grade",
         1,
         [](SampleClass& c) { SetField(c, 0, "Note_Kunst@zeugnis", "2,5"); },
         {},
         FindingKind::kUnknownGrade,
         Severity::kError,
         "Note_Kunst@zeugnis"},
        {"no pupil",
         1,
         [](SampleClass& c) { c.reports[0].pupil_id = 999; },
         {},
         FindingKind::kNoPupil,
         Severity::kError,
         "SchuelerID"},
        {"a document its reader rejects",
         1,
         {},
         [](ReportFileTables& t) { SetDocument(t, 0, "{\\rtf1" + std::string(100000, '{')); },
         FindingKind::kUnreadableDocument,
         Severity::kError,
         "Zeugnisdaten"},
        {"another form type",
         1,
         [](SampleClass& c) { c.reports[0].form_type = "TIF"; },
         {},
         FindingKind::kNotAReportForm,
         Severity::kError,
         "Formulartyp"},
        {"a document without report fields",
         1,
         {},
         [](ReportFileTables& t) { SetDocument(t, 0, "Nur ein Brief ohne Datenfelder."); },
         FindingKind::kNotAReportForm,
         Severity::kWarning,
         "Zeugnisdaten"},
        {"no class",
         1,
         [](SampleClass& c) { c.klasse = ""; },
         {},
         FindingKind::kMissingClass,
         Severity::kError,
         "Klasse"},
        {"no school year",
         1,
         [](SampleClass& c) { c.schuljahr = ""; },
         {},
         FindingKind::kMissingSchoolYear,
         Severity::kError,
         "Schuljahr"},
        {"no half-year",
         1,
         [](SampleClass& c) { c.halbjahr = 0; },
         {},
         FindingKind::kMissingHalfYear,
         Severity::kError,
         "Halbjahr"},
        {"a half-year 3",
         1,
         [](SampleClass& c) { c.halbjahr = 3; },
         {},
         FindingKind::kMissingHalfYear,
         Severity::kError,
         "Halbjahr"},
        {"two reports of one pupil",
         2,
         [](SampleClass& c) {
             // The fields are copied along with the pupil, so report 2 carries the clean texts of
             // report 1 and the duplicate is the one finding. It falls on the later report,
             // position 2.
             c.reports[1].pupil_id = c.reports[0].pupil_id;
             c.reports[1].fields = c.reports[0].fields;
         },
         {},
         FindingKind::kDuplicatePupil,
         Severity::kWarning,
         "SchuelerID",
         2},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.what);
        // OpenIn keeps a reference to this session, so the session has to live until the check is
        // done. A new one per case carries nothing over.
        ReportSession session(Options());
        const std::vector<Finding> findings =
            CheckReportFile(session, OpenIn(session, WriteClass(c.reports, c.edit, c.edit_tables)));
        std::string all;
        for (const Finding& f : findings)
            all += std::to_string(f.position) + " " + f.field + ": " + f.text + "\n";
        ASSERT_EQ(findings.size(), c.kind ? 1u : 0u) << all;
        if (!c.kind) continue;
        const Finding& f = findings[0];
        EXPECT_EQ(f.kind, *c.kind) << all;
        EXPECT_EQ(f.severity, c.severity) << all;
        EXPECT_EQ(f.field, c.field);
        EXPECT_EQ(f.position, c.position);
        EXPECT_FALSE(f.text.empty());
        // Without a matching pupil there is no name to show. In the duplicate case report 2 has
        // the first pupil's id, so the same name holds there.
        if (c.kind != FindingKind::kNoPupil) {
            EXPECT_EQ(f.pupil, "Jonas Albrecht");
        }
    }
}

TEST_F(ReportCheckTest, FilesThatCannotBeOpenedGiveOneError) {
    const std::string not_a_zip = scratch_.Path("brief.qb6");
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the check opens the file.
    std::ofstream(not_a_zip) << "kein Archiv";
    for (const std::string& path : {not_a_zip, scratch_.Path("fehlt.qb6")}) {
        ReportSession session(Options());
        const std::vector<Finding> findings = CheckReportFile(session, OpenIn(session, path));
        ASSERT_EQ(findings.size(), 1u) << path;
        EXPECT_EQ(findings[0].kind, FindingKind::kFileUnreadable);
        EXPECT_EQ(findings[0].position, 0);
        EXPECT_FALSE(findings[0].text.empty());
    }
}

TEST_F(ReportCheckTest, ProgressCountsTheReportsAndCanStopTheWalk) {
    const std::string path = WriteClass(3, [](SampleClass& c) {
        for (size_t i = 0; i < 3; ++i)
            SetField(c, i, "Note_Musik@zeugnis", "");
    });
    ReportSession session(Options());
    std::vector<int> seen;
    // The callback returns true after report 1 and false after report 2, so the third is never
    // counted. The finding of report 2 is kept although its call ends the walk, which gives 2
    // empty grades out of 3.
    const std::vector<Finding> findings = CheckReportFile(
        session, OpenIn(session, path), [&](const ReportSession& shown, int done, int total) {
            // The session stands on the report just counted while the callback runs.
            EXPECT_EQ(shown.RecNo(), done);
            EXPECT_EQ(total, 3);
            seen.push_back(done);
            return done < 2;
        });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // Counts this one field, so other findings of the later pupils do not disturb the result.
    int musik = 0;
    for (const Finding& f : findings)
        musik += f.field == "Note_Musik@zeugnis";
    EXPECT_EQ(musik, 2);
}

}  // namespace
}  // namespace qb6::check
