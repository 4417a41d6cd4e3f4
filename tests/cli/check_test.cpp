// qb6 check as a process: findings as lines and as JSON, and the exit codes 0, 3 and 4.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "run_process.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"

namespace {

using qb6::samplegen::SampleClass;
using qb6::testing::Scratch;
using Outcome = qb6::testing::ProcessOutcome;

// Runs the real tool in a scratch folder with three prepared files: one clean, one with an empty
// grade (a warning) and one with an unknown grade text (an error). The tests combine them to reach
// the different exit codes.
class CheckCommandTest : public ::testing::Test {
  protected:
    // The tool starts inside the scratch folder, so the paths in its output stay relative and can
    // be compared word for word. TMPDIR points into the same folder, and the empty stdin keeps the
    // tool from waiting for input. The arguments go to the shell as they stand, so they may hold
    // several paths or options.
    Outcome Run(const std::string& arguments) {
        return qb6::testing::RunCaptured("cd '" + scratch_.Root() + "' && TMPDIR='" +
                                         scratch_.Path("tmp") + "' '" + QB6_TOOL + "' check " +
                                         arguments + " </dev/null");
    }

    // The first pupil of class 7b (a clean report), changed by `edit`, at `name`.
    void WriteClass(const std::string& name, const std::function<void(SampleClass&)>& edit = {}) {
        SampleClass c = qb6::samplegen::ComprehensiveClass7b();
        c.pupils.resize(1);
        c.reports.resize(1);
        if (edit) edit(c);
        qb6::samplegen::WriteReportFile(scratch_.Path(name), qb6::samplegen::TablesOf(c));
    }

    void SetUp() override {
        // Both folders have to exist first: Run names tmp as TMPDIR, and the files below are
        // written into in.
        std::filesystem::create_directories(scratch_.Path("tmp"));
        std::filesystem::create_directories(scratch_.Path("in"));
        WriteClass("in/sauber.qb6");
        WriteClass("in/leer.qb6", [](SampleClass& c) {
            for (auto& [field, value] : c.reports[0].fields)
                if (field == "Note_Musik@zeugnis") value = "";
        });
        WriteClass("in/falsch.qb6", [](SampleClass& c) {
            for (auto& [field, value] : c.reports[0].fields)
                if (field == "Note_Kunst@zeugnis") value = "sehr gut bis gut";
        });
    }

    Scratch scratch_;
};

TEST_F(CheckCommandTest, ExitCodeTellsTheWorstFinding) {
    // The worst finding decides over several files: clean plus warning gives 3, and the folder
    // gives 4 because of falsch.qb6. A missing file ranks as an error, 4, while a call without a
    // path is a wrong call and gives 2.
    const struct {
        const char* arguments;
        int exit_code;
    } cases[] = {
        {"in/sauber.qb6", 0},
        {"in/leer.qb6", 3},
        {"in/falsch.qb6", 4},
        {"in/sauber.qb6 in/leer.qb6", 3},
        {"in", 4},  // a folder: all its report files
        {"in/fehlt.qb6", 4},
        {"", 2},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.arguments << "\n"
                                                  << outcome.out << outcome.err;
    }
}

TEST_F(CheckCommandTest, LinesNameFileReportPupilAndField) {
    const Outcome outcome = Run("in/falsch.qb6 in/leer.qb6");
    // A file's findings come first and its summary line closes it. The sentence uses the short
    // field name, the bracket at the end the full one.
    EXPECT_EQ(outcome.out,
              "in/falsch.qb6: Zeugnis 1 (Jonas Albrecht): Fehler: Note „Kunst“ ist weder eine "
              "Note noch ein Teilnahmevermerk: „sehr gut bis gut“. [Note_Kunst@zeugnis]\n"
              "in/falsch.qb6: 1 Zeugnisse geprüft, 1 Fehler, 0 Warnungen\n"
              "in/leer.qb6: Zeugnis 1 (Jonas Albrecht): Warnung: Note „Musik“ ist leer und wird "
              "als „---“ gedruckt. [Note_Musik@zeugnis]\n"
              "in/leer.qb6: 1 Zeugnisse geprüft, 0 Fehler, 1 Warnungen\n");
}

TEST_F(CheckCommandTest, JsonHoldsEveryFindingOfEveryFile) {
    const Outcome outcome = Run("in --json");
    EXPECT_EQ(outcome.exit_code, 4);
    const nlohmann::json result = nlohmann::json::parse(outcome.out);
    // Fatal, because result is const and indexing its array past the end is undefined.
    ASSERT_EQ(result["files"].size(), 3u);
    EXPECT_EQ(result["errors"], 1);
    EXPECT_EQ(result["warnings"], 1);
    // The folder's files come in name order: falsch.qb6, leer.qb6, sauber.qb6.
    const nlohmann::json& falsch = result["files"][0];
    EXPECT_EQ(falsch["path"], "in/falsch.qb6");
    EXPECT_EQ(falsch["reports"], 1);
    ASSERT_EQ(falsch["findings"].size(), 1u);
    const nlohmann::json& finding = falsch["findings"][0];
    EXPECT_EQ(finding["severity"], "error");
    EXPECT_EQ(finding["kind"], "unknown-grade");
    EXPECT_EQ(finding["position"], 1);
    // Report and pupil carry different ids, so mixing them up would fail here.
    EXPECT_EQ(finding["report_id"], 501);
    EXPECT_EQ(finding["pupil_id"], 101);
    EXPECT_EQ(finding["pupil"], "Jonas Albrecht");
    EXPECT_EQ(finding["field"], "Note_Kunst@zeugnis");
    EXPECT_EQ(result["files"][2]["findings"].size(), 0u);  // sauber.qb6
}

// A file that cannot be opened is one error, with the words every command uses for it; a FIFO
// is refused without waiting for a writer.
TEST_F(CheckCommandTest, FilesThatCannotBeOpenedAreOneErrorEach) {
    // Without this check a failed mkfifo would leave the second path missing, and the wrong
    // refusal would be tested.
    ASSERT_EQ(mkfifo(scratch_.Path("rohr.qb6").c_str(), 0600), 0);
    const Outcome outcome = Run("fehlt.qb6 rohr.qb6");
    EXPECT_EQ(outcome.exit_code, 4) << outcome.err;
    // Each refused file counts as one error with 0 reports checked, and the run goes on to the
    // next file.
    EXPECT_EQ(outcome.out,
              "fehlt.qb6: Fehler: Die Datei wurde nicht gefunden: fehlt.qb6\n"
              "fehlt.qb6: 0 Zeugnisse geprüft, 1 Fehler, 0 Warnungen\n"
              "rohr.qb6: Fehler: Das ist keine gewöhnliche Datei (Gerät, FIFO oder Socket): "
              "rohr.qb6\n"
              "rohr.qb6: 0 Zeugnisse geprüft, 1 Fehler, 0 Warnungen\n");
}

TEST_F(CheckCommandTest, HelpNamesTheExitCodes) {
    const Outcome outcome = Run("--help");
    EXPECT_EQ(outcome.exit_code, 0);
    // Looks for the two phrases alone, so the rest of the help text can change freely.
    EXPECT_NE(outcome.out.find("3 nur Warnungen"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("4 Fehler"), std::string::npos) << outcome.out;
}

}  // namespace
