#pragma once
// The export walk: every report of the open report file, from the first to the last, shown
// in turn through the session and written into one grade file.

#include <functional>
#include <string>
#include <string_view>

#include "report/report_session.h"

namespace qb6 {

// Told after each report: how many are done and how many there are.
using ExportProgress = std::function<void(int done, int total)>;

// The grade file of all reports of the session. The header comes from the report shown when
// the walk starts; afterwards the report table stands at EOF on its last row, which is the
// report shown. Throws what showing a report throws (a missing column). With `read_ahead`
// threads the documents of the following reports are read on them meanwhile (no window follows
// the walk then, so nothing but the result tells).
std::string BuildGradeFile(ReportSession& session, std::string_view program_version,
                           const ExportProgress& progress = {}, unsigned read_ahead = 0);

// Builds the grade file and saves it at `path` without ever leaving a partial file there.
// Returns false, doing nothing, when no report file is open or the path is empty. Throws
// SaveError when the file cannot be written.
bool ExportGradeFile(ReportSession& session, const std::string& path,
                     std::string_view program_version, const ExportProgress& progress = {});

}  // namespace qb6
