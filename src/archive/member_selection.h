#pragma once
// Which members of a report file are unpacked.

#include <string>
#include <string_view>

#include "archive/report_kind.h"

namespace qb6::archive {

// True when the stored path is one of the kind's six table files at the archive's root: the
// report or pupil table name followed by ".dat", ".idx" or ".blb", ASCII letters without regard
// to case (qb6_zeugnisse.DAT is the report table's data file). Nothing else is unpacked: no
// member in a folder, no other extension, so the unpacking writes six files at most, all
// straight into the work folder.
bool IsTableFile(ReportKind kind, std::string_view path);

// A stored path as it may appear in a message: control bytes become "?".
std::string PrintableName(std::string_view path);

}  // namespace qb6::archive
