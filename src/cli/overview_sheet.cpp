/*
 * Writes class overviews as an XLSX workbook, one sheet for each file that has reports. The table
 * is laid out by check::TableOf; SheetWriter puts it into cells and replaces averages by
 * spreadsheet formulas where these give the same figure. The workbook is built in the work folder,
 * closed, read back and only then saved to the target path, so an error while building it leaves
 * the target untouched.
 */
#include "cli/overview_sheet.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>

#include "check/overview_table.h"
#include "export/safe_file.h"

namespace qb6::cli {
namespace {

using check::ColumnRole;
using check::EntryKind;

// The formats belong to the workbook, which frees them when it is closed; one set serves all its
// sheets.
struct Formats {
    lxw_format* header;
    lxw_format* insufficient;  // bold dark red on light red, as spreadsheets mark a warning
    lxw_format* missing;       // grey, hatched
    lxw_format* figure;        // two decimal places
    lxw_format* label;
    lxw_format* wrap;
};

Formats MakeFormats(lxw_workbook* book) {
    Formats f{};
    f.header = workbook_add_format(book);
    format_set_bold(f.header);
    format_set_text_wrap(f.header);
    format_set_bottom(f.header, LXW_BORDER_THIN);
    f.insufficient = workbook_add_format(book);
    format_set_bold(f.insufficient);
    format_set_font_color(f.insufficient, 0x9C0006);
    format_set_bg_color(f.insufficient, 0xFFC7CE);
    f.missing = workbook_add_format(book);
    format_set_pattern(f.missing, LXW_PATTERN_LIGHT_UP);
    format_set_fg_color(f.missing, 0xBFBFBF);
    f.figure = workbook_add_format(book);
    format_set_num_format(f.figure, "0.00");
    f.label = workbook_add_format(book);
    format_set_bold(f.label);
    f.wrap = workbook_add_format(book);
    format_set_text_wrap(f.wrap);
    return f;
}

// A worksheet name from the class: at most 31 characters, none of []:*?/\, unique.
std::string SheetName(const std::string& klasse, std::set<std::string>& used) {
    std::string base;
    for (char c : klasse.empty() ? std::string("Klasse") : klasse)
        base += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
    // 25 bytes leave six of the 31 for a suffix, enough up to " (999)".
    if (base.size() > 25) base.resize(25);
    while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
        base.pop_back();  // a cut UTF-8 sequence
    if (!base.empty() && (static_cast<unsigned char>(base.back()) & 0x80) != 0) base.pop_back();
    std::string name = base;
    // The first sheet of a class keeps the bare name; further ones of a class 5a become "5a (2)"
    // and "5a (3)".
    for (int n = 2; used.count(name) != 0; ++n)
        name = base + " (" + std::to_string(n) + ")";
    used.insert(name);
    return name;
}

// Turns zero-based rows and columns into the sheet's notation: row 1, columns 3 to 5 give D2:F2.
std::string Range(lxw_row_t first_row, lxw_col_t first_col, lxw_row_t last_row,
                  lxw_col_t last_col) {
    char range[64];
    lxw_rowcol_to_range(range, first_row, first_col, last_row, last_col);
    return range;
}

// Whether every entry of `kind` among `cells` is a plain number in the sheet, so that the
// spreadsheet's AVERAGE over them gives the figure.
template <typename Cells>
bool AllPlain(const Cells& cells, EntryKind kind) {
    for (const check::OverviewCell* cell : cells) {
        if (cell->kind != kind) continue;
        const std::string& text = cell->printed;
        // A "2" passes, while a "2+" does not and makes the caller write the figure as a fixed
        // value. Without an entry of the kind the result is true.
        if (text.find_first_not_of("0123456789 ") != std::string::npos) return false;
    }
    return true;
}

// Fills one sheet, with Write called once. It goes through the columns first, because the report
// rows need the subject range found there, then writes the reports and below them the figure rows.
// The sheet, formats and overview are borrowed and must outlive the object; the table is its own.
class SheetWriter {
  public:
    SheetWriter(lxw_worksheet* sheet, const Formats& formats, const check::ClassOverview& overview)
        : sheet_(sheet), f_(formats), overview_(overview), table_(check::TableOf(overview)) {}

