// qb6 render as a process: PDF and PNG output of a stored document and of a report file,
// and its refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "run_process.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

using Outcome = qb6::testing::ProcessOutcome;

// Gives each test its own scratch folder with brief.rtf and an empty tmp, and runs the tool inside
// it, so relative paths in arguments and expected messages refer to that folder.
class RenderCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(folder_ / "tmp");
        // A small document: a page break makes two pages.
        std::ofstream(folder_ / "brief.rtf", std::ios::binary)
            << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
               "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
               "\\pard\\f0\\fs24 Seite eins\\par\\page Seite zwei\\par}";
    }

    // The display variables are unset so that rendering has to work without a screen. TMPDIR
    // points into the fixture, where a test can look for leftovers, and standard input is empty.
    // The arguments enter the shell line unquoted, so one string can carry several of them.
    Outcome Run(const std::string& arguments) {
        return qb6::testing::RunCaptured("cd '" + folder_.string() + "' && env -u DISPLAY -u " +
                                         "WAYLAND_DISPLAY -u QT_QPA_PLATFORM TMPDIR='" +
                                         (folder_ / "tmp").string() + "' '" + QB6_TOOL + "' " +
                                         arguments + " </dev/null");
    }

    // The page count that pdfinfo reports, or -1 without pdfinfo.
    int PdfPages(const fs::path& pdf) {
        const Outcome info = qb6::testing::RunCaptured("pdfinfo '" + pdf.string() + "'");
        // A missing pdfinfo ends here with the shell's 127, and so does a PDF that pdfinfo
        // rejects.
        if (info.exit_code != 0) return -1;
        std::smatch match;
        if (!std::regex_search(info.out, match, std::regex("Pages:\\s+(\\d+)"))) return -1;
        return std::stoi(match[1]);
    }

    // Must stay declared before folder_, whose initializer reads it, since members are initialized
    // in the order of their declaration.
    qb6::testing::Scratch scratch_;
    fs::path folder_ = scratch_.Root();
};

TEST_F(RenderCommand, StoredDocumentToPdfAndPng) {
    Outcome pdf = Run("render brief.rtf");
    ASSERT_EQ(pdf.exit_code, 0) << pdf.err;
    EXPECT_EQ(pdf.out, "brief.pdf: 2 Seiten\n");
    EXPECT_EQ(pdf.err, "");
    const int pages = PdfPages(folder_ / "brief.pdf");
    // The tool's own count is checked above in any case; this second opinion counts only where
    // pdfinfo gave one.
    if (pages >= 0) {
        EXPECT_EQ(pages, 2);
    }

    Outcome png = Run("render brief.rtf --png bilder --dpi 30 --markers");
    ASSERT_EQ(png.exit_code, 0) << png.err;
    EXPECT_TRUE(fs::exists(folder_ / "bilder" / "brief-1.png"));
    EXPECT_TRUE(fs::exists(folder_ / "bilder" / "brief-2.png"));
    // Page numbers in the names start at 1, so a third picture would mean a page too many.
    EXPECT_FALSE(fs::exists(folder_ / "bilder" / "brief-3.png"));
}

