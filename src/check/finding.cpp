/*
 * Turns errors, severities and finding kinds into the texts that stand for them: German words for
 * readers, fixed English keys for scripts.
 */
#include "check/finding.h"

#include "tables/engine_error.h"

namespace qb6::check {

std::string ErrorText(const std::exception& error) {
    std::string text = error.what();
    // The reason is added only when there is one, so that no empty "(Grund: )" is left at the end.
    if (const std::string reason = tables::ReasonOf(error); !reason.empty())
        text += " (Grund: " + reason + ")";
    return text;
}

const char* SeverityText(Severity severity) {
    return severity == Severity::kError ? "Fehler" : "Warnung";
}

// Scripts rely on these keys, so a key has to stay as it is even when its enumerator is renamed.
const char* KindKey(FindingKind kind) {
    switch (kind) {
        case FindingKind::kEmptyField:
            return "empty-field";
        case FindingKind::kBadAbsence:
            return "bad-absence";
        case FindingKind::kUnknownGrade:
            return "unknown-grade";
        case FindingKind::kNoPupil:
            return "no-pupil";
        case FindingKind::kUnreadableDocument:
            return "unreadable-document";
        case FindingKind::kNotAReportForm:
            return "not-a-report-form";
        case FindingKind::kMissingClass:
            return "missing-class";
        case FindingKind::kMissingSchoolYear:
            return "missing-school-year";
        case FindingKind::kMissingHalfYear:
            return "missing-half-year";
        case FindingKind::kDuplicatePupil:
            return "duplicate-pupil";
        case FindingKind::kFileUnreadable:
            return "file-unreadable";
    }
    // Reached by a kind that has no case above; a new kind needs its own key there.
    return "unknown";
}

}  // namespace qb6::check
