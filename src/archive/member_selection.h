#pragma once
// Which members of a report file are unpacked, and which names are safe to write.

#include <array>
#include <string>
#include <string_view>

#include "archive/report_kind.h"

namespace qb6::archive {

// Matches a wildcard pattern against a member's whole stored path: "*" stands for any run of
// characters (also "/"), every other character for itself, ASCII letters without regard to case.
bool MatchesPattern(std::string_view pattern, std::string_view path);

// The kind text followed by "_Zeugnisse.*" and by "_Schueler.*", in this order.
std::array<std::string, 2> MemberPatterns(ReportKind kind);

// True when the stored path matches one of the kind's patterns.
bool IsSelectedMember(ReportKind kind, std::string_view path);

// False for a stored path that could reach outside the folder it is unpacked into or names no
// file: empty, an absolute path, a drive ("C:"), a backslash, a ".." part, a NUL byte, more
// folder parts than the work folder may nest, a part longer than a file name may be (255
// bytes), or a last part that is empty or ".". Such a member is skipped before anything is
// written, so it cannot make a valid file fail.
bool IsSafeMemberName(std::string_view path);

// A stored path as it may appear in a message: control bytes become "?".
std::string PrintableName(std::string_view path);

}  // namespace qb6::archive