// A page too large for the asked resolution is drawn at the highest one that fits, and the
// command says so.
TEST_F(RenderCommand, HugePagePicturesAreBoundedAndTold) {
    // 31680 twips at 1440 to the inch make 22 inches, so 300 dpi would need 6600 pixels a side; at
    // 268 dpi it is 5896.
    std::ofstream(folder_ / "plakat.rtf", std::ios::binary)
        << "{\\rtf1\\ansi\\paperw31680\\paperh31680 Plakat\\par}";
    const Outcome png = Run("render plakat.rtf --png bilder --dpi 300");
    ASSERT_EQ(png.exit_code, 0) << png.err;
    EXPECT_NE(png.err.find("zu groß; die Bilder werden mit 268 dpi geschrieben"), std::string::npos)
        << png.err;
    std::ifstream file(folder_ / "bilder" / "plakat-1.png", std::ios::binary);
    // A PNG begins with an 8-byte signature and the length and type of the IHDR chunk, 4 bytes
    // each, so the width lies in bytes 16 to 19, highest first. The zeroed buffer makes a missing
    // file fail as width 0.
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const auto width = (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
    EXPECT_EQ(width, 22 * 268);
}

// --fonts lists the installed font of every document font instead of writing pages.
TEST_F(RenderCommand, FontsListsTheInstalledFontOfEachDocumentFont) {
    // No text run selects Times New Roman and two select Helvetica, yet each is listed once, in
    // the order of the font table.
    std::ofstream(folder_ / "schriften.rtf", std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss "
           "Helvetica;}{\\f2\\fswiss Calibri;}{\\f3\\froman Qbsix Antiqua;}}"
           "\\pard\\f1 a {\\f2 b}{\\f3 c}{\\f1 d}\\par}";
    const Outcome listed = Run("render schriften.rtf --fonts");
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    // The result depends on the installed fonts: Liberation and Carlito must be present. Qbsix
    // Antiqua is declared as a roman font and is expected to get the serif one.
    EXPECT_EQ(listed.out,
              "Times New Roman → Liberation Serif\n"
              "Helvetica → Liberation Sans\n"
              "Calibri → Carlito\n"
              "Qbsix Antiqua → Liberation Serif\n");
    EXPECT_FALSE(fs::exists(folder_ / "schriften.pdf"));
}

TEST_F(RenderCommand, ReportFileAllReportsOrOne) {
    fs::copy_file(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6", folder_ / "7b.qb6");
    Outcome all = Run("render 7b.qb6 -o klasse.pdf --merged");
    ASSERT_EQ(all.exit_code, 0) << all.err;
    EXPECT_EQ(all.out, "klasse.pdf: 24 Seiten\n");
    const int pages = PdfPages(folder_ / "klasse.pdf");
    if (pages >= 0) {
        EXPECT_EQ(pages, 24);
    }

    Outcome one = Run("render 7b.qb6 --report 3 --png seiten --dpi 20");
    ASSERT_EQ(one.exit_code, 0) << one.err;
    // The name is made of the file's name, the report number and the page within that report.
    EXPECT_TRUE(fs::exists(folder_ / "seiten" / "7b-3-1.png"));
    // The work folder is gone again.
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp") || !fs::exists(folder_ / "tmp" / "QBViewer"));
}

TEST_F(RenderCommand, PdfAndPicturesOfAClassInOneRun) {
    fs::copy_file(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6", folder_ / "7b.qb6");
    Outcome both = Run("render 7b.qb6 -o klasse.pdf --png seiten --dpi 10");
    ASSERT_EQ(both.exit_code, 0) << both.err;
    // The pictures are reported before the PDF, under the name of their folder.
    EXPECT_EQ(both.out, "seiten: 24 Seiten\nklasse.pdf: 24 Seiten\n");
    EXPECT_TRUE(fs::exists(folder_ / "seiten" / "7b-1-1.png"));
    EXPECT_TRUE(fs::exists(folder_ / "seiten" / "7b-24-1.png"));
    const int pages = PdfPages(folder_ / "klasse.pdf");
    if (pages >= 0) {
        EXPECT_EQ(pages, 24);
    }
}

TEST_F(RenderCommand, FailedRunLeavesAnEarlierPdfAlone) {
    // The PDF file is open while the pictures are written; the second picture cannot be.
    std::ofstream(folder_ / "brief.pdf") << "alt";
    // A folder in the place of the second picture makes writing fail even for root, whom a
    // read-only file would not stop.
    fs::create_directories(folder_ / "bilder" / "brief-2.png");
    Outcome outcome = Run("render brief.rtf -o brief.pdf --png bilder");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("brief-2.png\" wird nicht überschrieben: sie ist ein Ordner"),
              std::string::npos)
        << outcome.err;
    std::ifstream pdf(folder_ / "brief.pdf");
    // The old content must survive, so a new PDF may replace it only after the whole run has
    // succeeded.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pdf), {}), "alt");
    // The iterator does not go into subfolders, so the first picture, inside bilder, does not
    // count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 4)
        << "no temporary file left beside brief.rtf, brief.pdf, bilder and tmp";
}

TEST_F(RenderCommand, Refusals) {
    fs::copy_file(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6", folder_ / "7b.qb6");
    struct Case {
        const char* arguments;
        int exit_code;
        const char* message;
    };
    // Exit code 2 stands for a wrong command line and 1 for a run that fails on its files or their
    // content. So --report 0 gives 2, but --report 99 gives 1, because only the opened file shows
    // how many reports there are. The last case asks for a folder below a plain file, which nobody
    // can create.
    const Case cases[] = {
        {"render fehlt.rtf", 1, "Die Datei wurde nicht gefunden: fehlt.rtf"},
        {"render 7b.qb6 --report 99", 1, "Kein Zeugnis Nummer 99"},
        {"render 7b.qb6 --report 0", 2, "--report erwartet eine Zahl"},
        {"render brief.rtf --report 1", 2, "--report gilt nur für Zeugnisdateien"},
        {"render brief.rtf --dpi 5000", 2, "--dpi erwartet eine Zahl"},
        {"render", 2, "Genau eine Zeugnisdatei oder Dokumentdatei angeben"},
        {"render brief.rtf -o fehlt/brief.pdf", 1,
         "\"fehlt/brief.pdf\" konnte nicht gespeichert werden: Der Ordner existiert nicht."},
        {"render brief.rtf --png brief.rtf/bilder", 1, "Ordner kann nicht angelegt werden"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Run(c.arguments);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.arguments << "\n" << outcome.err;
        // Searches for a part of the error text, so wording around it may change without breaking
        // the case.
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                  << outcome.err;
    }
}

}  // namespace
