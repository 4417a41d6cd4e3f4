// qb6 overview: the class at a glance for the report-card conference, as a text table, as CSV
// for a German spreadsheet or as JSON; the spreadsheet file and the PDF are made by qb6-render.

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/cp1252.h"
#include "check/overview_table.h"
#include "cli/cli_support.h"
#include "cli/input_file.h"
#include "cli/json_text.h"
#include "cli/overview_files.h"
#ifdef QB6_WITH_RENDER
#include "cli/render_command.h"
#endif

namespace qb6::cli {
namespace {

using check::OverviewTable;
using check::TableCell;

// A CSV field as spreadsheets read it: quoted when it holds the separator, a quote or a line.
std::string CsvField(const std::string& text) {
    // Text without a special character goes out unchanged, and so does an empty text, which leaves
    // nothing between two separators.
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside the field is doubled, so a"b;c comes out as "a""b;c".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The separator goes before each field but the first. Empty fields keep theirs, so the columns of
// all lines stay aligned.
void WriteCsvLine(const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i)
        Out() << (i ? ";" : "") << CsvField(fields[i]);
    Out() << "\r\n";
}

// Takes only the text of the cells. Their insufficient and missing flags are dropped here, so the
// CSV does not show them, and WriteText adds its marks from the table itself.
std::vector<std::string> Texts(const std::vector<TableCell>& cells) {
    std::vector<std::string> texts;
    for (const TableCell& cell : cells)
        texts.push_back(cell.text);
    return texts;
}

std::vector<std::string> Titles(const OverviewTable& table) {
    std::vector<std::string> titles;
    for (const check::TableColumn& column : table.columns)
        titles.push_back(column.title);
    return titles;
}

// UTF-8 with a byte-order mark (so that a spreadsheet takes it for UTF-8), ";" between the
// fields, CR LF after each line; several files one after another, a blank line between them.
void WriteCsv(const std::vector<FileOverview>& files) {
    // Written once at the very start, not per file: further on, the mark would be read as part of
    // a field.
    Out() << "\xEF\xBB\xBF";
    for (size_t f = 0; f < files.size(); ++f) {
        if (f) Out() << "\r\n";
        const OverviewTable table = check::TableOf(files[f].overview);
        WriteCsvLine(Titles(table));
        for (const auto& row : table.rows)
            WriteCsvLine(Texts(row));
        // The figures follow the reports as further lines of the same table, under the same
        // titles.
        for (const auto& row : table.figures)
            WriteCsvLine(Texts(row));
    }
}

// Counts characters instead of bytes by leaving out the UTF-8 continuation bytes (10xxxxxx).
// "Müller" has 7 bytes but counts 6, so names with umlauts do not shift the columns after them.
size_t Width(const std::string& text) {
    size_t width = 0;
    for (unsigned char c : text)
        width += (c & 0xC0) != 0x80;
    return width;
}

// Keeps a cell with line breaks on its own table line: "a\nb" becomes "a; b". The search goes on
// from the replaced place, which no longer holds a line break, so the loop ends.
std::string OneLine(std::string text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, "; ");
    return text;
}

void WriteText(const std::vector<FileOverview>& files) {
    for (size_t f = 0; f < files.size(); ++f) {
        const FileOverview& file = files[f];
        if (f) Out() << '\n';
        // A file without rows gets its path and its findings but no title and no table.
        const bool read = !file.overview.rows.empty();
        Out() << file.path << ": " << (read ? check::OverviewTitle(file.overview) : "") << '\n';
        for (const check::Finding& finding : file.overview.file_findings)
            Out() << check::SeverityText(finding.severity) << ": " << finding.text << '\n';
        if (!read) continue;
        const OverviewTable table = check::TableOf(file.overview);
        std::vector<std::vector<std::string>> lines = {Titles(table)};
        for (const auto& row : table.rows)
            lines.push_back(Texts(row));
        for (const auto& row : table.figures)
            lines.push_back(Texts(row));
        // Marks only the report rows; the titles and the figure lines stay as they are. Each row
        // needs a cell for each column, since the cells are reached by column number.
        for (size_t r = 1; r <= table.rows.size(); ++r) {
            for (size_t c = 0; c < table.columns.size(); ++c) {
                const TableCell& cell = table.rows[r - 1][c];
                // Marks in text: "!" after an insufficient grade, "fehlt" for a missing subject.
                if (cell.insufficient) lines[r][c] += " !";
                // Replaces the whole text, a mark added just above included, so a missing subject
                // never reads "fehlt !".
                if (cell.missing) lines[r][c] = "fehlt";
                lines[r][c] = OneLine(lines[r][c]);
            }
        }
        // Measured after the marks are set and the line breaks replaced, because both change the
        // width of a cell.
        std::vector<size_t> widths(table.columns.size(), 0);
        for (const auto& line : lines)
            for (size_t c = 0; c < line.size(); ++c)
                widths[c] = std::max(widths[c], Width(line[c]));
        for (const auto& line : lines) {
            std::string text;
            for (size_t c = 0; c < line.size(); ++c) {
                text += line[c];
                // Pads to the column width plus two blanks: in a column 6 wide, a text of 4
                // characters gets 4 blanks. The width is taken with Width, as the size in bytes
                // would give too few blanks after an umlaut. The last cell gets none.
                if (c + 1 < line.size()) text += std::string(widths[c] - Width(line[c]) + 2, ' ');
            }
            // Empty cells at the end would leave blanks behind. For a line of blanks only,
            // find_last_not_of gives npos, which plus 1 wraps to 0, so the whole line is erased.
            text.erase(text.find_last_not_of(' ') + 1);
            Out() << text << '\n';
        }
    }
    Out() << '\n' << check::kOverviewFiguresExplained << '\n';
}

// A figure that does not exist becomes null, so its key is present in the output either way.
nlohmann::json Optional(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json FindingsJson(const std::vector<check::Finding>& findings) {
    // Starts as an array so that no findings give [] and not null.
    nlohmann::json out = nlohmann::json::array();
    for (const check::Finding& f : findings)
        out.push_back({{"severity", f.severity == check::Severity::kError ? "error" : "warning"},
                       {"kind", check::KindKey(f.kind)},
                       {"field", f.field},
                       {"text", f.text}});
    return out;
}

// The JSON word for the kind of an entry; findings get theirs from check::KindKey. The switch has
// no default, so a compiler that warns about unhandled enumerators can point out a new kind.
const char* KindKey(check::EntryKind kind) {
    switch (kind) {
        case check::EntryKind::kMissing:
            return "missing";
        case check::EntryKind::kEmpty:
            return "empty";
        case check::EntryKind::kGrade:
            return "grade";
        case check::EntryKind::kPoints:
            return "points";
        case check::EntryKind::kCode:
            return "code";
        case check::EntryKind::kOther:
            return "other";
    }
    // Reached only by a value that none of the cases above names.
    return "other";
}

// Turns one file into an object with its subjects, its reports and the findings about the file as
// a whole. The grades of a report are keyed by subject, not listed by position, so a reader need
// not know the column order.
nlohmann::json FileJson(const FileOverview& file) {
    const check::ClassOverview& o = file.overview;
    nlohmann::json subjects = nlohmann::json::array();
    for (const check::SubjectColumn& s : o.subjects) {
        const check::SubjectFigures& f = s.figures;
        subjects.push_back({{"subject", s.key},
                            {"grade_average", Optional(f.grade_average)},
                            {"grades", f.grades},
                            {"grade_counts", f.grade_counts},
                            {"points_average", Optional(f.points_average)},
                            {"points", f.points},
                            {"insufficient", f.insufficient},
                            {"codes", f.codes},
                            {"empty", f.empty},
                            {"missing", f.missing}});
    }
    nlohmann::json rows = nlohmann::json::array();
    for (const check::OverviewRow& row : o.rows) {
        nlohmann::json cells = nlohmann::json::object();
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const check::OverviewCell& c = row.cells[i];
            nlohmann::json cell = {{"kind", KindKey(c.kind)},
                                   {"printed", c.printed},
                                   {"insufficient", c.insufficient},
                                   {"findings", FindingsJson(c.findings)}};
            // Other kinds have no number, so "value" is left out instead of being 0. A reader has
            // to look at "kind" first.
            if (c.kind == check::EntryKind::kGrade || c.kind == check::EntryKind::kPoints)
                cell["value"] = c.value;
            // Course and subject are written only when filled; their absence means an empty text.
            if (!c.course.empty()) cell["course"] = c.course;
            if (!c.subject.empty()) cell["subject"] = c.subject;
            // Cell i of a row belongs to subject i of the file, so both lists must keep the same
            // order and a row may not have more cells than there are subjects.
            cells[o.subjects[i].key] = std::move(cell);
        }
        nlohmann::json absences = nlohmann::json::object();
        for (size_t a = 0; a < row.absences.size(); ++a) {
            const check::AbsenceCell& absence = row.absences[a];
            // The names in kAbsenceFields run parallel to the absences of a row: entry a names
            // cell a.
            absences[check::kAbsenceFields[a]] = {
                {"printed", absence.printed},
                {"count", absence.count ? nlohmann::json(*absence.count) : nlohmann::json()},
                {"findings", FindingsJson(absence.findings)}};
        }
        // The cells and absences are moved into the row; both are made anew for the next report.
        rows.push_back({{"position", row.position},
                        {"report_id", row.report_id},
                        {"pupil_id", row.pupil_id},
                        {"name", row.name},
                        {"first_name", row.first_name},
                        {"class", row.klasse},
                        {"grades", std::move(cells)},
                        {"absences", std::move(absences)},
                        {"grade_average", Optional(row.figures.grade_average)},
                        {"points_average", Optional(row.figures.points_average)},
                        {"insufficient", row.figures.insufficient},
                        {"findings", FindingsJson(row.findings)}});
    }
    return {{"path", file.path},
            {"class", o.klasse},
            {"school_year", o.school_year},
            {"half_year", o.half_year},
            {"subjects", std::move(subjects)},
            {"reports", std::move(rows)},
            {"findings", FindingsJson(o.file_findings)}};
}

// The files are put in an array even when there is only one, so the shape of the output does not
// depend on the number of inputs.
void WriteJson(const std::vector<FileOverview>& files) {
    nlohmann::json out = nlohmann::json::array();
    for (const FileOverview& file : files)
        out.push_back(FileJson(file));
    Out() << JsonText(nlohmann::json{
                 {"files", std::move(out)},
                 {"figures_explained", std::string(check::kOverviewFiguresExplained)}})
          << '\n';
}

}  // namespace

