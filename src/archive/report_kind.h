#pragma once
// The report kind of a report file, told by the archive comment, and the names that follow
// from it: the archive comment itself and the two tables a report file carries.

#include <optional>
#include <string>
#include <string_view>

namespace qb6::archive {

enum class ReportKind { QB6, QB5 };

// "QB6" or "QB5": begins the member names and the table names.
std::string_view KindText(ReportKind kind);

// The report table "QB6_Zeugnisse" (also the archive comment of its kind) and the pupil table
// "QB6_Schueler"; their files add ".dat", ".idx" and ".blb".
std::string ReportTableName(ReportKind kind);
std::string PupilTableName(ReportKind kind);

// QB6 for exactly "QB6_Zeugnisse", QB5 for exactly "QB5_Zeugnisse" (byte for byte, nothing
// before or after); anything else has no kind.
std::optional<ReportKind> KindFromComment(std::string_view comment);

// Whether a file counts as a report file where files are picked by name (a folder given to a
// command, the open dialog's filter): its name ends in ".qb6" or ".qb5", in any case. Only the
// archive comment tells the kind of a file once it is opened.
bool IsReportFile(std::string_view path);

}  // namespace qb6::archive
