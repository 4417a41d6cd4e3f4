#pragma once
// The check of one merge field of a report: what the print would show for it, and whether that
// is what a report card should say.

#include <optional>
#include <string>
#include <string_view>

#include "check/finding.h"

namespace qb6::check {

struct FieldFinding {
    Severity severity;
    FindingKind kind;
    std::string text;  // German, names the field
};

// A finding about the merge field `name` whose stored text is `text` (both UTF-8), or none.
// Only fields of the report table ("…@zeugnis") are looked at: grades ("Note_…"), subjects
// ("Fach_…"), courses ("Kurs_…"), texts ("Text_…") and absences ("FTG…", "FST…"). The merge
// rules decide what is printed, so a field is judged by the text it would print with.
std::optional<FieldFinding> CheckMergeField(std::string_view name, std::string_view text);

// What a grade says as a number.
struct GradeValue {
    enum class Scale {
        kGrade,   // "2+", "3-" or a word: a grade 1 to 6
        kPoints,  // 0, 7 to 15, or two digits ("05"): points 0 to 15
        kEither,  // a single digit 1 to 6: a grade, or points on a report given in points
    };
    Scale scale = Scale::kGrade;
    int whole = 0;     // the grade's digit, or the points
    double value = 0;  // a grade with "+" 0.3 better (smaller), with "-" 0.3 worse; the points
    bool insufficient() const { return scale == Scale::kPoints ? whole < 5 : whole >= 5; }
};

// A grade as report cards give it (UTF-8, blanks at both ends ignored): 1 to 6, optionally
// with "+" or "-"; points 0 to 15 (also with a leading zero); or one of the words "sehr gut",
// "gut", "befriedigend", "ausreichend", "mangelhaft", "ungenügend" in any case (1 to 6).
std::optional<GradeValue> ReadGrade(std::string_view text);
inline bool IsKnownGrade(std::string_view text) {
    return ReadGrade(text).has_value();
}

// Whether `text` (UTF-8) is one of the words the print writes participation codes out as.
bool IsParticipationWord(std::string_view text);

}  // namespace qb6::check
