#pragma once
// The archive half of opening a report file: from the chosen path to the table files lying
// ready in the work folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_settings.h"
#include "archive/report_kind.h"
#include "archive/unpack.h"
#include "files/work_folder.h"

namespace qb6::archive {

inline constexpr char kInvalidDataMessage[] =
    "Die ausgewählte Zeugnisdatei enthält keine gültigen Daten";
inline constexpr char kUnreadableMessage[] = "Die Zeugnisdatei konnte nicht gelesen werden.";

enum class OpenStatus {
    kOpened,       // kind known, at least one member unpacked
    kFileMissing,  // no such file: nothing was done, the work folder is untouched
    kInvalidData,  // not a ZIP, or no valid kind comment: kInvalidDataMessage
    kUnreadable,   // nothing could be unpacked (wrong password, members missing or damaged)
};

struct OpenResult {
    OpenStatus status = OpenStatus::kFileMissing;
    std::optional<ReportKind> kind;       // set when the comment was valid
    int unpacked_count = 0;               // members written with a matching CRC-32
    std::vector<UnpackedMember> members;  // those members, in archive order
    std::string message;                  // the German user message of a refused file, else empty

    bool Opened() const { return status == OpenStatus::kOpened; }
};

// Opens the report file at `path`: deletes the work folder (what a previous file left), reads
// the archive comment for the kind, unpacks the kind's table files into the work folder and
// reports the result. A refused file gives its user message; a damaged archive or an oversized
// member throws ArchiveError, and a work folder that is not safe to use throws
// files::WorkFolderError; either way no partly written file is left behind.
OpenResult OpenReportArchive(const std::string& path, const files::WorkFolder& work_folder,
                             const ArchiveSettings& settings = ArchiveSettings::FromEnvironment());

}  // namespace qb6::archive
