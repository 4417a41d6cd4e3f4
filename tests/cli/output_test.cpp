// Output that is never lost or misplaced, and inputs that cannot stall a command: qb6 as a
// process on full devices, special files and files it must not replace; render --each and
// several files in one call.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run_process.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using qb6::testing::Scratch;
using Outcome = qb6::testing::ProcessOutcome;

// Each test runs qb6 through a shell inside its own scratch folder and judges it by exit code, by
// the two output streams and by what then lies in the folder. SetUp puts three entries there
// first: the folder tmp, a report file and a two-page letter. Run builds the command line, while
// Mode and scratch_ inspect the result. Checks that list the whole folder count those three
// entries too, so a file added in SetUp changes them.
class OutputTest : public ::testing::Test {
  protected:
    // Runs qb6 in the scratch folder; `prefix` comes before it in the same shell.
    Outcome Run(const std::string& arguments, const std::string& prefix = "") {
        // The prefix lands between "cd" and the variable assignments, so it has to bring its own
        // closing semicolon. A hanging qb6 is ended by timeout with exit code 124, which fails a
        // test that expects 1 instead of blocking the whole run.
        return qb6::testing::RunCaptured("cd '" + scratch_.Root() + "' && " + prefix + " TMPDIR='" +
                                         scratch_.Path("tmp") +
                                         "' QT_QPA_PLATFORM=offscreen timeout 60 '" + QB6_TOOL +
                                         "' " + arguments + " </dev/null");
    }

    void SetUp() override {
        fs::create_directories(scratch_.Path("tmp"));
        fs::copy_file(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6", scratch_.Path("7b.qb6"));
        scratch_.Write("brief.rtf",
                       "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                       "\\pard\\f0\\fs24 Seite eins\\par\\page Seite zwei\\par}");
    }

    // lstat does not follow a symbolic link, so a link is reported as a link. The result holds the
    // file type and the permissions together; mask it with 07777 to get the permissions alone.
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info.st_mode;
    }

    Scratch scratch_;
};

TEST_F(OutputTest, StandardOutputOnAFullDeviceIsAnError) {
    // /dev/full can be opened, but writing to it fails with ENOSPC. Short output may stay in a
    // buffer until the final flush, so a failure that late has to reach the exit code as well.
    for (const char* arguments :
         {"list 7b.qb6", "export 7b.qb6 -o -", "info 7b.qb6", "doc brief.rtf", "--help"}) {
        const Outcome outcome = Run(std::string(arguments) + " >/dev/full");
        EXPECT_EQ(outcome.exit_code, 1) << arguments;
        EXPECT_NE(outcome.err.find("qb6: Die Ausgabe konnte nicht geschrieben werden"),
                  std::string::npos)
            << arguments << "\n"
            << outcome.err;
    }
}

TEST_F(OutputTest, OnlyWritableRegularFilesAreReplaced) {
    scratch_.Write("anderes.txt", "bleibt");
    // Both links lead to anderes.txt. Writing through a link would change that text, and renaming
    // a new file over it would remove the link; the checks after the loop notice either.
    fs::create_symlink("anderes.txt", scratch_.Path("link.xml"));
    fs::create_symlink("anderes.txt", scratch_.Path("link.pdf"));
    // Opening a FIFO for writing blocks until somebody reads from it, so the refusal has to come
    // before the open.
    ASSERT_EQ(mkfifo(scratch_.Path("fifo.xml").c_str(), 0600), 0);
    scratch_.Write("fest.xml", "schreibgeschützt");
    // This leaves mode 0440. Replacing a file by renaming needs write permission on the folder
    // only, so the file's own mode must be looked at separately.
    fs::permissions(scratch_.Path("fest.xml"), fs::perms::owner_read | fs::perms::group_read);
    struct Case {
        std::string arguments, message;
    };
    const Case cases[] = {
        {"export 7b.qb6 -o link.xml", "ist ein symbolischer Link"},
        {"render brief.rtf -o link.pdf", "ist ein symbolischer Link"},
        {"export 7b.qb6 -o fifo.xml", "keine gewöhnliche Datei (Gerät, FIFO oder Socket)"},
        {"export 7b.qb6 -o fest.xml", "schreibgeschützt"},
        {"render brief.rtf -o fest.xml", "schreibgeschützt"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exit_code, 1) << c.arguments;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                  << outcome.err;
    }
    EXPECT_EQ(scratch_.Read("anderes.txt"), "bleibt");
    EXPECT_TRUE(S_ISLNK(Mode(scratch_.Path("link.xml"))));
    EXPECT_TRUE(S_ISFIFO(Mode(scratch_.Path("fifo.xml"))));
    EXPECT_EQ(scratch_.Read("fest.xml"), "schreibgeschützt");
    // Three entries from SetUp and five from this test: a leftover temporary file would be a
    // ninth.
    EXPECT_EQ(scratch_.List(""),
              (std::vector<std::string>{"7b.qb6", "anderes.txt", "brief.rtf", "fest.xml",
                                        "fifo.xml", "link.pdf", "link.xml", "tmp"}))
        << "no temporary file left";

    // A file that may be replaced keeps its permissions.
    scratch_.Write("eigen.xml", "alt");
    fs::permissions(scratch_.Path("eigen.xml"), fs::perms(0640));
    ASSERT_EQ(Run("export 7b.qb6 -o eigen.xml").exit_code, 0);
    // Mode gives 0100640 for this regular file; the mask leaves 0640.
    EXPECT_EQ(Mode(scratch_.Path("eigen.xml")) & 07777, 0640u);
    EXPECT_NE(scratch_.Read("eigen.xml"), "alt");
}

