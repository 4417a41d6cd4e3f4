// qb6 overview as a process: the CSV read back by Python's csv module, the spreadsheet by
// openpyxl, the JSON of several files, and the exit code of a file that cannot be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_process.h"
#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"
#include "scratch.h"

namespace {

using nlohmann::json;
using qb6::testing::Scratch;
using qb6::testing::ShellQuote;
using Outcome = qb6::testing::ProcessOutcome;
using Strings = std::vector<std::string>;

// The tests write a small class to konferenz.qb6, run the overview command on it and hand the
// result to a separate reader: Python's csv module, openpyxl, a JSON parser or the poppler tools.
// What comes back is compared with values written out by hand, so a change to the sample class
// means working these out again. The CSV and the spreadsheet share one expected header, and its
// column positions are what the index numbers and cell letters in the tests refer to.
class OverviewCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(scratch_.Path("tmp"));
        qb6::samplegen::WriteReportFile(
            scratch_.Path("konferenz.qb6"),
            qb6::samplegen::TablesOf(qb6::samplegen::ConferenceClass()));
    }

    Outcome Run(const std::string& arguments) {
        // The folder paths are quoted here, but `arguments` goes to the shell as it is. That lets
        // a test add a redirection such as "> out.csv", and it leaves the quoting of other paths
        // to the caller.
        return qb6::testing::RunCaptured("cd " + ShellQuote(scratch_.Root()) +
                                         " && TMPDIR=" + ShellQuote(scratch_.Path("tmp")) + " '" +
                                         QB6_TOOL + "' overview " + arguments + " </dev/null");
    }

    // Runs a Python script (Debian's, which has openpyxl) on `file` and parses what it prints.
    json Python(const std::string& script, const std::string& file) {
        const std::string path = scratch_.Path("read.py");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before Python opens it.
        std::ofstream(path) << script;
        const Outcome read = qb6::testing::RunCaptured("/usr/bin/python3 " + ShellQuote(path) +
                                                       " " + ShellQuote(file));
        // ASSERT_EQ cannot be used in a function that returns a value. If the script fails and
        // prints nothing, the parse below throws, and gtest counts that as a failure of the test.
        EXPECT_EQ(read.exit_code, 0) << read.err;
        return json::parse(read.out);
    }

    Scratch scratch_;
};

// Two columns are both called "davon unentschuldigt", so cells are addressed by position and not
// by name. Index 4 is Deutsch and column E in the sheet, index 11 is the elective's grade in L,
// and index 16 is the grade average in Q.
const Strings kHeader = {"Nr.",
                         "Name",
                         "Vorname",
                         "Klasse",
                         "Deutsch",
                         "Englisch",
                         "Mathematik",
                         "Mathematik Kurs",
                         "Sport",
                         "Religion",
                         "Wahlpflicht Fach",
                         "Wahlpflicht",
                         "Fehltage",
                         "davon unentschuldigt",
                         "Fehlstunden",
                         "davon unentschuldigt",
                         "Durchschnitt Noten",
                         "Durchschnitt Punkte",
                         "nicht ausreichend",
                         "Befunde"};

