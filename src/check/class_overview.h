#pragma once
// The class at a glance for the report-card conference: one row per report, one column per
// subject, each grade as the print shows it, the absences, the findings of the content check
// per cell, and the figures (averages, insufficient grades, the spread of each subject's
// grades). The fields are read as the grade file reads them and judged as the content check
// judges them, from the same code.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/finding.h"
#include "check/report_check.h"
#include "report/report_session.h"

namespace qb6::check {

// How each figure is computed, as the overview says it to its reader.
extern const char kOverviewFiguresExplained[];

// What a subject's entry on one report is, for the figures.
enum class EntryKind {
    kMissing,  // the report has no field of this subject
    kEmpty,    // the field is empty and prints as dashes
    kGrade,    // a grade 1 to 6 (with "+" or "-", or as a word)
    kPoints,   // points 0 to 15
    kCode,     // a participation code, printed as its word ("teilgenommen")
    kOther,    // anything else: counted nowhere, and a finding of the check
};

struct OverviewCell {
    EntryKind kind = EntryKind::kMissing;
    std::string printed;  // the grade as printed (UTF-8); empty when missing
    std::string course;   // the course ("Kurs_…") as printed; empty when the report has none
    std::string subject;  // the subject's own name ("Fach_…", an elective) as printed, or empty
    double value = 0;     // kGrade: 1 to 6, "+" 0.3 better, "-" 0.3 worse; kPoints: the points
    int whole = 0;        // kGrade: the grade's digit; kPoints: the points
    bool insufficient = false;      // a grade 5 or 6, or points below 5
    std::vector<Finding> findings;  // of this subject's grade, course and subject fields
};

// One absence figure of a report: "FTG", "FTGUE", "FST" or "FSTUE".
struct AbsenceCell {
    std::string printed;       // as printed: the number, or dashes
    std::optional<int> count;  // a whole number of 0 or more
    std::vector<Finding> findings;
};
inline constexpr std::array<const char*, 4> kAbsenceFields = {"FTG", "FTGUE", "FST", "FSTUE"};
inline constexpr std::array<const char*, 4> kAbsenceTitles = {
    "Fehltage", "davon unentschuldigt", "Fehlstunden", "davon unentschuldigt"};

struct PupilFigures {
    std::optional<double> grade_average;  // of the grades; none without grades
    int grades = 0;
    std::optional<double> points_average;  // of the points, never mixed with grades
    int points = 0;
    int insufficient = 0;
};

struct OverviewRow {
    int position = 0;  // in the report table, from 1
    int32_t report_id = 0;
    int32_t pupil_id = 0;
    std::string name, first_name, klasse;  // UTF-8; empty names when the pupil is unknown
    std::vector<OverviewCell> cells;       // one per subject column
    std::array<AbsenceCell, 4> absences;   // in the order of kAbsenceFields
    PupilFigures figures;
    std::vector<Finding> findings;  // the report's findings that belong to no cell
};

struct SubjectFigures {
    std::optional<double> grade_average;
    int grades = 0;
    std::array<int, 6> grade_counts{};  // "Notenspiegel": how many 1, 2, … 6 (digit only)
    std::optional<double> points_average;
    int points = 0;
    int insufficient = 0;
    int codes = 0;    // participation codes
    int empty = 0;    // printed as dashes
    int missing = 0;  // reports without the subject
};

struct SubjectColumn {
    std::string key;  // the field part after "Note_", "Kurs_" or "Fach_" (UTF-8)
    bool has_grade = false, has_course = false, has_subject = false;  // on any report
    SubjectFigures figures;
};

struct ClassOverview {
    // From the first report, as the grade file's header.
    std::string klasse, school_year;
    int32_t half_year = 0;
    double today = 0;
    std::vector<SubjectColumn> subjects;
    std::vector<OverviewRow> rows;
    std::vector<Finding> file_findings;  // the file as a whole, or a report that cannot be read
};

// Opens `path` in `session` and builds its overview while the content check walks it; a file
// that cannot be opened gives an overview without rows and the check's finding.
ClassOverview OverviewOfReportFile(ReportSession& session, const std::string& path,
                                   const CheckProgress& progress = {});

}  // namespace qb6::check
