// qb6 info as a process: its output, its exit codes and the work folder it leaves behind.

#include <gtest/gtest.h>

#include <string>

#include "run_process.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"

namespace {

using qb6::testing::Scratch;
using Outcome = qb6::testing::ProcessOutcome;

// Every test starts with its own scratch folder, in which SetUp writes two report files and a
// plain text file. The tests then run the real tool through a shell and compare its exit code,
// stdout and stderr.
class InfoTest : public ::testing::Test {
  protected:
    // Runs qb6 info with the temporary folder pointing into the scratch folder.
    Outcome Info(const std::string& arguments, const std::string& environment = "") {
        // The shell parses this line, so callers quote paths inside `arguments` themselves.
        // `environment` stays unquoted before the tool's name, which makes NAME=value an
        // assignment for this one run.
        Outcome outcome =
            qb6::testing::RunCaptured("TMPDIR='" + scratch_.Path("tmp") + "' " + environment +
                                      " '" + QB6_TOOL + "' info " + arguments);
        // Checked here so that refused runs are held to it as well as successful ones.
        EXPECT_TRUE(scratch_.List("tmp").empty()) << "work folder left behind";
        return outcome;
    }

    void SetUp() override {
        // TMPDIR names this folder, and Info does not create it.
        std::filesystem::create_directories(scratch_.Path("tmp"));
        using namespace qb6::samplegen;
        WriteReportFile(scratch_.Path("7b.qb6"), TablesOf(ComprehensiveClass7b()));
        WriteReportFile(scratch_.Path("9c.qb6"), TablesOf(EncryptedClass9c()));
        scratch_.Write("text.qb6", "keine Zeugnisdatei\n");
    }

    Scratch scratch_;
};

TEST_F(InfoTest, ShowsKindFilesFieldsAndRecordCounts) {
    Outcome outcome = Info("'" + scratch_.Path("7b.qb6") + "'");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.starts_with("Art: QB6\nDateien: 5\n")) << outcome.out;
    // The space after the name ends it; what follows on that line is left open.
    EXPECT_NE(outcome.out.find("  QB6_Zeugnisse.dat "), std::string::npos);
    EXPECT_NE(outcome.out.find("Tabelle QB6_Schueler\n  RecordCount: 24\n  Felder: ID SNR Name"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("Tabelle QB6_Zeugnisse\n  RecordCount: 24\n"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

TEST_F(InfoTest, RefusedFilesAndErrorsExitWithOne) {
    struct Case {
        std::string arguments, environment, error;
    };
    // In order: no report file at all, a wrong archive password from the environment, and a table
    // password that was not given.
    const Case cases[] = {
        {"'" + scratch_.Path("text.qb6") + "'", "",
         "qb6: " + scratch_.Path("text.qb6") +
             ": Die ausgewählte Zeugnisdatei enthält keine gültigen Daten\n"},
        {"'" + scratch_.Path("7b.qb6") + "'", "QB6_ARCHIVE_PASSWORD=anders",
         "qb6: " + scratch_.Path("7b.qb6") + ": Die Zeugnisdatei konnte nicht gelesen werden.\n"},
        {"'" + scratch_.Path("9c.qb6") + "'", "",
         "qb6: DBISAM Engine Error # 10498 Insufficient rights to the table 'QB6_Schueler', a "
         "password is required\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments + " " + c.environment);
        Outcome outcome = Info(c.arguments, c.environment);
        EXPECT_EQ(outcome.exit_code, 1);
        // Compares the whole of stderr, so an additional warning would fail the case too.
        EXPECT_EQ(outcome.err, c.error);
    }
    // The file of the last case opens once the password is given, so only its absence caused the
    // refusal.
    Outcome with_password = Info("'" + scratch_.Path("9c.qb6") + "' --password Rosenberg-9c");
    EXPECT_EQ(with_password.exit_code, 0) << with_password.err;
}

// On a terminal, info asks for a table password as every command that opens a report file does.
// The answer comes after a pause: the prompt drops what was typed before it.
TEST_F(InfoTest, AsksForTheTablePasswordOnATerminal) {
    const std::string command = "TMPDIR='" + scratch_.Path("tmp") + "' '" + QB6_TOOL + "' info '" +
                                scratch_.Path("9c.qb6") + "'";
    // `script` runs the command on a pseudo-terminal, and its -e hands on the command's exit code,
    // which becomes that of the pipeline.
    const Outcome outcome =
        qb6::testing::RunCaptured("(sleep 3; printf 'Rosenberg-9c\\n') | timeout 30 script -qec " +
                                  qb6::testing::ShellQuote(command) + " /dev/null");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("Passwort für die Tabelle 'QB6_Schueler'"), std::string::npos)
        << outcome.out;
    // The terminal turns each newline into \r\n, unlike the captured output in the tests above.
    EXPECT_NE(outcome.out.find("Tabelle QB6_Zeugnisse\r\n  RecordCount: 5"), std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("Rosenberg-9c"), std::string::npos)
        << "the typed password is not echoed";
}

}  // namespace
