#pragma once
// The report kind of a report file, told by the archive comment.

#include <optional>
#include <string_view>

namespace qb6::archive {

enum class ReportKind { QB6, QB5 };

// "QB6" or "QB5": begins the member names and the table names.
std::string_view KindText(ReportKind kind);

// QB6 for exactly "QB6_Zeugnisse", QB5 for exactly "QB5_Zeugnisse" (byte for byte, nothing
// before or after); anything else has no kind.
std::optional<ReportKind> KindFromComment(std::string_view comment);

}  // namespace qb6::archive
