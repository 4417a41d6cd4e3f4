/*
 * Lays the overview out as a plain table of text cells, some with a number beside the text.
 * TableOf first settles the columns, then goes through them once for each report and once for each
 * figure row, so a cell belongs to the column with the same index. The small helpers build the
 * cells and decide which of them carry a number. MarkedText and OverviewTitle turn marks and
 * header into plain text.
 */
#include "check/overview_table.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace qb6::check {
namespace {

// One finding per line, without a line break at the end; no findings give an empty text, which
// MarkedText takes as "no mark".
std::string FindingTexts(const std::vector<Finding>& findings) {
    std::string texts;
    for (const Finding& finding : findings) {
        if (!texts.empty()) texts += '\n';
        texts += finding.text;
    }
    return texts;
}

// The report's findings, those of its cells included, in the order of the columns.
std::vector<Finding> AllFindings(const OverviewRow& row) {
    // Copies the findings, because the cells keep theirs for their own marks. Subjects come first,
    // then absences, then what belongs to no cell.
    std::vector<Finding> all;
    for (const OverviewCell& cell : row.cells)
        all.insert(all.end(), cell.findings.begin(), cell.findings.end());
    for (const AbsenceCell& absence : row.absences)
        all.insert(all.end(), absence.findings.begin(), absence.findings.end());
    all.insert(all.end(), row.findings.begin(), row.findings.end());
    return all;
}

TableCell Text(std::string text) {
    TableCell cell;
    cell.text = std::move(text);
    return cell;
}

TableCell Number(std::string text, double value) {
    TableCell cell = Text(std::move(text));
    cell.number = value;
    return cell;
}

// Without a value the cell stays empty and has no number, so a missing average cannot be taken for
// 0. The text is rounded, the number is not: 7/3 shows "2,33" and keeps its full value.
TableCell Figure(std::optional<double> value) {
    return value ? Number(GermanDecimal(*value), *value) : TableCell();
}

TableCell Count(int count) {
    return Number(std::to_string(count), count);
}

// Only blanks at the ends are ignored: " 12 " and "05" pass, while "2+", "gut" and an all-blank
// text do not.
bool IsPlainWholeNumber(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first),
                       text.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A number is attached only where it says the same as the text. "3" carries 3, but "2+" and "gut"
// stay text, although their values 1.7 and 2 count in the averages.
TableCell GradeCell(const OverviewCell& cell) {
    TableCell out;
    out.text = cell.printed;
    out.missing = cell.kind == EntryKind::kMissing;
    out.insufficient = cell.insufficient;
    out.findings = FindingTexts(cell.findings);
    if ((cell.kind == EntryKind::kGrade || cell.kind == EntryKind::kPoints) &&
        IsPlainWholeNumber(cell.printed))
        out.number = cell.value;
    return out;
}

}  // namespace

