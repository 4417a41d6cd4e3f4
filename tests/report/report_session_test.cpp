/*
 * Drives a ReportSession from opening a packed report file through moving between its reports, and
 * checks what it exposes after each step: report and pupil records, position and status texts, the
 * document and the arrow states. Several tests let the fixture write a small archive cut from the
 * sample class and changed by a callback; others build tables and archive by hand to get damaged
 * or incomplete ones. Open already shows the first report, so checks can follow it directly. The
 * clock is fixed, which makes the dates in cleared records predictable.
 */
#include "report/report_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "arrow_scenarios.h"
#include "base/datetime.h"
#include "document/queries.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"
#include "tablewriter/table_writer.h"

namespace qb6 {
namespace {

using samplegen::SampleClass;

double Date(int year, int month, int day) {
    return DateTimeFromParts(DayNumberFromCivil(year, month, day), 0);
}

// The fraction is 10.5 hours of 24. It is deliberately not zero here: a cleared pupil's
// Zugangdatum is compared with the plain day, so a time left in it would show.
const double kToday = Date(2025, 3, 15) + 0.4375;  // 15 March 2025, 10:30

// Keeps the work folder and the written archives under one scratch object. The file counter gives
// each archive its own name, so one test can write several without overwriting the first.
class ReportSessionTest : public ::testing::Test {
  protected:
    ReportSessionOptions Options() {
        ReportSessionOptions options;
        // kToday has static storage, so the lambda needs no capture.
        options.clock = [] { return kToday; };
        options.work_folder = scratch_.Path("work");
        return options;
    }

    // A report file of the first `count` pupils of the sample class 7b, changed by `edit`.
    std::string WriteClass(size_t count, void (*edit)(SampleClass&) = nullptr,
                           void (*edit_tables)(samplegen::ReportFileTables&) = nullptr) {
        SampleClass c = samplegen::ComprehensiveClass7b();
        // The minimum keeps resize from padding the class with blank entries when more pupils are
        // asked for than the sample has. A count of 0 gives empty tables.
        c.pupils.resize(std::min(count, c.pupils.size()));
        c.reports.resize(std::min(count, c.reports.size()));
        for (auto& report : c.reports)
            report.form = samplegen::DocumentForm::kRtf;
        // This hook changes the class before the tables are derived from it; edit_tables later
        // changes finished column specs and rows, for example to drop a column. Both are plain
        // function pointers, so the lambdas passed in cannot capture anything.
        if (edit) edit(c);
        samplegen::ReportFileTables tables = samplegen::TablesOf(c);
        if (edit_tables) edit_tables(tables);
        std::string path = scratch_.Path("class" + std::to_string(++files_) + ".qb6");
        samplegen::WriteReportFile(path, tables);
        return path;
    }

