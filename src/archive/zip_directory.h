#pragma once
// Reading a ZIP archive's end record and central directory (APPNOTE 4.3), with the checks a
// report file needs before any member is read: bounded reads, sizes or offsets moved to a Zip64
// field that is missing, and entries that share member data (the overlapping-entry bomb, where
// many entries inflate one member's bytes again and again).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb6::archive {

// The fixed part of a member's local header, before its name and extra field.
inline constexpr size_t kLocalHeaderSize = 30;

// Reads `size` bytes at `offset` of the archive into `out`; false when they are not there.
using ReadArchiveBytes = std::function<bool(uint64_t offset, size_t size, uint8_t* out)>;

// One entry of the central directory, sizes and offset taken from Zip64 fields where moved.
struct DirectoryEntry {
    std::string name;  // stored path, exact bytes
    uint16_t flags = 0;
    uint16_t method = 0;
    // MS-DOS time; with flag bit 3 (data descriptor) its high byte is the password check byte.
    uint16_t modified_time = 0;
    uint32_t crc = 0;
    uint64_t compressed_size = 0;  // with the 12-byte encryption header of an encrypted member
    uint64_t size = 0;
    uint64_t local_header_offset = 0;
};

struct ZipDirectory {
    std::string comment;  // exact bytes
    std::vector<DirectoryEntry> entries;
};

// Looks for the end record in the last bytes of an archive of `archive_size` bytes and reads the
// central directory it names. nullopt when there is no plausible end record (no archive) and for
// an archive spread over several disks (no report file). Throws ArchiveError for a directory
// that cannot be read, an entry whose size or offset is missing, and entries whose local header
// and data overlap. `read` is only asked for bytes inside the archive.
std::optional<ZipDirectory> ReadArchiveDirectory(uint64_t archive_size,
                                                 const ReadArchiveBytes& read);

}  // namespace qb6::archive
