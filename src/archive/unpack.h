#pragma once
// Unpacking the table files of one report kind into the work folder.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_settings.h"
#include "archive/report_kind.h"
#include "archive/zip_archive.h"
#include "files/work_folder.h"

namespace qb6::archive {

struct UnpackedMember {
    std::string name;  // stored path, relative to the work folder
    uint64_t size = 0;
};

struct UnpackResult {
    int count = 0;                        // members written with a matching CRC-32
    std::vector<UnpackedMember> members;  // those members, in archive order
};

// Creates the work folder and writes into it the kind's table files (IsTableFile), each under its
// stored name (an existing file is replaced); of members of one name (without regard to case)
// only the last is written. A member whose password check fails is skipped silently; a member
// whose data fails the CRC-32 or inflate check is not kept and does not count. Throws
// ArchiveError for an unreadable member, an oversized member or a write failure, and
// files::WorkFolderError when the work folder is not safe; no partly written file is left.
UnpackResult UnpackMembers(const ZipArchive& archive, ReportKind kind,
                           const files::WorkFolder& work_folder, const ArchiveSettings& settings);

}  // namespace qb6::archive
