// qb6 list, export and fields as processes: their output, files and exit codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "run_process.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"
#include "tablewriter/table_writer.h"

namespace {

using qb6::testing::Scratch;
using Outcome = qb6::testing::ProcessOutcome;

// The tests run list, export and fields on a small input folder and check output, files and exit
// codes. SetUp fills that folder with two copies of one class, an encrypted class that needs a
// password, and a text file that is no report file. Run also checks after each call, failed ones
// included, that qb6 has emptied its work folder. Failed work gives exit code 1, and arguments
// that cannot be carried out give 2.
class ReportCommandsTest : public ::testing::Test {
  protected:
    Outcome Run(const std::string& arguments) {
        Outcome outcome = qb6::testing::RunCaptured("cd '" + scratch_.Root() + "' && TMPDIR='" +
                                                    scratch_.Path("tmp") + "' '" + QB6_TOOL + "' " +
                                                    arguments + " </dev/null");
        // TMPDIR points to this folder, so whatever qb6 leaves there is its own. It must exist
        // before the first call, which SetUp sees to.
        EXPECT_TRUE(scratch_.List("tmp").empty()) << "work folder left behind";
        return outcome;
    }

    void SetUp() override {
        std::filesystem::create_directories(scratch_.Path("tmp"));
        std::filesystem::create_directories(scratch_.Path("in"));
        // The capital extension checks that a folder export finds files whatever the case. The
        // same content under two names makes both exports ask for one output name.
        for (const char* name : {"in/7b.qb6", "in/7b-kopie.QB6"})
            std::filesystem::copy_file(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6",
                                       scratch_.Path(name));
        std::filesystem::copy_file(QB6_SOURCE_DIR "/samples/Klasse_9c_verschluesselt.qb6",
                                   scratch_.Path("in/9c.qb6"));
        scratch_.Write("in/liesmich.txt", "keine Zeugnisdatei\n");
    }

    Scratch scratch_;
};

TEST_F(ReportCommandsTest, ListShowsOneLinePerReport) {
    Outcome outcome = Run("list in/7b.qb6");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.starts_with("1\t501\t101\tJonas Albrecht\t7b\tQBZ\n")) << outcome.out;
    // The leading line break ties the match to the start of a line.
    EXPECT_NE(outcome.out.find("\n24\t524\t124\tFrieda Zimmermann\t7b\tQBZ\n"), std::string::npos);
    // One line for each of the 24 reports means no header and no summary on standard output.
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 24);

    outcome = Run("list in/9c.qb6 --password Rosenberg-9c");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.starts_with("1\t501\t101\tCan Arslan\t9c\tQBZ\n")) << outcome.out;

    outcome = Run("list in/liesmich.txt");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("Die ausgewählte Zeugnisdatei enthält keine gültigen Daten"),
              std::string::npos)
        << outcome.err;
}

TEST_F(ReportCommandsTest, ExportWritesTheGradeFileWhereAsked) {
    // Without -o: the preset name in the current folder.
    Outcome outcome = Run("export in/7b.qb6");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    const std::string xml = scratch_.Read("Zeugnisdaten 2024-2025-2_7b.xml");
    EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Zeugnisdaten>\n"));
    // The message goes to standard error, which keeps standard output free for the data that "-o
    // -" sends there.
    EXPECT_NE(outcome.err.find("Notendatei gespeichert: ./Zeugnisdaten 2024-2025-2_7b.xml"),
              std::string::npos)
        << outcome.err;

    // "-o -": the same file on stdout; -o FILE: exactly that file.
    outcome = Run("export in/7b.qb6 -o -");
    EXPECT_EQ(outcome.out, xml);
    outcome = Run("export in/7b.qb6 -o eigene.xml");
    EXPECT_EQ(scratch_.Read("eigene.xml"), xml);
    // An output ending in "/" is a folder, made when missing.
    EXPECT_EQ(Run("export in/7b.qb6 -o neu/").exit_code, 0);
    EXPECT_EQ(scratch_.Read("neu/Zeugnisdaten 2024-2025-2_7b.xml"), xml);
}

