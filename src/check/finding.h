#pragma once
// What the content check finds in a report file: one finding per problem a secretary must see
// before printing the reports or passing the grades on.

#include <cstdint>
#include <exception>
#include <string>

namespace qb6::check {

enum class Severity { kError, kWarning };

enum class FindingKind {
    kEmptyField,          // a grade, subject, course or text field that prints as dashes
    kBadAbsence,          // an absence field that is no whole number of 0 or more
    kUnknownGrade,        // a grade that is neither a grade nor a participation code
    kNoPupil,             // the report's pupil is not in the pupil table
    kUnreadableDocument,  // the stored document cannot be read
    kNotAReportForm,      // the report carries no report form (other form type, no fields)
    kMissingClass,
    kMissingSchoolYear,
    kMissingHalfYear,
    kDuplicatePupil,  // a second report of the same pupil
    kFileUnreadable,  // the report file as a whole cannot be opened or walked
};

struct Finding {
    Severity severity = Severity::kError;
    FindingKind kind = FindingKind::kFileUnreadable;
    int position = 0;  // the report's position in the report table, from 1; 0: the whole file
    int32_t report_id = 0;
    int32_t pupil_id = 0;  // the report's "SchuelerID"
    std::string pupil;     // "Vorname Name", empty when the pupil is unknown
    std::string field;     // the merge field or table column concerned; may be empty
    std::string text;      // German, names the field
};

// "Fehler", "Warnung".
const char* SeverityText(Severity severity);
// A stable English key for scripts: "empty-field", "bad-absence", …
const char* KindKey(FindingKind kind);

// The text of an error that ended the opening or the walk of a report file, followed by the
// reason of a refused table ("Grund: …") when the engine gives one.
std::string ErrorText(const std::exception& error);

// Whether any finding is an error; whether there is any finding at all.
struct FindingCounts {
    int errors = 0;
    int warnings = 0;
};
template <typename Findings>
FindingCounts CountFindings(const Findings& findings) {
    FindingCounts counts;
    for (const Finding& finding : findings)
        ++(finding.severity == Severity::kError ? counts.errors : counts.warnings);
    return counts;
}

}  // namespace qb6::check