TEST_F(OverviewCommandTest, CsvReadsBackAsTheTableOfTheReportCards) {
    const Outcome run = Run("konferenz.qb6 --csv > out.csv");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // utf-8-sig drops a byte order mark, which would otherwise stick to "Nr." in the first header
    // field. newline='' leaves line breaks to the csv module, so a break inside a quoted finding
    // stays part of its field.
    const json rows = Python(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n",
        scratch_.Path("out.csv"));
    // Rows up to index 4 are read below without a bounds check, so a shorter table has to end the
    // test here.
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[0].get<Strings>(), kHeader);
    // Grades as printed, the course and the elective, a missing subject as an empty field, an
    // empty one as its dashes; averages with a decimal comma.
    const Strings expected[] = {
        {"1",           "Albrecht", "Jonas", "7b", "2+", "3", "gut",  "E", "1", "teilgenommen",
         "Französisch", "5-",       "3",     "1",  "4",  "0", "2,60", "",  "1", ""},
        {"2",
         "Bauer",
         "Lea",
         "7b",
         "11",
         "08",
         "04",
         "G",
         "3",
         "nicht teilgenommen",
         "",
         "",
         "---",
         "0",
         "---",
         "0",
         "",
         "6,50",
         "2",
         "Fehlzeit „FTG“ ist leer und wird als „---“ gedruckt.\nFehlzeit „FST“ ist keine ganze "
         "Zahl ab 0 („x“) und wird als „---“ gedruckt."},
        {"3",
         "Becker",
         "Finn",
         "7b",
         "---",
         "6",
         "4-",
         "---",
         "befreit",
         "",
         "Technik",
         "3+",
         "0",
         "0",
         "2",
         "2",
         "4,33",
         "",
         "1",
         "Note „Deutsch“ ist leer und wird als „---“ gedruckt.\nKurs „Mathematik“ ist leer und "
         "wird als „---“ gedruckt."},
    };
    // Row 0 is the header, hence r + 1. The averages can be checked by hand. Albrecht: 2, 3, 2, 1
    // and 5 make 13, divided by 5 gives 2,60, the plus and the minus balancing out. Bauer has
    // points: 11 + 8 + 4 + 3 = 26, divided by 4 gives 6,50 in the other column. Words such as
    // "teilgenommen" or "befreit" and the dashes do not count.
    for (size_t r = 0; r < std::size(expected); ++r)
        EXPECT_EQ(rows[r + 1].get<Strings>(), expected[r]);
    EXPECT_EQ(rows[4][19], "Der Schüler hat schon das Zeugnis 1 in dieser Datei.");

    // The subjects' figures below the reports, in the grade columns.
    auto figure_row = [&](const std::string& label) {
        // The label of a figure stands in the Name column. The size check passes over rows too
        // short to have one, such as a blank line, which the csv module returns as an empty list.
        for (const json& row : rows)
            if (row.size() > 1 && row[1] == label) return row.get<Strings>();
        ADD_FAILURE() << label;
        return Strings{};
    };
    const Strings average = figure_row("Durchschnitt Noten");
    // Indexes 7 and 10 are left out: they hold the course and the name of the elective, not
    // grades.
    EXPECT_EQ((Strings{average[4], average[5], average[6], average[8], average[9], average[11]}),
              (Strings{"2,57", "3,43", "2,58", "1,67", "2,00", "3,50"}));
    const Strings fives = figure_row("Note 5");
    EXPECT_EQ((Strings{fives[4], fives[5], fives[11]}), (Strings{"1", "0", "1"}));
    EXPECT_EQ(figure_row("fehlt")[9], "1");
    // Religion accounts for all five reports: one is missing, three are notes on taking part, and
    // the one remaining grade makes the average of 2,00 above.
    EXPECT_EQ(figure_row("Teilnahmevermerke")[9], "3");
    // Bauer's 11 points count here and stay out of the grade average for Deutsch.
    EXPECT_EQ(figure_row("Durchschnitt Punkte")[4], "11,00");
}

