#pragma once
// The checks of a ZIP archive's central directory that libzip leaves to its user: entries that
// share member data (the overlapping-entry bomb, where many entries inflate one member's bytes
// again and again) and sizes or offsets moved to a Zip64 field that is missing.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qb6::archive {

// Reads `size` bytes at `offset` of the archive into `out`; false when they are not there.
using ReadArchiveBytes = std::function<bool(uint64_t offset, size_t size, uint8_t* out)>;

// Checks the central directory that the end record at `end_record_offset` names. An archive
// spread over several disks is left alone (it is no report file). Throws ArchiveError for a
// directory that cannot be read, an entry whose size or offset is missing, and entries whose
// local header and data overlap.
void CheckCentralDirectory(uint64_t end_record_offset, const ReadArchiveBytes& read);

}  // namespace qb6::archive