    void Write() {
        const auto& columns = table_.columns;
        for (size_t c = 0; c < columns.size(); ++c)
            worksheet_write_string(sheet_, 0, Col(c), columns[c].title.c_str(), f_.header);
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c].role == ColumnRole::kGrade || columns[c].role == ColumnRole::kCourse ||
                columns[c].role == ColumnRole::kAbsence ||
                columns[c].role == ColumnRole::kPosition) {
                worksheet_set_column(sheet_, Col(c), Col(c), 9, nullptr);
                // The first and last subject columns bound the range for a report's averages.
                // Absence columns set neither end, since their numbers are no grades.
                if (first_subject_ < 0 && columns[c].subject >= 0 &&
                    columns[c].role != ColumnRole::kAbsence)
                    first_subject_ = static_cast<int>(c);
            } else if (columns[c].role == ColumnRole::kFindings) {
                worksheet_set_column(sheet_, Col(c), Col(c), 50, f_.wrap);
            } else {
                worksheet_set_column(sheet_, Col(c), Col(c), 16, nullptr);
            }
            if (columns[c].subject >= 0 && columns[c].role != ColumnRole::kAbsence)
                last_subject_ = static_cast<int>(c);
        }
        for (size_t r = 0; r < table_.rows.size(); ++r)
            WriteReportRow(r);
        // Row 0 is the header, so 20 reports fill rows 1 to 20 and the figures start at 21. With
        // three figure rows the explanation lands in row 25, leaving row 24 empty.
        const lxw_row_t figures_at = static_cast<lxw_row_t>(table_.rows.size() + 1);
        for (size_t r = 0; r < table_.figures.size(); ++r)
            WriteFigureRow(figures_at + static_cast<lxw_row_t>(r), table_.figures[r]);
        const lxw_row_t note_at = figures_at + static_cast<lxw_row_t>(table_.figures.size()) + 1;
        worksheet_write_string(sheet_, note_at, 1, check::kOverviewFiguresExplained, nullptr);

        // The header row and the first three columns stay in view on screen, and the repeat calls
        // below print them on each page; change both together.
        worksheet_freeze_panes(sheet_, 1, 3);
        worksheet_set_landscape(sheet_);
        worksheet_set_paper(sheet_, columns.size() > 24 ? 8 : 9);  // A3 when wide, else A4
        worksheet_repeat_rows(sheet_, 0, 0);
        worksheet_repeat_columns(sheet_, 0, 2);
        // &L and &R start the left and right part of the page header, and &D prints the date.
        std::string header = "&L" + Escaped(check::OverviewTitle(overview_)) + "&R&D";
        worksheet_set_header(sheet_, header.c_str());
    }

  private:
    static lxw_col_t Col(size_t c) { return static_cast<lxw_col_t>(c); }

    // An ampersand starts a control code in a page header, so one in the title is doubled: "A & B"
    // becomes "A && B".
    static std::string Escaped(const std::string& text) {
        std::string out;
        for (char c : text) {
            out += c;
            if (c == '&') out += '&';
        }
        return out;
    }

    // A number wins over text, so that the sheet can calculate with it. An empty cell is written
    // only when it has a format to show, and findings become a cell comment even where the cell
    // has no content.
    void WriteCell(lxw_row_t row, lxw_col_t col, const check::TableCell& cell, lxw_format* format) {
        if (cell.number)
            worksheet_write_number(sheet_, row, col, *cell.number, format);
        else if (!cell.text.empty())
            worksheet_write_string(sheet_, row, col, cell.text.c_str(), format);
        else if (format)
            worksheet_write_blank(sheet_, row, col, format);
        if (!cell.findings.empty())
            worksheet_write_comment(sheet_, row, col, cell.findings.c_str());
    }

    void WriteReportRow(size_t r) {
        // Shifted by one for the header. The rows of the table and of the overview must be in the
        // same order, since r picks the same report from both.
        const lxw_row_t row = static_cast<lxw_row_t>(r + 1);
        const check::OverviewRow& report = overview_.rows[r];
        std::vector<const check::OverviewCell*> cells;
        for (const check::OverviewCell& cell : report.cells)
            cells.push_back(&cell);
        for (size_t c = 0; c < table_.columns.size(); ++c) {
            const check::TableCell& cell = table_.rows[r][c];
            const ColumnRole role = table_.columns[c].role;
            // AVERAGE takes in every number of the range, so the formula is allowed only when the
            // report has no points and its grades are all plain. Without an average the cell is
            // written like the others below.
            if (role == ColumnRole::kGradeAverage && report.figures.grade_average) {
                Average(row, Col(c), *report.figures.grade_average,
                        report.figures.points == 0 && AllPlain(cells, EntryKind::kGrade),
                        Range(row, Col(first_subject_), row, Col(last_subject_)));
                continue;
            }
            // The mirror case: here a single grade among the points rules the formula out.
            if (role == ColumnRole::kPointsAverage && report.figures.points_average) {
                Average(row, Col(c), *report.figures.points_average,
                        report.figures.grades == 0 && AllPlain(cells, EntryKind::kPoints),
                        Range(row, Col(first_subject_), row, Col(last_subject_)));
                continue;
            }
            // A cell takes one format, so the first match wins: an insufficient entry is marked as
            // such even if it also counts as missing.
            lxw_format* format = cell.insufficient               ? f_.insufficient
                                 : cell.missing                  ? f_.missing
                                 : role == ColumnRole::kFindings ? f_.wrap
                                                                 : nullptr;
            WriteCell(row, Col(c), cell, format);
        }
    }

    void WriteFigureRow(lxw_row_t row, const std::vector<check::TableCell>& figures) {
        // The two average rows are known only by their label in column 1. If these texts change in
        // the table, the rows still appear, but with fixed values instead of formulas.
        const bool grade_average = figures[1].text == "Durchschnitt Noten";
        const bool points_average = figures[1].text == "Durchschnitt Punkte";
        for (size_t c = 0; c < table_.columns.size(); ++c) {
            const check::TableCell& cell = figures[c];
            const int subject = table_.columns[c].subject;
            // The subject serves as an index into cells and subjects only after this test; a grade
            // column must therefore carry a subject of at least 0.
            if ((grade_average || points_average) && cell.number &&
                table_.columns[c].role == ColumnRole::kGrade) {
                std::vector<const check::OverviewCell*> cells;
                for (const check::OverviewRow& report : overview_.rows)
                    cells.push_back(&report.cells[static_cast<size_t>(subject)]);
                const check::SubjectFigures& f =
                    overview_.subjects[static_cast<size_t>(subject)].figures;
                const bool plain = grade_average
                                       ? f.points == 0 && AllPlain(cells, EntryKind::kGrade)
                                       : f.grades == 0 && AllPlain(cells, EntryKind::kPoints);
                // The range runs down the column over the reports alone: with 20 of them, column D
                // gives D2:D21, without the header and figure rows.
                Average(row, Col(c), *cell.number, plain,
                        Range(1, Col(c), static_cast<lxw_row_t>(overview_.rows.size()), Col(c)));
                continue;
            }
            WriteCell(row, Col(c), cell, c == 1 ? f_.label : nullptr);
        }
    }

    // A plain average as the spreadsheet's formula (with its value for readers that do not
    // compute), any other figure as its value.
    void Average(lxw_row_t row, lxw_col_t col, double value, bool plain, const std::string& range) {
        // Plain grades 2, 3 and 4 in D2:F2 give =AVERAGE(D2:F2) with 3 stored beside it, so the
        // cell follows later edits of the grades.
        if (plain) {
            const std::string formula = "=AVERAGE(" + range + ")";
            worksheet_write_formula_num(sheet_, row, col, formula.c_str(), f_.figure, value);
        } else {
            worksheet_write_number(sheet_, row, col, value, f_.figure);
        }
    }

    lxw_worksheet* sheet_;
    const Formats& f_;
    const check::ClassOverview& overview_;
    const check::OverviewTable table_;
    // Both stay at -1 until Write meets a subject column, and the row writers cast them to column
    // numbers unchecked.
    int first_subject_ = -1;
    int last_subject_ = -1;
};

}  // namespace

