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

// Looks for the end record in the last bytes of an archive of `archive_size` bytes and checks
// the central directory it names; false when there is no plausible end record (no archive).
// An archive spread over several disks is left alone (it is no report file). Throws
// ArchiveError for a directory that cannot be read, an entry whose size or offset is missing,
// and entries whose local header and data overlap. `read` is only asked for bytes inside the
// archive.
bool CheckArchiveDirectory(uint64_t archive_size, const ReadArchiveBytes& read);

}  // namespace qb6::archive