    testing::Scratch scratch_;
    int files_ = 0;
};

TEST_F(ReportSessionTest, OpensTheSampleClassOnItsFirstReport) {
    ReportSession session(Options());
    // QB6_SOURCE_DIR has to be a string literal, because it is joined with the path by literal
    // concatenation.
    archive::OpenResult result = session.Open(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6");
    ASSERT_TRUE(result.Opened()) << result.message;
    EXPECT_EQ(session.Kind(), archive::ReportKind::QB6);
    EXPECT_EQ(session.TableFolder(), scratch_.Path("work"));
    EXPECT_EQ(session.PositionText(), "Zeugnis 1 von 24");
    EXPECT_EQ(session.StatusText(),
              " Zeugnis:  2. Halbjahr 2024/2025    Stufe: GE 7     Klasse: 7b    ZID: 501    "
              "SID: 101  (Jonas Albrecht)");
    const ReportRecord& z = session.Zeugnis();
    EXPECT_EQ(z.ID, 501);
    EXPECT_EQ(z.Schuljahr, "2024/2025");
    EXPECT_EQ(z.Halbjahr, 2);
    EXPECT_EQ(z.Klasse, "7b");
    EXPECT_EQ(z.Bundesland, "NW");
    EXPECT_EQ(z.Schulform, "GE");
    EXPECT_EQ(z.Stufe, 7);
    EXPECT_EQ(z.Ausstellungsdatum, Date(2025, 7, 11));
    const PupilRecord& s = session.Schueler();
    EXPECT_EQ(s.ID, 101);
    EXPECT_EQ(s.Name, "Albrecht");
    EXPECT_EQ(s.Geschlecht, "m");
    EXPECT_EQ(s.EB1Vorname, "Sabine");
    EXPECT_EQ(s.Zugangdatum, Date(2022, 8, 10));
    EXPECT_EQ(s.Klasse, "7b");
    EXPECT_EQ(s.Stufe, 7);
    EXPECT_EQ(session.FormType(), "QBZ");
    ASSERT_TRUE(session.HasDocument());
    EXPECT_EQ(doc::MergeFieldTextUtf8(session.Document(), "Note_AG@zeugnis"), "tg");
    // Right after opening both arrows are enabled although report 1 has no predecessor, so
    // CanStepBack does not simply mean that the position is above 1.
    EXPECT_TRUE(session.CanStepBack());
    EXPECT_TRUE(session.CanStepForward());
}

// Each scenario gives a number of reports and a list of moves with the position text and arrow
// states expected after each. The two traces name the report count and the step index, without
// which a failure inside the loops could not be placed.
TEST_F(ReportSessionTest, ArrowButtonsFollowTheCursor) {
    using testing::Move;
    for (const testing::ArrowScenario& scenario : testing::ArrowScenarios()) {
        SCOPED_TRACE(scenario.reports);
        ReportSession session(Options());
        ASSERT_TRUE(session.Open(WriteClass(scenario.reports)).Opened());
        // Holds before the first move in every scenario, whatever its number of reports.
        EXPECT_TRUE(session.CanStepBack());
        EXPECT_TRUE(session.CanStepForward());
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const testing::ArrowStep& step = scenario.steps[i];
            SCOPED_TRACE(i);
            switch (step.move) {
                case Move::kNext:
                    session.ShowNext();
                    break;
                case Move::kPrior:
                    session.ShowPrior();
                    break;
                case Move::kFirst:
                    session.ShowFirst();
                    break;
                case Move::kLast:
                    session.ShowLast();
                    break;
            }
            EXPECT_EQ(session.PositionText(), step.position);
            EXPECT_EQ(session.CanStepBack(), step.prior);
            EXPECT_EQ(session.CanStepForward(), step.next);
        }
    }
}

TEST_F(ReportSessionTest, EmptyReportTableShowsClearedRecordsAndNoDocument) {
    ReportSession session(Options());
    ASSERT_TRUE(session.Open(WriteClass(0)).Opened());
    // The ID is 0 here, not the -1 that ReportRecord::Clear sets. The status text leaves half year
    // and Stufe blank but writes both missing IDs as 0.
    EXPECT_EQ(session.Zeugnis().ID, 0);
    EXPECT_EQ(session.Zeugnis().Klasse, "");
    EXPECT_EQ(session.StatusText(),
              " Zeugnis:  . Halbjahr     Stufe:       Klasse:     ZID: 0    SID: 0  ( )");
    EXPECT_FALSE(session.HasDocument());
}

// A report without pupil after one with pupil, and a "TIF" report after a "QBZ" one: nothing of
// the earlier report's pupil or document stays.
TEST_F(ReportSessionTest, NothingCarriesOverToAReportWithoutPupilOrDocument) {
    ReportSession session(Options());
    ASSERT_TRUE(session
                    .Open(WriteClass(2,
                                     [](SampleClass& c) {
                                         // No pupil has this ID, so the lookup for the second
                                         // report finds nobody.
                                         c.reports[1].pupil_id = 999;
                                         c.reports[1].form_type = "TIF";
                                     }))
                    .Opened());
    // Report 1 must really have a document and an EB1Name, or the empty values checked after the
    // step would prove nothing.
    ASSERT_TRUE(session.HasDocument());
    ASSERT_FALSE(session.Schueler().EB1Name.empty());
    session.ShowNext();
    EXPECT_EQ(session.PositionText(), "Zeugnis 2 von 2");
    EXPECT_NE(session.StatusText().find("    SID: 0  ( )"), std::string::npos)
        << session.StatusText();
    const PupilRecord& s = session.Schueler();
    // The record is reset to the values of PupilRecord::Clear, which are not all blank: Geschlecht
    // is "M" and Zugangdatum is the clock's day without its time.
    EXPECT_EQ(s.ID, 0);
    EXPECT_EQ(s.Geschlecht, "M");
    EXPECT_EQ(s.Zugangdatum, Date(2025, 3, 15));
    EXPECT_EQ(s.EB1Name, "");
    EXPECT_EQ(s.EB2Vorname, "");
    EXPECT_EQ(s.Einschuldatum, 0);
    EXPECT_EQ(s.Zugangschule, "");
    EXPECT_EQ(session.FormType(), "TIF");
    EXPECT_FALSE(session.HasDocument());
    // The document itself must be emptied too, not just reported as absent.
    EXPECT_TRUE(doc::MergeFieldNames(session.Document()).empty());
}

TEST_F(ReportSessionTest, PupilTableWithoutAColumnShowsEveryReportWithoutPupil) {
    ReportSession session(Options());
    ASSERT_TRUE(session
                    .Open(WriteClass(2, nullptr,
                                     [](samplegen::ReportFileTables& t) {
                                         // The column goes from the spec and from each row, so
                                         // that the two still agree. The name must match an
                                         // existing field, since erase needs a valid iterator.
                                         auto& fields = t.pupil_spec.fields;
                                         fields.erase(std::find_if(
                                             fields.begin(), fields.end(),
                                             [](auto& f) { return f.name == "EB2Kategorie"; }));
                                         for (auto& row : t.pupils)
                                             std::erase_if(row.named, [](auto& value) {
                                                 return value.first == "EB2Kategorie";
                                             });
                                     }))
                    .Opened());
    // The reports still refer to their pupils, but one missing column makes the whole pupil come
    // up empty, not just that field, while Open succeeds.
    EXPECT_EQ(session.Schueler().ID, 0);
    EXPECT_EQ(session.Schueler().Name, "");
    session.ShowNext();
    EXPECT_EQ(session.Schueler().ID, 0);
}

// Keeps the callbacks in the order they arrive. Messages and details grow together, so the same
// index in both belongs to one failure.
class RecordingObserver : public ReportSessionObserver {
  public:
    void ReportShown(const ReportSession& session) override {
        shown.push_back(session.PositionText());
    }
    void DocumentLoadFailed(const std::string& message, const std::string& detail) override {
        messages.push_back(message);
        details.push_back(detail);
    }
    std::vector<std::string> shown, messages, details;
};

TEST_F(ReportSessionTest, UnreadableDocumentsAreReportedAndShowEmpty) {
    // Report 1: a document its reader rejects; report 2: a BLOB whose chain is broken, so the
    // engine fails while reading it.
    SampleClass c = samplegen::ComprehensiveClass7b();
    // The third report stays intact and shows that the session recovers after two failures.
    c.pupils.resize(3);
    c.reports.resize(3);
    samplegen::ReportFileTables t = samplegen::TablesOf(c);
    // Relies on the document being the last named value of the row, and must happen before the
    // tables are built. The groups opened here are never closed.
    t.reports[0].named.back().second =
        tablewriter::Value::Blob("{\\rtf1" + std::string(100000, '{'));
    auto pupils = tablewriter::BuildTable(t.pupil_spec, t.pupils);
    auto reports = tablewriter::BuildTable(t.report_spec, t.reports);
    // Row index 1 is the second report. Redirecting the first block of its chain makes the read
    // itself fail, whereas report 1 is read from the table and only then rejected.
    tablewriter::SetBlobNextBlock(reports, reports.BlobChain(1, "Zeugnisdaten").front(), 99999);
    std::filesystem::path folder = scratch_.Path("tables");
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> members = {pupils.WriteTo(folder, "QB6_Schueler"),
                                                  reports.WriteTo(folder, "QB6_Zeugnisse")};
    // WriteTo hands back one path per table, so the companion files beside it have to be listed by
    // name to get into the archive.
    members.push_back(folder / "QB6_Schueler.idx");
    members.push_back(folder / "QB6_Zeugnisse.idx");
    members.push_back(folder / "QB6_Zeugnisse.blb");
    samplegen::RunZip(scratch_.Path("broken.qb6"), members, "QB6_Zeugnisse",
                      samplegen::kArchivePassword);

    // Declared before the session, so it outlives the object that holds its address.
    RecordingObserver observer;
    ReportSession session(Options());
    // Has to come before Open, which already shows report 1 and reports its failure.
    session.AddObserver(&observer);
    ASSERT_TRUE(session.Open(scratch_.Path("broken.qb6")).Opened());
    EXPECT_FALSE(session.HasDocument());
    EXPECT_EQ(session.Schueler().ID, 101);  // the report's data are shown all the same
    session.ShowNext();
    EXPECT_FALSE(session.HasDocument());
    session.ShowNext();
    EXPECT_TRUE(session.HasDocument());
    ASSERT_EQ(observer.messages.size(), 2u);
    for (const auto& message : observer.messages)
        EXPECT_EQ(message,
                  "Datenbankfehler:\r\n\r\nDas Zeugnis konnte nicht richtig gelesen werden.");
    // Only the second failure comes from the table engine, so only its detail is checked for the
    // engine's text.
    EXPECT_NE(observer.details[1].find("DBISAM Engine Error"), std::string::npos)
        << observer.details[1];
    // ReportShown comes for each report, including those whose document failed to load.
    EXPECT_EQ(observer.shown,
              (std::vector<std::string>{"Zeugnis 1 von 3", "Zeugnis 2 von 3", "Zeugnis 3 von 3"}));
    // Shown again: a document read is kept, one that could not be read is tried again.
    session.ShowCurrentReport();
    EXPECT_TRUE(session.HasDocument());
    EXPECT_EQ(observer.messages.size(), 2u);
    // ShowFirst tries report 1 again and adds the third message; ShowCurrentReport tries once more
    // and adds the fourth.
    session.ShowFirst();
    session.ShowCurrentReport();
    EXPECT_FALSE(session.HasDocument());
    EXPECT_EQ(observer.messages.size(), 4u);
    session.RemoveObserver(&observer);
}

TEST_F(ReportSessionTest, FailedOpenLeavesNoTableOpen) {
    ReportSession session(Options());
    ASSERT_TRUE(session.Open(WriteClass(2)).Opened());

    // A path that names no file changes nothing.
    EXPECT_EQ(session.Open(scratch_.Path("missing.qb6")).status, archive::OpenStatus::kFileMissing);
    // Unlike the failures further down, a missing file must leave the tables already open
    // untouched.
    EXPECT_TRUE(session.IsOpen());

    // An archive without the report table: the engine's error, and no table stays open.
    std::string path = WriteClass(2);
    std::filesystem::path folder = scratch_.Path("only_pupils");
    std::filesystem::create_directories(folder);
    SampleClass c = samplegen::ComprehensiveClass7b();
    samplegen::ReportFileTables t = samplegen::TablesOf(c);
    auto pupils = tablewriter::BuildTable(t.pupil_spec, t.pupils);
    samplegen::RunZip(scratch_.Path("only_pupils.qb6"),
                      {pupils.WriteTo(folder, "QB6_Schueler"), folder / "QB6_Schueler.idx"},
                      "QB6_Zeugnisse", samplegen::kArchivePassword);
    // This failure leaves Open as an exception, not as a status, and the session must still end up
    // closed with no table folder.
    EXPECT_THROW(session.Open(scratch_.Path("only_pupils.qb6")), tables::EngineError);
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(session.TableFolder(), "");
    // Moving with nothing open must do no harm, and both arrows are then off, unlike right after a
    // successful open.
    session.ShowNext();
    EXPECT_FALSE(session.CanStepBack());
    EXPECT_FALSE(session.CanStepForward());

    // A refused file closes the earlier one as well.
    ASSERT_TRUE(session.Open(path).Opened());
    scratch_.Write("not_a_zip.qb6", "Dies ist keine Zeugnisdatei.");
    // The file exists but is no archive. The refusal comes as a status with a message, and the
    // report file opened just before is closed all the same.
    archive::OpenResult refused = session.Open(scratch_.Path("not_a_zip.qb6"));
    EXPECT_EQ(refused.status, archive::OpenStatus::kInvalidData);
    EXPECT_EQ(refused.message, "Die ausgewählte Zeugnisdatei enthält keine gültigen Daten");
    EXPECT_FALSE(session.IsOpen());
}

TEST_F(ReportSessionTest, EncryptedTablesAskForThePassword) {
    SampleClass c = samplegen::EncryptedClass9c();
    samplegen::WriteReportFile(scratch_.Path("9c.qb6"), samplegen::TablesOf(c));
    ReportSession session(Options());
    std::vector<std::string> asked;
    // Set before Open, because the tables are opened there. The handler adds the password to the
    // session it is handed, which is why the second table needs no further request.
    session.TableSession().SetPasswordRequest([&](tables::Session& s, const std::string& table) {
        asked.push_back(table);
        s.AddPassword("Rosenberg-9c");
        return true;
    });
    ASSERT_TRUE(session.Open(scratch_.Path("9c.qb6")).Opened());
    EXPECT_EQ(asked.size(), 1u);  // the password found for the first table opens the second
    EXPECT_EQ(session.Schueler().Name, "Arslan");
}

}  // namespace
}  // namespace qb6
