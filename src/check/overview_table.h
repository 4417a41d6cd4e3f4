#pragma once
// The class overview laid out as one table: the columns every output shows (the command
// line's CSV and spreadsheet, the printed overview, the viewer), one row per report, and the
// rows of the subjects' figures below. Texts are UTF-8 and German.

#include <optional>
#include <string>
#include <vector>

#include "check/class_overview.h"

namespace qb6::check {

enum class ColumnRole {
    kPosition,
    kName,
    kFirstName,
    kClass,
    kGrade,    // a subject's grade
    kCourse,   // its course ("E", "G")
    kSubject,  // its own name (an elective)
    kAbsence,
    kGradeAverage,
    kPointsAverage,
    kInsufficient,
    kFindings,  // all findings of the report, its cells' included
};

struct TableColumn {
    std::string title;
    ColumnRole role = ColumnRole::kName;
    int subject = -1;  // index into ClassOverview::subjects for the subject's columns
};

struct TableCell {
    std::string text;
    std::optional<double> number;  // what a spreadsheet holds: a figure, a count, a plain grade
    bool insufficient = false;     // a grade 5 or 6, points below 5
    bool missing = false;          // the report has no such subject
    std::string findings;          // the check's texts for this cell, one per line
};

struct OverviewTable {
    std::vector<TableColumn> columns;
    std::vector<std::vector<TableCell>> rows;     // one per report, a cell per column
    std::vector<std::vector<TableCell>> figures;  // the subjects' figures; label in the name column
};

OverviewTable TableOf(const ClassOverview& overview);

// What a cell shows where the look alone must not carry its marks (paper, a screen reader):
// "fehlt" for a missing subject, " !" after an insufficient grade, " *" when the check found
// something in it.
std::string MarkedText(const TableCell& cell);

// A figure with two decimal places and a decimal comma: "2,57".
std::string GermanDecimal(double value);

// "Klasse 7b – Schuljahr 2024/2025 – 2. Halbjahr"
std::string OverviewTitle(const ClassOverview& overview);

}  // namespace qb6::check
