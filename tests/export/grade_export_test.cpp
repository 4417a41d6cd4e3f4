/*
 * Runs the grade file export end to end: a report file is opened in a session, exported, and the
 * written text is compared with a golden file or searched for expected pieces. The fixture
 * supplies session options with a fixed clock and a work folder inside the scratch folder, so the
 * output does not depend on the day of the run. The edge cases change a sample class, then the
 * tables made from it, then the opened session, in that order. The remaining tests cover an export
 * that fails midway, reading ahead with several worker counts, and calls that return false.
 */
#include "export/grade_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "base/datetime.h"
#include "export/grade_file.h"
#include "files/safe_file.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"
#include "xml_readback.h"

namespace qb6 {
namespace {

using samplegen::SampleClass;

// 15 March 2025 at 10:00, the time given in milliseconds. The hour is deliberately not midnight:
// the ReportWithoutPupil case expects 2025-03-15T00:00:00Z as "Zugangdatum", which shows that the
// time of day is dropped there.
const double kToday = DateTimeFromParts(DayNumberFromCivil(2025, 3, 15), 10 * 3600 * 1000);
constexpr char kVersion[] = "1.4";

// Binary mode keeps line feeds as they are on disk, which a byte for byte comparison needs. A file
// that cannot be opened gives an empty string, not an error, so callers have to check for that
// themselves.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each search resumes one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The n-th "Zeugnis" element (from 1) of a grade file.
std::string NthReport(const std::string& xml, size_t n) {
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        // The space after the name keeps the enclosing "Zeugnisse" element from matching.
        // Searching from start + 1 steps past the previous hit; the first search therefore begins
        // at 1, which loses nothing because a hit at 0 would have to precede the XML declaration.
        // With fewer than n elements the result is empty.
        start = xml.find("\t\t<Zeugnis ", start + 1);
        if (start == std::string::npos) return {};
    }
    return xml.substr(start, xml.find("</Zeugnis>", start) - start);
}

class GradeExportTest : public ::testing::Test {
  protected:
    // The work folder lies inside the scratch folder, next to the files a test writes there
    // itself. Tests that list the scratch folder must allow for it.
    ReportSessionOptions Options() {
        ReportSessionOptions options;
        options.clock = [] { return kToday; };
        options.work_folder = scratch_.Path("work");
        return options;
    }