std::string GermanDecimal(double value) {
    char text[32];
    // Two decimals are kept even when they are zeros: 1.7 becomes "1,70".
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

// A missing cell shows only "fehlt". Otherwise the marks follow the text in a fixed order, so a 5
// with a finding reads "5 ! *".
std::string MarkedText(const TableCell& cell) {
    if (cell.missing) return "fehlt";
    std::string text = cell.text;
    if (cell.insufficient) text += " !";
    if (!cell.findings.empty()) text += " *";
    return text;
}

std::string OverviewTitle(const ClassOverview& overview) {
    return "Klasse " + overview.klasse + " – Schuljahr " + overview.school_year + " – " +
           std::to_string(overview.half_year) + ". Halbjahr";
}

OverviewTable TableOf(const ClassOverview& overview) {
    OverviewTable table;
    auto& columns = table.columns;
    columns.push_back({"Nr.", ColumnRole::kPosition});
    columns.push_back({"Name", ColumnRole::kName});
    columns.push_back({"Vorname", ColumnRole::kFirstName});
    columns.push_back({"Klasse", ColumnRole::kClass});
    for (size_t s = 0; s < overview.subjects.size(); ++s) {
        const SubjectColumn& subject = overview.subjects[s];
        const int index = static_cast<int>(s);
        if (subject.has_subject)
            columns.push_back({subject.key + " Fach", ColumnRole::kSubject, index});
        // Added for each subject, even one that has only a course, because the figure rows below
        // put their values in the grade columns. The index leads back to the subject, whose own
        // name stands before the grade and its course after it.
        columns.push_back({subject.key, ColumnRole::kGrade, index});
        if (subject.has_course)
            columns.push_back({subject.key + " Kurs", ColumnRole::kCourse, index});
    }
    for (size_t a = 0; a < kAbsenceTitles.size(); ++a)
        columns.push_back({kAbsenceTitles[a], ColumnRole::kAbsence, static_cast<int>(a)});
    columns.push_back({"Durchschnitt Noten", ColumnRole::kGradeAverage});
    // Decides on both the points column and the points row below, so a class graded without points
    // shows neither.
    const bool any_points =
        std::any_of(overview.rows.begin(), overview.rows.end(),
                    [](const OverviewRow& row) { return row.figures.points > 0; });
    if (any_points) columns.push_back({"Durchschnitt Punkte", ColumnRole::kPointsAverage});
    columns.push_back({"nicht ausreichend", ColumnRole::kInsufficient});
    columns.push_back({"Befunde", ColumnRole::kFindings});

    for (const OverviewRow& row : overview.rows) {
        // The reference holds while the row is filled, as nothing else is added to table.rows
        // meanwhile. Each case below pushes exactly one cell; a case without one would shift the
        // rest of the row to the left.
        std::vector<TableCell>& cells = table.rows.emplace_back();
        for (const TableColumn& column : columns) {
            // An index into row.cells, or into row.absences for an absence column. The other roles
            // do not use it; the clamp keeps a negative value from turning into a huge size_t.
            const size_t at = static_cast<size_t>(std::max(column.subject, 0));
            switch (column.role) {
                case ColumnRole::kPosition:
                    cells.push_back(Count(row.position));
                    break;
                case ColumnRole::kName:
                    cells.push_back(Text(row.name));
                    break;
                case ColumnRole::kFirstName:
                    cells.push_back(Text(row.first_name));
                    break;
                case ColumnRole::kClass:
                    cells.push_back(Text(row.klasse));
                    break;
                case ColumnRole::kGrade:
                    cells.push_back(GradeCell(row.cells[at]));
                    break;
                case ColumnRole::kCourse:
                    cells.push_back(Text(row.cells[at].course));
                    break;
                case ColumnRole::kSubject:
                    cells.push_back(Text(row.cells[at].subject));
                    break;
                case ColumnRole::kAbsence: {
                    const AbsenceCell& absence = row.absences[at];
                    TableCell cell = Text(absence.printed);
                    // An absence without a count keeps its printed text, such as dashes, but has
                    // no number.
                    if (absence.count) cell.number = *absence.count;
                    cell.findings = FindingTexts(absence.findings);
                    cells.push_back(std::move(cell));
                    break;
                }
                case ColumnRole::kGradeAverage:
                    cells.push_back(Figure(row.figures.grade_average));
                    break;
                case ColumnRole::kPointsAverage:
                    cells.push_back(Figure(row.figures.points_average));
                    break;
                case ColumnRole::kInsufficient:
                    cells.push_back(Count(row.figures.insufficient));
                    break;
                case ColumnRole::kFindings:
                    cells.push_back(Text(FindingTexts(AllFindings(row))));
                    break;
            }
        }
    }

    // The subjects' figures, one row each, in the grade columns.
    auto add_figure_row = [&](const std::string& label,
                              const std::function<TableCell(const SubjectFigures&)>& value) {
        // The label goes into the name column and the figure into each grade column. The other
        // columns get empty cells, so that a figure row is as wide as a report row.
        std::vector<TableCell>& cells = table.figures.emplace_back();
        for (const TableColumn& column : columns) {
            if (column.role == ColumnRole::kName)
                cells.push_back(Text(label));
            else if (column.role == ColumnRole::kGrade)
                cells.push_back(
                    value(overview.subjects[static_cast<size_t>(column.subject)].figures));
            else
                cells.emplace_back();
        }
    };
    add_figure_row("Durchschnitt Noten",
                   [](const SubjectFigures& f) { return Figure(f.grade_average); });
    if (any_points)
        add_figure_row("Durchschnitt Punkte",
                       [](const SubjectFigures& f) { return Figure(f.points_average); });
    add_figure_row("Anzahl Noten", [](const SubjectFigures& f) { return Count(f.grades); });
    // The spread is stored from index 0, so "Note 1" reads grade_counts[0] and "Note 6"
    // grade_counts[5]. A "2+" is counted under "Note 2".
    for (size_t grade = 0; grade < 6; ++grade)
        add_figure_row("Note " + std::to_string(grade + 1),
                       [grade](const SubjectFigures& f) { return Count(f.grade_counts[grade]); });
    add_figure_row("nicht ausreichend",
                   [](const SubjectFigures& f) { return Count(f.insufficient); });
    add_figure_row("Teilnahmevermerke", [](const SubjectFigures& f) { return Count(f.codes); });
    add_figure_row("leer (---)", [](const SubjectFigures& f) { return Count(f.empty); });
    add_figure_row("fehlt", [](const SubjectFigures& f) { return Count(f.missing); });
    return table;
}

}  // namespace qb6::check