TEST_F(ReportCommandsTest, ExportOfAFolderWritesOneFilePerReportFile) {
    // The encrypted class needs its password: it fails, the others are written all the same.
    Outcome outcome = Run("export in -o out");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("a password is required"), std::string::npos) << outcome.err;
    // Both copies lead to the same preset name; the second gets " (2)" instead of replacing the
    // first.
    EXPECT_EQ(scratch_.List("out"), (std::vector<std::string>{"Zeugnisdaten 2024-2025-2_7b (2).xml",
                                                              "Zeugnisdaten 2024-2025-2_7b.xml"}));

    outcome = Run("export in -o out2 --password Rosenberg-9c");
    // The password does not disturb the files that need none, and the text file is passed over,
    // although naming it directly is an error.
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(scratch_.List("out2"),
              (std::vector<std::string>{"Zeugnisdaten 2024-2025-2_7b (2).xml",
                                        "Zeugnisdaten 2024-2025-2_7b.xml",
                                        "Zeugnisdaten 2024-2025-2_9c.xml"}));
    // Several grade files cannot share one output stream.
    EXPECT_EQ(Run("export in -o -").exit_code, 2);
}

TEST_F(ReportCommandsTest, FieldsShowsOneReportsDocument) {
    Outcome outcome = Run("fields in/7b.qb6 --report 24");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.starts_with("{\n  \"form\": \"wptools\",")) << outcome.out;
    EXPECT_NE(outcome.out.find("\"Note_AG@zeugnis\",\n      \"tg\""), std::string::npos);

    outcome = Run("fields in/7b.qb6 --report 8 --merged");
    EXPECT_NE(outcome.out.find("\"Note_Sport@zeugnis\",\n      \"befreit\""), std::string::npos)
        << outcome.out;

    // 25 is a valid number that this file of 24 reports does not have, so the work fails; 0 can be
    // no report number at all and is refused as an argument.
    EXPECT_EQ(Run("fields in/7b.qb6 --report 25").exit_code, 1);
    EXPECT_EQ(Run("fields in/7b.qb6 --report 0").exit_code, 2);
}

TEST_F(ReportCommandsTest, UnreadableDocumentIsWarnedAboutOnceOnOneLine) {
    qb6::samplegen::SampleClass c = qb6::samplegen::ComprehensiveClass7b();
    // Pupils and reports are cut to the same length so that they still belong together.
    c.pupils.resize(2);
    c.reports.resize(2);
    qb6::samplegen::ReportFileTables tables = qb6::samplegen::TablesOf(c);
    // The binding is a reference, so the new value lands in the table itself. 100000 groups are
    // opened and none is closed: the reader has to give up with an error rather than run out of
    // stack. Only the first report is spoiled.
    for (auto& [column, value] : tables.reports[0].named)
        if (column == "Zeugnisdaten")
            value = qb6::tablewriter::Value::Blob("{\\rtf1" + std::string(100000, '{'));
    qb6::samplegen::WriteReportFile(scratch_.Path("in/kaputt.qb6"), tables);

    // The text stops at the bracket because the detail inside it is not part of this check.
    const std::string warning =
        "qb6: Warnung: Zeugnis 1: Datenbankfehler: Das Zeugnis konnte nicht richtig gelesen "
        "werden. (";
    for (const char* command : {"list", "export -o - ", "fields --report 1"}) {
        const Outcome outcome = Run(std::string(command) + " in/kaputt.qb6");
        // An unreadable document is a warning, so the command still succeeds.
        EXPECT_EQ(outcome.exit_code, 0) << command << "\n" << outcome.err;
        const size_t first = outcome.err.find(warning);
        EXPECT_NE(first, std::string::npos) << command << "\n" << outcome.err;
        // The search goes on behind the first warning and uses just its beginning, so a repeat
        // with other wording is found too.
        EXPECT_EQ(outcome.err.find("Warnung: Zeugnis 1:", first + warning.size()),
                  std::string::npos)
            << command << "\n"
            << outcome.err;
    }
}

}  // namespace