TEST_F(OutputTest, AFullDiskLeavesTheEarlierPdfAlone) {
    // A file size limit makes the disk full for this process alone: writes fail with EFBIG.
    scratch_.Write("brief.pdf", "alt");
    // With SIGXFSZ ignored, which a started program inherits, a write past the limit returns
    // EFBIG; otherwise the signal would end qb6 before it could report anything.
    const Outcome outcome = Run("render brief.rtf -o brief.pdf", "trap '' XFSZ; ulimit -f 4;");
    EXPECT_EQ(outcome.exit_code, 1) << outcome.out;
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(
        outcome.err.find("\"brief.pdf\" konnte nicht gespeichert werden: Die Datei wird zu groß."),
        std::string::npos)
        << outcome.err;
    EXPECT_EQ(scratch_.Read("brief.pdf"), "alt");
    // The three entries from SetUp and brief.pdf.
    EXPECT_EQ(scratch_.List("").size(), 4u) << "no temporary file left";
}

TEST_F(OutputTest, InputsThatAreNoRegularFilesAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo(scratch_.Path("fifo.rtf").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(scratch_.Path("fifo.qb6").c_str(), 0600), 0);
    // Reading /dev/zero has no end. Unlike an output, an input link is followed, and the message
    // speaks of the device behind it.
    fs::create_symlink("/dev/zero", scratch_.Path("null.rtf"));
    fs::create_directories(scratch_.Path("ordner.rtf"));
    struct Case {
        std::string arguments, message;
    };
    const std::string special = "Das ist keine gewöhnliche Datei (Gerät, FIFO oder Socket): ";
    const Case cases[] = {
        {"doc fifo.rtf", special + "fifo.rtf"},
        {"render fifo.rtf", special + "fifo.rtf"},
        {"doc null.rtf", special + "null.rtf"},
        {"render null.rtf", special + "null.rtf"},
        {"list fifo.qb6", special + "fifo.qb6"},
        {"info fifo.qb6", special + "fifo.qb6"},
        {"render fifo.qb6", special + "fifo.qb6"},
        {"render ordner.rtf", "Das ist ein Ordner, keine Datei: ordner.rtf"},
        {"doc ordner.rtf", "Das ist ein Ordner, keine Datei: ordner.rtf"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exit_code, 1) << c.arguments;
        // The whole error text is compared, so a second message would fail the test too.
        EXPECT_EQ(outcome.err, "qb6: " + c.message + "\n") << c.arguments;
    }
}

TEST_F(OutputTest, RenderEachWritesOnePrintedPdfPerPupil) {
    const Outcome each = Run("render 7b.qb6 --each zeugnisse");
    ASSERT_EQ(each.exit_code, 0) << each.err;
    EXPECT_EQ(scratch_.List("zeugnisse").size(), 24u);
    EXPECT_NE(each.out.find("zeugnisse/Zeugnis 7b Albrecht, Jonas.pdf: 1 Seiten\n"),
              std::string::npos)
        << each.out;
    // As printed: the same text as the merged rendering of that report.
    const Outcome merged = Run("render 7b.qb6 --report 1 --merged -o eins.pdf");
    ASSERT_EQ(merged.exit_code, 0) << merged.err;
    const Outcome a = qb6::testing::RunCaptured(
        "pdftotext '" + scratch_.Path("zeugnisse/Zeugnis 7b Albrecht, Jonas.pdf") + "' -");
    const Outcome b = qb6::testing::RunCaptured("pdftotext '" + scratch_.Path("eins.pdf") + "' -");
    // The text is compared only if pdftotext ran; without that tool the shell gives a nonzero code
    // and this part is skipped.
    if (a.exit_code == 0) {
        EXPECT_EQ(a.out, b.out);
        EXPECT_NE(a.out.find("Albrecht"), std::string::npos);
    }
    // Options that do not fit the input or each other give 2, not the 1 of failed work.
    EXPECT_EQ(Run("render brief.rtf --each x").exit_code, 2);
    EXPECT_EQ(Run("render 7b.qb6 --each x -o y.pdf").exit_code, 2);
}

TEST_F(OutputTest, SeveralFilesInOneCall) {
    fs::copy_file(scratch_.Path("7b.qb6"), scratch_.Path("kopie.qb6"));
    const Outcome render = Run("render 7b.qb6 brief.rtf kopie.qb6 -o pdf --report 2");
    // brief.rtf has no reports: its refusal does not stop the others.
    EXPECT_EQ(render.exit_code, 2) << render.err;
    EXPECT_EQ(render.out, "pdf/7b.pdf: 1 Seiten\npdf/kopie.pdf: 1 Seiten\n");
    const Outcome both = Run("render 7b.qb6 brief.rtf -o pdf");
    EXPECT_EQ(both.exit_code, 0) << both.err;
    // 24 reports of one page each, and the letter's two pages, split by its \page.
    EXPECT_EQ(both.out, "pdf/7b.pdf: 24 Seiten\npdf/brief.pdf: 2 Seiten\n");
    // kopie.pdf is still there from the first call.
    EXPECT_EQ(scratch_.List("pdf"), (std::vector<std::string>{"7b.pdf", "brief.pdf", "kopie.pdf"}));
    // Two classes with the same pupils: one folder each, nothing replaced.
    const Outcome each = Run("render 7b.qb6 kopie.qb6 --each zeugnisse --report 1");
    EXPECT_EQ(each.exit_code, 0) << each.err;
    // With a single input the PDFs lie directly in the target folder; with two, each input gets a
    // subfolder named after its file.
    EXPECT_EQ(each.out,
              "zeugnisse/7b/Zeugnis 7b Albrecht, Jonas.pdf: 1 Seiten\n"
              "zeugnisse/kopie/Zeugnis 7b Albrecht, Jonas.pdf: 1 Seiten\n");
}

}  // namespace