TEST_F(OverviewCommandTest, SpreadsheetHoldsMarksFormulasAndComments) {
    const Outcome run = Run("konferenz.qb6 --xlsx out/konferenz.xlsx");
    // The command does not create the target folder. If it did, the second run would prove nothing
    // new, so the test stops here.
    ASSERT_NE(run.exit_code, 0) << "the folder is missing";
    std::filesystem::create_directories(scratch_.Path("out"));
    const Outcome made = Run("konferenz.qb6 --xlsx out/konferenz.xlsx");
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // The workbook is loaded twice because openpyxl returns either the formula or, with data_only,
    // the value saved beside it. It does not calculate, so a 'cached' number must have been
    // written by qb6 itself. Row 1 is the header, rows 2 to 6 are the five reports, and row 7 is
    // the first row of figures.
    const json book = Python(
        "import json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "values = openpyxl.load_workbook(sys.argv[1], data_only=True).worksheets[0]\n"
        "ws = wb.worksheets[0]\n"
        "cell = lambda c: {'value': ws[c].value, 'cached': values[c].value,\n"
        "    'bold': ws[c].font.b, 'fill': ws[c].fill.fill_type,\n"
        "    'color': ws[c].fill.fgColor.rgb if ws[c].fill.fill_type else None,\n"
        "    'comment': ws[c].comment.text if ws[c].comment else None}\n"
        "print(json.dumps({'sheets': wb.sheetnames, 'frozen': ws.freeze_panes,\n"
        "    'header': [c.value for c in ws[1]],\n"
        "    'cells': {c: cell(c) for c in ['L2', 'L3', 'F6', 'E6', 'Q2', 'Q6', 'J7', 'L7']}}))\n",
        scratch_.Path("out/konferenz.xlsx"));
    EXPECT_EQ(book["sheets"], json::array({"7b"}));
    EXPECT_EQ(book["frozen"], "D2");
    EXPECT_EQ(book["header"].get<Strings>(), kHeader);
    const json& cells = book["cells"];
    // An insufficient grade and a missing subject are formats, not colour of the text alone.
    EXPECT_EQ(cells["L2"]["value"], "5-");
    EXPECT_EQ(cells["L2"]["bold"], true);
    EXPECT_EQ(cells["L2"]["fill"], "solid");
    EXPECT_EQ(cells["L3"]["value"], nullptr);
    EXPECT_EQ(cells["L3"]["fill"], "lightUp");
    // A plain grade is stored as a number, which a formula can average; "5-" above has to stay
    // text.
    EXPECT_EQ(cells["E6"]["value"], 5);
    EXPECT_EQ(cells["E6"]["bold"], true);
    EXPECT_NE(cells["F6"]["comment"].get<std::string>().find("weder eine Note"), std::string::npos);
    // Plain averages are formulas with their value; averages over "2+" and words are values.
    EXPECT_EQ(cells["Q6"]["value"], "=AVERAGE(E6:L6)");
    EXPECT_DOUBLE_EQ(cells["Q6"]["cached"].get<double>(), 3.5);
    // AVERAGE skips text, so over row 2 it would see just the plain 3 and 1 and give 2 instead of
    // 2.6. That is why the finished value stands here.
    EXPECT_DOUBLE_EQ(cells["Q2"]["value"].get<double>(), 2.6);
    // The column's words are skipped by AVERAGE as well, which is right here: one grade, a 2, is
    // left.
    EXPECT_EQ(cells["J7"]["value"], "=AVERAGE(J2:J6)");
    EXPECT_DOUBLE_EQ(cells["J7"]["cached"].get<double>(), 2);
    EXPECT_DOUBLE_EQ(cells["L7"]["value"].get<double>(), 3.5);
}

TEST_F(OverviewCommandTest, JsonOfSeveralFilesKeepsTheirOrderAndAnUnreadableOneFails) {
    std::filesystem::copy_file(scratch_.Path("konferenz.qb6"), scratch_.Path("zweite.qb6"));
    // The files are named against alphabetical order, so sorted output would fail the path check
    // below.
    const Outcome both = Run("zweite.qb6 konferenz.qb6 --json");
    ASSERT_EQ(both.exit_code, 0) << both.err;
    const json out = json::parse(both.out);
    ASSERT_EQ(out["files"].size(), 2u);
    EXPECT_EQ(out["files"][0]["path"], "zweite.qb6");
    const json& bauer = out["files"][1]["reports"][1];
    EXPECT_EQ(bauer["grades"]["Sport"]["kind"], "points");
    EXPECT_EQ(bauer["grades"]["Wahlpflicht"]["kind"], "missing");
    EXPECT_DOUBLE_EQ(bauer["points_average"].get<double>(), 6.5);
    // "x" is no whole number, so the count is null rather than 0, which would mean no absence.
    EXPECT_EQ(bauer["absences"]["FST"]["count"], nullptr);
    // The course is no subject of its own, so index 4 is Religion, with the same 1 as in the
    // "fehlt" row of the CSV.
    EXPECT_EQ(out["files"][1]["subjects"][4]["missing"], 1);

    std::ofstream(scratch_.Path("kaputt.qb6")) << "kein Archiv";
    const Outcome broken = Run("kaputt.qb6 konferenz.qb6");
    // One unreadable file decides the exit code, yet the overview of the other is still printed.
    // The error stands on standard output, in the place where that file's table would be.
    EXPECT_EQ(broken.exit_code, 1);
    EXPECT_NE(broken.out.find("Klasse 7b – Schuljahr 2024/2025 – 2. Halbjahr"), std::string::npos);
    EXPECT_NE(broken.out.find("kaputt.qb6: \nFehler: "), std::string::npos) << broken.out;
}