void WriteOverviewSheet(const std::vector<FileOverview>& files, const std::string& path,
                        const std::string& work_folder) {
    const std::string temp = (std::filesystem::path(work_folder) / "overview.xlsx").string();
    lxw_workbook_options options{};
    // Keeps the library's own temporary files in the work folder too; the cast is needed because
    // the option is a plain char pointer.
    options.tmpdir = const_cast<char*>(work_folder.c_str());
    lxw_workbook* book = workbook_new_opt(temp.c_str(), &options);
    if (!book) throw std::runtime_error("Die Tabelle kann nicht angelegt werden");
    const Formats formats = MakeFormats(book);
    std::set<std::string> used;
    for (const FileOverview& file : files) {
        // A file without reports gets no sheet and uses up no name.
        if (file.overview.rows.empty()) continue;
        const std::string name = SheetName(file.overview.klasse, used);
        SheetWriter(workbook_add_worksheet(book, name.c_str()), formats, file.overview).Write();
    }
    // Each sheet enters its name in the set, so an empty set means no sheet yet, and a workbook
    // needs at least one.
    if (used.empty()) workbook_add_worksheet(book, "Klasse");
    // Writes the file and frees the workbook with its sheets and formats, so none of them may be
    // used afterwards.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        throw std::runtime_error(std::string("Die Tabelle kann nicht geschrieben werden: ") +
                                 lxw_strerror(closed));
    std::ifstream in(temp, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad())
        throw std::runtime_error("Die Tabelle kann nicht gelesen werden: " + temp);
    in.close();
    std::filesystem::remove(temp);
    SaveFileReplacing(path, bytes);
}

}  // namespace qb6::cli
