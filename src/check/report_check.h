#pragma once
// The content check of a report file: every report walked through a report session, each
// report's data and every merge field of its document checked, then the reports compared with
// each other.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/finding.h"
#include "report/report_session.h"

namespace qb6::check {

// Told after each report, with the session still on it: how many are done and how many there
// are. Returning false stops the walk; the findings so far are kept.
using CheckProgress = std::function<bool(const ReportSession& session, int done, int total)>;

// Checks every report of the open `session` from the first to the last, in the report table's
// order. Afterwards the table stands at EOF on its last row. A report row that cannot be read
// (a missing column) ends the walk with a kFileUnreadable finding.
std::vector<Finding> CheckReports(ReportSession& session, const CheckProgress& progress = {});

// The findings of the report shown in `session` alone; `load_error` is the reader's text when
// its document could not be read.
std::vector<Finding> CheckShownReport(const ReportSession& session, const std::string& load_error);

// Opens a report file into the session being checked. Gives the German message of a file that
// is refused (missing, no report file, no password), nothing when the file is open; archive
// and engine errors are thrown.
using OpenReportFile = std::function<std::optional<std::string>()>;

// Opens a report file through `open` and checks the reports of `session`. A file that cannot
// be opened (refused, damaged, tables that cannot be read) gives one kFileUnreadable finding
// with the German message. The session stays open on the file.
std::vector<Finding> CheckReportFile(ReportSession& session, const OpenReportFile& open,
                                     const CheckProgress& progress = {});

}  // namespace qb6::check
