#pragma once
// Opening a report file for the check's tests: the session's own open, a refused file given by
// the archive's message.

#include <optional>
#include <string>

#include "check/report_check.h"

namespace qb6::check {

inline OpenReportFile OpenIn(ReportSession& session, const std::string& path) {
    return [&session, path]() -> std::optional<std::string> {
        const archive::OpenResult result = session.Open(path);
        if (result.Opened()) return std::nullopt;
        return result.message.empty() ? "Die Datei wurde nicht gefunden." : result.message;
    };
}

}  // namespace qb6::check