// Checks the options, reads all files and then writes them in one format, as text when none is
// asked for. Wrong usage throws UsageError; a problem with the inputs gives kExitRefused.
int RunOverview(const Args& args) {
    const ParsedArgs parsed = ParseArgs(args, kOverviewValuedOptions, kOverviewFlags);
    if (parsed.positionals.empty()) throw UsageError("Mindestens eine Zeugnisdatei angeben");
    // Each option given adds 1, so --csv with --json makes 2 and is refused.
    const int formats =
        parsed.Has("--csv") + parsed.Has("--json") + parsed.Has("--xlsx") + parsed.Has("--pdf");
    if (formats > 1) throw UsageError("Nur eine der Ausgaben --csv, --json, --xlsx, --pdf angeben");
    if (parsed.Has("--xlsx") || parsed.Has("--pdf")) {
#ifdef QB6_WITH_RENDER
        // The arguments go on unparsed behind the command name, so the other program sees the same
        // options and files and its exit code becomes that of this command.
        Args render_args = {"overview"};
        render_args.insert(render_args.end(), args.begin(), args.end());
        return RunRenderProgramWith(render_args);
#else
        PrintError("Tabellen- und PDF-Ausgabe sind in diesem Programm nicht enthalten");
        return kExitRefused;
#endif
    }
    const std::vector<std::string> inputs = ReportFileInputs(parsed.positionals).files;
    if (inputs.empty()) {
        PrintError("Keine Zeugnisdateien (*.qb6, *.qb5) gefunden");
        return kExitRefused;
    }
    // All files are read before the first byte is written, so an exception while reading leaves no
    // half output.
    const std::vector<FileOverview> files = OverviewsOfFiles(inputs, parsed.Values("--password"));
    if (parsed.Has("--csv"))
        WriteCsv(files);
    else if (parsed.Has("--json"))
        WriteJson(files);
    else
        WriteText(files);
    // A file with findings but no rows counts as unreadable. One such file is enough for
    // kExitRefused, though the output for all files has been written by then.
    const bool unreadable = std::any_of(files.begin(), files.end(), [](const FileOverview& f) {
        return f.overview.rows.empty() && !f.overview.file_findings.empty();
    });
    return unreadable ? kExitRefused : kExitOk;
}

}  // namespace qb6::cli
