#pragma once
// Copying one member's data out of a ZIP archive: its local header, traditional PKWARE
// decryption, raw deflate or stored data, and the checks of size and CRC-32.

#include <cstdint>
#include <string>

#include "archive/zip_archive.h"
#include "archive/zip_directory.h"

namespace qb6::archive {

// Copies the member that `entry` describes into `sink` in pieces of at most 64 KiB, reading
// through `read` (bounded by `archive_size`). Throws ArchiveError for a member whose declared
// size passes `max_size`, an unsupported method or encryption, a damaged local header, data
// that runs past the archive, and output past the declared size.
MemberCopy CopyMemberData(const DirectoryEntry& entry, uint64_t archive_size,
                          const ReadArchiveBytes& read, const std::string& password,
                          uint64_t max_size, MemberSink& sink);

}  // namespace qb6::archive
