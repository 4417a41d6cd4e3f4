/*
 * Builds the matrix of a class, reports by subjects, while the content check walks the report
 * file. The callback given to the check passes each report it is shown to the builder, which keeps
 * the cells by subject key, because the columns are settled only when the last report is in. After
 * the walk, Finish lays out the columns, fills the rows, settles grades against points, hands the
 * findings to their cells and computes the figures, in that order. Columns, subject entries and
 * the cells of each row share one index.
 */
#include "check/class_overview.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "base/cp1252.h"
#include "base/text_token.h"
#include "base/whole_number.h"
#include "check/field_check.h"
#include "document/queries.h"
#include "export/grade_file.h"
#include "report/merge_rules.h"

namespace qb6::check {

// These sentences describe ReadGrade (the 0.3 steps), ResolveScale (reports in points) and the
// figure functions below. A change to one of them has to be made here too, or the reader is told
// another rule than the one applied.
const char kOverviewFiguresExplained[] =
    "Durchschnitt: Mittel der Noten 1 bis 6 (auch als Wort geschrieben); „+“ zählt 0,3 besser, "
    "„-“ 0,3 schlechter (2+ = 1,7; 2- = 2,3). Punkte 0 bis 15 werden getrennt gemittelt, nie "
    "mit Noten; ein Zeugnis, auf dem eine Punktzahl steht (0, 7 bis 15 oder zweistellig), zählt "
    "alle seine Ziffern als Punkte. Nicht ausreichend: Noten 5 und 6 (auch mit + oder -) und "
    "weniger als 5 Punkte. Teilnahmevermerke, leere Felder (---) und fehlende Fächer zählen in "
    "keinem Durchschnitt. Notenspiegel: Anzahl der Noten 1 bis 6 ohne + und -. Jedes Zeugnis "
    "zählt, auch ein zweites Zeugnis desselben Schülers.";

namespace {

enum class Part { kGrade, kCourse, kSubject };

struct SubjectPrefix {
    std::string_view prefix;
    Part part;
};
// "Text_" has no entry, so text fields get no column. No prefix begins another, so at most one
// matches a field and the order of the entries does not matter.
constexpr SubjectPrefix kSubjectPrefixes[] = {
    {"Note_", Part::kGrade}, {"Kurs_", Part::kCourse}, {"Fach_", Part::kSubject}};

// The text the print shows for the merge field `name` (UTF-8 in and out).
std::string PrintedText(std::string_view name, std::string_view text) {
    // The merge rules work on CP1252 bytes, hence the conversion both ways. No replacement means
    // the stored text is printed as it stands.
    const std::optional<std::string> replacement =
        MergeReplacement(Utf8ToCp1252(name), Utf8ToCp1252(text));
    return replacement ? Cp1252ToUtf8(*replacement) : std::string(text);
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// A report's cells by the folded subject key, in the order of its fields.
struct PendingRow {
    OverviewRow row;
    std::vector<std::string> order;
    // Keyed rather than indexed, since a column's place is unknown until all reports are in; a
    // subject the report lacks has no entry.
    std::map<std::string, OverviewCell> cells;
};

class OverviewBuilder {
  public:
    void AddReport(const ReportSession& session) {
        PendingRow pending;
        OverviewRow& row = pending.row;
        const ReportRecord& zeugnis = session.Zeugnis();
        // True only for the first report, because each call ends by adding its row to pending_.
        // Later reports do not change the header, even if they name another class.
        if (pending_.empty()) {
            overview_.klasse = Cp1252ToUtf8(zeugnis.Klasse);
            overview_.school_year = Cp1252ToUtf8(zeugnis.Schuljahr);
            overview_.half_year = zeugnis.Halbjahr;
        }
        row.position = session.RecNo();
        row.report_id = zeugnis.ID;
        row.pupil_id = session.PupilId();
        row.klasse = Cp1252ToUtf8(zeugnis.Klasse);
        if (session.PupilFound()) {
            row.name = Cp1252ToUtf8(session.Schueler().Name);
            row.first_name = Cp1252ToUtf8(session.Schueler().Vorname);
        }
        // A report without a document still gives a row: its subject cells become kMissing in
        // Finish, its absences stay without text or count.
        if (session.HasDocument()) ReadFields(session.MergeFields(), pending);
        pending_.push_back(std::move(pending));
    }

    // Call once, after the last AddReport: it moves the rows and the overview out of the builder.
    ClassOverview Finish(std::vector<Finding> findings, double today) {
        overview_.today = today;
        for (const PendingRow& pending : pending_)
            MergeColumns(pending.order);
        // Has to come before the next loop, which moves the cells out of pending_ and with them
        // their course and subject texts.
        MarkColumnParts();
        for (PendingRow& pending : pending_) {
            OverviewRow& row = pending.row;
            for (const std::string& key : columns_) {
                const auto cell = pending.cells.find(key);
                row.cells.push_back(cell == pending.cells.end() ? OverviewCell{}
                                                                : std::move(cell->second));
            }
            // Needs the whole row, since one cell decides how the others are read, and has to
            // precede the figures, which count by kind.
            ResolveScale(row);
            overview_.rows.push_back(std::move(row));
        }
        for (Finding& finding : findings)
            Place(std::move(finding));
        for (size_t c = 0; c < columns_.size(); ++c)
            overview_.subjects[c].figures = SubjectFiguresOf(c);
        for (OverviewRow& row : overview_.rows)
            row.figures = PupilFiguresOf(row);
        return std::move(overview_);
    }

  private:
    void ReadFields(const doc::MergeFields& fields, PendingRow& pending) {
        const ReportFieldTexts texts = CollectFieldTexts(
            fields.names, [&fields](std::string_view name) { return fields.Text(name); });
        for (const SubjectFieldText& field : texts.subjects) {
            const SubjectPrefix* prefix = nullptr;
            for (const SubjectPrefix& known : kSubjectPrefixes) {
                if (field.part.starts_with(known.prefix)) prefix = &known;
            }
            if (!prefix) continue;  // a text: not part of the matrix
            const std::string key = field.part.substr(prefix->prefix.size());
            const std::string folded = doc::FoldedName(key);
            // The grade, course and subject fields of one subject meet in this cell, whichever
            // comes first. That first field fixes the subject's place in the report's order, and
            // the first report to name it fixes the column's spelling.
            auto [at, added] = pending.cells.try_emplace(folded);
            if (added) {
                pending.order.push_back(folded);
                display_.try_emplace(folded, key);
            }
            OverviewCell& cell = at->second;
            const std::string printed = PrintedText(field.name, field.text);
            // A field that occurs twice prints its first text everywhere.
            if (prefix->part == Part::kCourse) {
                if (cell.course.empty()) cell.course = printed;
                continue;
            }
            if (prefix->part == Part::kSubject) {
                if (cell.subject.empty()) cell.subject = printed;
                continue;
            }
            // ReadGradeCell leaves no cell at kMissing, so only the first grade field of a subject
            // gets through, even when that one was empty.
            if (cell.kind != EntryKind::kMissing) continue;
            cell.printed = printed;
            ReadGradeCell(field.text, cell);
        }
        const std::array<const std::string*, 4> absences = {&texts.ftg, &texts.ftgue, &texts.fst,
                                                            &texts.fstue};
        for (size_t i = 0; i < absences.size(); ++i) {
            AbsenceCell& absence = pending.row.absences[i];
            const std::string name = std::string(kAbsenceFields[i]) + "@zeugnis";
            absence.printed = PrintedText(name, *absences[i]);
            // The count comes from the stored text, not the printed one: "4" gives 4, while an
            // empty text, "2,5" or "-1" gives no count.
            const std::optional<int32_t> count = WholeNumber(Utf8ToCp1252(*absences[i]));
            if (count && *count >= 0) absence.count = *count;
        }
    }

    static void ReadGradeCell(std::string_view stored, OverviewCell& cell) {
        // Emptiness is judged by the stored text, because an empty field can print as dashes. The
        // branches below use the printed text, where a participation code already stands as its
        // word.
        if (IsBlank(stored)) {
            cell.kind = EntryKind::kEmpty;
        } else if (IsParticipationWord(cell.printed)) {
            cell.kind = EntryKind::kCode;
        } else if (const std::optional<GradeValue> grade = ReadGrade(cell.printed)) {
            cell.kind =
                grade->scale == GradeValue::Scale::kPoints ? EntryKind::kPoints : EntryKind::kGrade;
            cell.value = grade->value;
            cell.whole = grade->whole;
            // A single digit 1 to 6 stays a grade unless the report turns out to be in points.
            cell.insufficient =
                grade->scale == GradeValue::Scale::kPoints ? grade->whole < 5 : grade->whole >= 5;
        } else {
            cell.kind = EntryKind::kOther;
        }
    }

    // A report with any points gives all its single digits as points too.
    void ResolveScale(OverviewRow& row) {
        // Example: a report with "12", "5" and "2+". "12" is points, so "5" becomes 5 points and
        // is no longer insufficient, while "2+" keeps its grade, because only kEither can be read
        // both ways. value and whole are the same digit on either scale and need no change.
        const bool points = std::any_of(row.cells.begin(), row.cells.end(), [](const auto& cell) {
            return cell.kind == EntryKind::kPoints;
        });
        if (!points) return;
        for (OverviewCell& cell : row.cells) {
            if (cell.kind != EntryKind::kGrade) continue;
            const std::optional<GradeValue> grade = ReadGrade(cell.printed);
            if (!grade || grade->scale != GradeValue::Scale::kEither) continue;
            cell.kind = EntryKind::kPoints;
            cell.insufficient = cell.whole < 5;
        }
    }

    // The union of the subjects: one met for the first time goes right after the subject
    // that comes before it on its report.
    void MergeColumns(const std::vector<std::string>& order) {
        // The place after the subject handled last. With columns De, Ma and a report De, En, Ma:
        // De sets it to 1, En goes in at 1, Ma is then found at 2. An unknown subject at the head
        // of a report goes to the very front.
        size_t next = 0;
        for (const std::string& key : order) {
            const auto known = std::find(columns_.begin(), columns_.end(), key);
            if (known != columns_.end()) {
                next = static_cast<size_t>(known - columns_.begin()) + 1;
                continue;
            }
            columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(next), key);
            SubjectColumn column;
            column.key = display_.at(key);
            overview_.subjects.insert(
                overview_.subjects.begin() + static_cast<std::ptrdiff_t>(next), column);
            ++next;
        }
    }

    void MarkColumnParts() {
        for (const PendingRow& pending : pending_) {
            for (const auto& [key, cell] : pending.cells) {
                // Needs no test for a miss: MergeColumns has run over the order of each report,
                // which holds the same keys as its cells.
                const auto at = std::find(columns_.begin(), columns_.end(), key);
                SubjectColumn& column =
                    overview_.subjects[static_cast<size_t>(at - columns_.begin())];
                column.has_grade = column.has_grade || cell.kind != EntryKind::kMissing;
                column.has_course = column.has_course || !cell.course.empty();
                column.has_subject = column.has_subject || !cell.subject.empty();
            }
        }
    }

    // Hands a finding of the check to the cell of its field, else to its report's row, else
    // to the file.
    void Place(Finding finding) {
        const auto row =
            std::find_if(overview_.rows.begin(), overview_.rows.end(),
                         [&](const OverviewRow& r) { return r.position == finding.position; });
        if (finding.position == 0 || row == overview_.rows.end()) {
            overview_.file_findings.push_back(std::move(finding));
            return;
        }
        // "Note_Ma@zeugnis" gives the part "Note_Ma", whose "Ma" is folded as in ReadFields and
        // looked up. An unknown column, another table or another kind of field ends at the
        // report's own findings below.
        const std::string part = TextToken(finding.field, '@', 1);
        const bool report_field = TextToken(finding.field, '@', 2) == "zeugnis";
        if (report_field) {
            for (size_t i = 0; i < kAbsenceFields.size(); ++i) {
                if (part == kAbsenceFields[i]) {
                    row->absences[i].findings.push_back(std::move(finding));
                    return;
                }
            }
            for (const SubjectPrefix& prefix : kSubjectPrefixes) {
                if (!part.starts_with(prefix.prefix)) continue;
                const auto column = std::find(columns_.begin(), columns_.end(),
                                              doc::FoldedName(part.substr(prefix.prefix.size())));
                if (column == columns_.end()) break;
                row->cells[static_cast<size_t>(column - columns_.begin())].findings.push_back(
                    std::move(finding));
                return;
            }
        }
        row->findings.push_back(std::move(finding));
    }

    // Counts one column over all rows. A "2+" and a "3" give (1.7 + 3) / 2 = 2.35, while the
    // spread counts one 2 and one 3.
    SubjectFigures SubjectFiguresOf(size_t column) const {
        SubjectFigures figures;
        double grade_sum = 0;
        double point_sum = 0;
        for (const OverviewRow& row : overview_.rows) {
            const OverviewCell& cell = row.cells[column];
            switch (cell.kind) {
                case EntryKind::kMissing:
                    ++figures.missing;
                    break;
                case EntryKind::kEmpty:
                    ++figures.empty;
                    break;
                case EntryKind::kCode:
                    ++figures.codes;
                    break;
                case EntryKind::kGrade:
                    ++figures.grades;
                    grade_sum += cell.value;
                    // whole is 1 to 6 in each kGrade cell, as ReadGrade gives no other, so the
                    // index stays within 0 to 5.
                    ++figures.grade_counts[static_cast<size_t>(cell.whole - 1)];
                    break;
                case EntryKind::kPoints:
                    ++figures.points;
                    point_sum += cell.value;
                    break;
                // Goes into no counter, so a subject's counters can add up to less than the number
                // of reports.
                case EntryKind::kOther:
                    break;
            }
            if (cell.insufficient) ++figures.insufficient;
        }
        if (figures.grades > 0) figures.grade_average = grade_sum / figures.grades;
        if (figures.points > 0) figures.points_average = point_sum / figures.points;
        return figures;
    }

    // The same sums across one row. A report that has points and a "2+" gets both averages, each
    // over its own cells.
    static PupilFigures PupilFiguresOf(const OverviewRow& row) {
        PupilFigures figures;
        double grade_sum = 0;
        double point_sum = 0;
        for (const OverviewCell& cell : row.cells) {
            if (cell.kind == EntryKind::kGrade) {
                ++figures.grades;
                grade_sum += cell.value;
            } else if (cell.kind == EntryKind::kPoints) {
                ++figures.points;
                point_sum += cell.value;
            }
            if (cell.insufficient) ++figures.insufficient;
        }
        if (figures.grades > 0) figures.grade_average = grade_sum / figures.grades;
        if (figures.points > 0) figures.points_average = point_sum / figures.points;
        return figures;
    }

    ClassOverview overview_;
    std::vector<PendingRow> pending_;
    std::vector<std::string> columns_;            // folded keys, in column order
    std::map<std::string, std::string> display_;  // folded key → key as first met
};

}  // namespace

ClassOverview OverviewOfReportFile(ReportSession& session, const OpenReportFile& open,
                                   const CheckProgress& progress) {
    OverviewBuilder builder;
    // AddReport reads the record the session stands on, so it has to run inside the callback. It
    // runs before progress is asked, so a report at which progress returns false is in the
    // overview all the same.
    std::vector<Finding> findings =
        CheckReportFile(session, open, [&](const ReportSession& shown, int done, int total) {
            builder.AddReport(shown);
            return !progress || progress(shown, done, total);
        });
    return builder.Finish(std::move(findings), session.Today());
}

}  // namespace qb6::check