    // gtest builds a new fixture object for each test, so tests and parameter cases do not share
    // this member.
    testing::Scratch scratch_;
};

// The sample class exported byte for byte as the golden file holds it, and read back by a real
// XML parser.
TEST_F(GradeExportTest, SampleClassMatchesTheGoldenFile) {
    ReportSession session(Options());
    ASSERT_TRUE(session.Open(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6").Opened());
    const std::string path = scratch_.Path(PresetGradeFileName(session.Zeugnis()) + ".xml");
    // The golden file carries this same name, so the preset name is checked along with the
    // content.
    EXPECT_EQ(path, scratch_.Path("Zeugnisdaten 2024-2025-2_7b.xml"));
    std::vector<int> progress;
    ASSERT_TRUE(ExportGradeFile(session, path, kVersion, [&](int done, int total) {
        // Packs both callback arguments into one number, unambiguous while the total stays below
        // 100: report 24 of 24 gives 24 * 100 + 24 = 2424.
        progress.push_back(done * 100 + total);
    }));
    const std::string written = ReadFile(path);
    const std::string golden =
        ReadFile(QB6_SOURCE_DIR "/tests/export/golden/Zeugnisdaten 2024-2025-2_7b.xml");
    // A missing golden file reads as an empty string. Without this check, an export that wrote
    // nothing would compare equal to it.
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(written == golden) << "the grade file differs from the golden file; written:\n"
                                   << written;
    EXPECT_EQ(progress.size(), 24u);
    EXPECT_EQ(progress.back(), 2424);

    const std::string tree = testing::ReadBackXml(path);
    // The leading line feed ties the match to the start of a line, so the 2 is the whole depth:
    // the root is 0, "Zeugnisse" 1, "Zeugnis" 2. By the same count "Fach" stands at 4, and its
    // text shows a plain & because the parser has resolved the entity.
    EXPECT_EQ(Count(tree, "\n2 Zeugnis ID="), 24u);
    EXPECT_NE(tree.find("4 Fach F=Fach_AG |Theater & Musical|"), std::string::npos);

    // The walk leaves the session on its last report, at EOF.
    EXPECT_EQ(session.PositionText(), "Zeugnis 24 von 24");
    EXPECT_TRUE(session.CursorEof());
}

// One changed sample class and what its export must contain. The three hooks run at successive
// stages, and a nullptr leaves a hook empty, so that stage is skipped. The hooks index reports
// from 0 but "report" counts from 1: a case that edits reports[1] looks at element 2.
struct EdgeCase {
    const char* name;
    size_t reports;
    std::function<void(SampleClass&)> edit;
    std::function<void(samplegen::ReportFileTables&)> edit_tables;
    std::function<void(ReportSession&)> before_export;
    size_t report;  // the "Zeugnis" element the texts are looked for in; 0: the whole file
    std::vector<std::string> present;
    std::vector<std::string> absent = {};
};

// gtest finds this function by its name and argument type when it prints a parameter; otherwise it
// would dump the bytes of the struct.
void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.name;
}

class GradeExportEdgeCases : public GradeExportTest,
                             public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(GradeExportEdgeCases, WritesWhatTheReportsHold) {
    const EdgeCase& c = GetParam();
    SampleClass klasse = samplegen::ComprehensiveClass7b();
    // Pupils and reports are cut to the same length before the edit hook runs, so a hook may only
    // index below c.reports.
    klasse.pupils.resize(c.reports);
    klasse.reports.resize(c.reports);
    if (c.edit) c.edit(klasse);
    samplegen::ReportFileTables tables = samplegen::TablesOf(klasse);
    if (c.edit_tables) c.edit_tables(tables);
    samplegen::WriteReportFile(scratch_.Path("class.qb6"), tables);

    ReportSession session(Options());
    ASSERT_TRUE(session.Open(scratch_.Path("class.qb6")).Opened());
    if (c.before_export) c.before_export(session);
    // Taken after before_export, because that hook may move the session to another report and the
    // name is built from the one shown.
    const std::string path = scratch_.Path(PresetGradeFileName(session.Zeugnis()) + ".xml");
    ASSERT_TRUE(ExportGradeFile(session, path, kVersion));
    const std::string xml = ReadFile(path);
    // The readback is empty when the parser rejects the file. Checking this first keeps the text
    // searches below from passing on malformed XML.
    ASSERT_NE(testing::ReadBackXml(path), "") << "not well-formed:\n" << xml;
    EXPECT_EQ(Count(xml, "\t\t<Zeugnis "), c.reports);
    const std::string part = c.report == 0 ? xml : NthReport(xml, c.report);
    for (const auto& text : c.present)
        EXPECT_NE(part.find(text), std::string::npos) << text << "\nin:\n" << part;
    // An empty part would satisfy these checks trivially; the element count above guards against
    // that, as it shows that the wanted element exists.
    for (const auto& text : c.absent)
        EXPECT_EQ(part.find(text), std::string::npos) << text << "\nin:\n" << part;
}

// The name must match exactly, including the part after the @. An unknown name changes nothing and
// raises no error, so a misspelt one shows up only when the expected text is missing.
void SetField(SampleClass& c, size_t report, const std::string& name, const std::string& value) {
    for (auto& [field, text] : c.reports[report].fields)
        if (field == name) text = value;
}

// The last argument turns the case name into part of the test name, which gtest requires to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    GradeFile, GradeExportEdgeCases,
    ::testing::Values(
        EdgeCase{"OneReport",
                 1,
                 nullptr,
                 nullptr,
                 nullptr,
                 0,
                 {"\t\t<Zeugnis ID=\"501\" SJ=\"2024/2025\" HJ=\"2\">\n",
                  "\t\t\t<Vorname>Jonas</Vorname>\n"}},
        EdgeCase{"EmptyBirthDate",
                 2,
                 [](SampleClass& c) { c.pupils[1].geburtsdatum = {}; },
                 nullptr,
                 nullptr,
                 2,
                 {"\t\t\t<Geburtsdatum/>\n"}},
        EdgeCase{"AmpersandInAFieldText",
                 1,
                 [](SampleClass& c) {
                     // Covers all four characters expected as entities, the quotation marks
                     // included, although they stand in element text and not in an attribute. The
                     // expected "F" attribute ends before the @.
                     SetField(c, 0, "Text_Bemerkungen@zeugnis", "Physik & Chemie <AG> \"gut\"");
                 },
                 nullptr,
                 nullptr,
                 1,
                 {"<Fach F=\"Text_Bemerkungen\">Physik &amp; Chemie &lt;AG&gt; &quot;gut&quot;"
                  "</Fach>"}},
        // The second report writes the grade field with capitals: its own "Fach" keeps that
        // spelling, the subject table holds the first one only.
        EdgeCase{"SubjectPartsInTwoSpellings",
                 2,
                 nullptr,
                 [](samplegen::ReportFileTables& tables) {
                     // Relies on the document being the last named value of a report row; a column
                     // added after it would make this edit the wrong value.
                     std::string& document = tables.reports[1].named.back().second.bytes;
                     const std::string from = "MERGEFIELD Note_Deutsch@";
                     // If the field is not in the document, find gives npos and replace throws
                     // std::out_of_range, so the case cannot pass without its edit. Both spellings
                     // have the same length.
                     document.replace(document.find(from), from.size(), "MERGEFIELD Note_DEUTSCH@");
                 },
                 nullptr,
                 0,
                 {"<Fach F=\"Note_DEUTSCH\">",
                  "<S F=\"Note_Deutsch\" KZ=\"Deutsc\" A=\"1\" PX=\"35\"/>"},
                 {"<S F=\"Note_DEUTSCH\""}},
        EdgeCase{"ClassWithSlashInThePresetName",
                 1,
                 [](SampleClass& c) {
                     // The slash is replaced in the file name but has to survive in the XML text,
                     // so the case checks both forms.
                     c.klasse = "5/1";
                     c.schuljahr = "2009/2010";
                     c.halbjahr = 1;
                 },
                 nullptr,
                 [](ReportSession& s) {
                     // A thrown exception fails the test, and its message shows the name that was
                     // actually built.
                     if (PresetGradeFileName(s.Zeugnis()) != "Zeugnisdaten 2009-2010-1_5_1")
                         throw std::runtime_error(PresetGradeFileName(s.Zeugnis()));
                 },
                 0,
                 {"\t<Klasse>5/1</Klasse>\n", "\t<Schuljahr>2009/2010</Schuljahr>\n"}},
        // After a report with pupil: nothing of that pupil is written for the second one.
        EdgeCase{"ReportWithoutPupil",
                 2,
                 [](SampleClass& c) { c.reports[1].pupil_id = 999; },
                 nullptr,
                 nullptr,
                 2,
                 {"\t\t\t<SNR/>\n", "\t\t\t<Geschlecht>M</Geschlecht>\n", "\t\t\t<EB1> </EB1>\n",
                  "\t\t\t<EB2> </EB2>\n", "\t\t\t<Einschuldatum/>\n",
                  "\t\t\t<Zugangdatum>2025-03-15T00:00:00Z</Zugangdatum>\n",
                  "<Fach F=\"Note_Deutsch\">"}},
        // After a report with document: the "TIF" report has no subjects and no values.
        EdgeCase{"TifReport",
                 2,
                 [](SampleClass& c) { c.reports[1].form_type = "TIF"; },
                 nullptr,
                 nullptr,
                 2,
                 {"\t\t\t<Vorname>Lea</Vorname>\n", "\t\t\t<Faecher/>\n",
                  "\t\t\t<Versetzungsvermerk/>\n", "\t\t\t<FTG/>\n"}},
        // The header comes from the report shown when the export starts.
        EdgeCase{"HeaderFromTheShownReport",
                 2,
                 nullptr,
                 [](samplegen::ReportFileTables& tables) {
                     // Changes the second report alone. The hook below then shows that report, so
                     // the header must say 7c while the first element still says 7b.
                     for (auto& [field, value] : tables.reports[1].named)
                         if (field == "Klasse") value = tablewriter::Value::Text("7c");
                 },
                 [](ReportSession& s) { s.ShowNext(); },
                 0,
                 {"\t<Klasse>7c</Klasse>\n\t<Zeugnisse>\n", "\t\t\t<Klasse>7b</Klasse>\n"}}),
    [](const ::testing::TestParamInfo<EdgeCase>& param) { return param.param.name; });

// A failure while the reports are walked leaves the earlier file of that name as it was and no
// temporary file behind.
TEST_F(GradeExportTest, FailedExportKeepsTheEarlierFile) {
    ReportSession session(Options());
    ASSERT_TRUE(session.Open(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6").Opened());
    scratch_.Write("out/Notendatei.xml", "fr\xC3\xBCher");
    EXPECT_THROW(ExportGradeFile(session, scratch_.Path("out/Notendatei.xml"), kVersion,
                                 [](int done, int) {
                                     // Throws from inside the export once the third of 24 reports
                                     // is done. The exception has to reach the caller, and the
                                     // same session is used again for the second attempt below.
                                     if (done == 3) throw std::runtime_error("abgebrochen");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(scratch_.Read("out/Notendatei.xml"), "fr\xC3\xBCher");
    // Comparing the whole listing, not just looking for the file, is what reveals a leftover
    // temporary file.
    EXPECT_EQ(scratch_.List("out"), std::vector<std::string>{"Notendatei.xml"});

    // A folder that does not exist: a clear error, nothing written.
    EXPECT_THROW(ExportGradeFile(session, scratch_.Path("fehlt/Notendatei.xml"), kVersion),
                 SaveError);
}

// Reading the documents ahead on other threads changes nothing the walk gives: the same file,
// the same warnings for the same reports, the same report shown at the end. The class mixes
// reports with documents, one without ("TIF") and two whose documents cannot be read.
TEST_F(GradeExportTest, ReadingAheadGivesWhatTheWalkGivesAlone) {
    SampleClass klasse = samplegen::ComprehensiveClass7b();
    klasse.pupils.resize(9);
    klasse.reports.resize(9);
    klasse.reports[2].form_type = "TIF";
    samplegen::ReportFileTables tables = samplegen::TablesOf(klasse);
    // Opens 5001 nested groups and closes none of them. The checks below expect such a document to
    // be reported as failed.
    const std::string too_deep = "{\\rtf1" + std::string(5000, '{');
    tables.reports[4].named.back().second.bytes = too_deep;
    tables.reports[8].named.back().second.bytes = too_deep;
    samplegen::WriteReportFile(scratch_.Path("class.qb6"), tables);

    struct Warnings : ReportSessionObserver {
        explicit Warnings(const ReportSession& s) : session(s) {}
        void DocumentLoadFailed(const std::string&, const std::string& detail) override {
            // Notes the record number at the moment of the call, so a warning raised while another
            // report is current would change the text and break the comparison.
            seen.push_back(std::to_string(session.RecNo()) + ": " + detail);
        }
        const ReportSession& session;
        std::vector<std::string> seen;
    };
    struct Walk {
        std::string xml;
        std::vector<std::string> warnings;
        std::string shown;
        // Defaulting this operator also declares a defaulted ==, which the comparison of two walks
        // uses.
        auto operator<=>(const Walk&) const = default;
    };
    auto walk = [&](unsigned read_ahead) {
        ReportSession session(Options());
        EXPECT_TRUE(session.Open(scratch_.Path("class.qb6")).Opened());
        Warnings warnings(session);
        session.AddObserver(&warnings);
        // Braced initialisers are evaluated from left to right, so the position text is read after
        // the build has finished walking.
        Walk result{BuildGradeFile(session, kVersion, {}, read_ahead), {}, session.PositionText()};
        // The observer is destroyed before the session, being declared after it, so it must be
        // taken off the session first.
        session.RemoveObserver(&warnings);
        result.warnings = warnings.seen;
        return result;
    };
    // Zero workers is the baseline. Its warnings are checked first, as two equally wrong walks
    // would also compare equal: indexes 4 and 8 are records 5 and 9.
    const Walk alone = walk(0);
    ASSERT_EQ(alone.warnings.size(), 2u);
    EXPECT_EQ(alone.warnings[0].substr(0, 3), "5: ");
    EXPECT_EQ(alone.warnings[1].substr(0, 3), "9: ");
    EXPECT_EQ(Count(alone.xml, "\t\t<Zeugnis "), 9u);
    // Twelve workers are more than the nine reports, so some have nothing to do.
    for (unsigned workers : {1u, 2u, 4u, 12u}) {
        SCOPED_TRACE(workers);
        EXPECT_TRUE(walk(workers) == alone);
    }
}

TEST_F(GradeExportTest, NothingHappensWithoutAnOpenFileOrAName) {
    ReportSession session(Options());
    EXPECT_FALSE(ExportGradeFile(session, scratch_.Path("a.xml"), kVersion));
    ASSERT_TRUE(session.Open(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6").Opened());
    EXPECT_FALSE(ExportGradeFile(session, "", kVersion));
    // Looks for the extension instead of an empty folder, since the session's work folder may be
    // listed as well.
    for (const auto& entry : scratch_.List())
        EXPECT_EQ(entry.find(".xml"), std::string::npos) << entry;
}

}  // namespace
}  // namespace qb6