// The printed overview as pdftotext reads it: landscape A4, or A3 for a wide table; every page
// with the class line, the date and "Seite n von m", every table page with the header row and
// the names; a long class broken over pages; the marks, the notes and the findings.
TEST_F(OverviewCommandTest, PdfRepeatsHeadingHeaderAndNamesOnEveryPage) {
    qb6::samplegen::WriteReportFile(scratch_.Path("gross.qb6"),
                                    qb6::samplegen::TablesOf(qb6::samplegen::LargeClass(80)));
    // Four subjects: a table that fits across A4.
    qb6::samplegen::SampleClass narrow = qb6::samplegen::ConferenceClass();
    for (auto& report : narrow.reports)
        std::erase_if(report.fields, [](const auto& field) {
            return field.first.find("Wahlpflicht") != std::string::npos ||
                   field.first.find("Religion") != std::string::npos;
        });
    qb6::samplegen::WriteReportFile(scratch_.Path("schmal.qb6"), qb6::samplegen::TablesOf(narrow));
    const struct {
        const char* name;
        const char* paper;
        // A lower bound, since the exact number of pages depends on how the text is laid out.
        size_t table_pages;  // at least
    } cases[] = {
        {"schmal", "842 x 595 pts (A4)", 1},
        {"konferenz", "1191 x 842 pts (A3)", 1},
        {"gross", "1191 x 842 pts (A3)", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = scratch_.Path(std::string(c.name) + ".pdf");
        const Outcome run = Run(std::string(c.name) + ".qb6 --pdf " + ShellQuote(pdf));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const Outcome info = qb6::testing::RunCaptured("pdfinfo " + ShellQuote(pdf));
        EXPECT_NE(info.out.find(c.paper), std::string::npos) << info.out;
        const Outcome text =
            qb6::testing::RunCaptured("pdftotext -layout " + ShellQuote(pdf) + " -");
        std::vector<std::string> pages;
        for (size_t at = 0, next = 0; at < text.out.size(); at = next + 1) {
            // pdftotext ends a page with a form feed. "A\fB\f" gives two pages and no empty third
            // one, which matters because pages.size() is compared with the printed "von m". The
            // min takes in a last page without a form feed.
            next = std::min(text.out.find('\f', at), text.out.size());
            pages.push_back(text.out.substr(at, next - at));
        }
        size_t table_pages = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("Seite " + std::to_string(p + 1));
            EXPECT_NE(pages[p].find("Notenübersicht Klasse 7b – Schuljahr 2024/2025 – 2. Halbjahr"),
                      std::string::npos);
            EXPECT_NE(pages[p].find("Stand: "), std::string::npos);
            EXPECT_NE(pages[p].find("Seite " + std::to_string(p + 1) + " von " +
                                    std::to_string(pages.size())),
                      std::string::npos);
            // Pages without the header row hold no table, only notes or findings; they still need
            // the heading, the date and the page number checked above.
            if (pages[p].find("Nr. Name") == std::string::npos) continue;
            ++table_pages;
            EXPECT_NE(pages[p].find("Vorname"), std::string::npos);
        }
        EXPECT_GE(table_pages, c.table_pages);
        EXPECT_NE(text.out.find("Punkte 0 bis 15 werden getrennt gemittelt"), std::string::npos);
    }
    // This reads the PDF made in the loop above, so it has to come after it.
    const Outcome text = qb6::testing::RunCaptured(
        "pdftotext -layout " + ShellQuote(scratch_.Path("konferenz.pdf")) + " -");
    EXPECT_NE(text.out.find("5- !"), std::string::npos);  // insufficient, marked in the text
    EXPECT_NE(text.out.find("fehlt"), std::string::npos);
    EXPECT_NE(text.out.find("Nr. 5 Çelik, Elif: Note „Englisch“ ist weder eine Note"),
              std::string::npos);
    // The long class: its figures come after a page break, under a repeated header.
    const Outcome long_text = qb6::testing::RunCaptured(
        "pdftotext -layout " + ShellQuote(scratch_.Path("gross.pdf")) + " -");
    const std::string first_page = long_text.out.substr(0, long_text.out.find('\f'));
    // Eighty pupils fill more than the first page, so the figures must not show up there.
    EXPECT_EQ(first_page.find("Anzahl Noten"), std::string::npos);
    EXPECT_NE(long_text.out.find("Anzahl Noten"), std::string::npos);
}

}  // namespace
