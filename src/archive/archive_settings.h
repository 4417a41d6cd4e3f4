#pragma once
// Settings of the report archive access.

#include <cstdint>
#include <string>

namespace qb6::archive {

inline constexpr char kDefaultArchivePassword[] = "K7p_WD";
// The table files of a class take a few megabytes, its BLOB file with the report documents the
// most. These bound the disk a hostile file can fill, far above what a class needs.
inline constexpr uint64_t kDefaultMaxMemberSize = uint64_t{64} << 20;
inline constexpr uint64_t kDefaultMaxUnpackedSize = uint64_t{64} << 20;

// Environment variable that overrides ArchivePassword.
inline constexpr char kArchivePasswordVariable[] = "QB6_ARCHIVE_PASSWORD";

struct ArchiveSettings {
    // Password of the members' traditional ZIP encryption. Never logged or shown.
    std::string archive_password = kDefaultArchivePassword;
    // A member that inflates past this many bytes is refused.
    uint64_t max_member_size = kDefaultMaxMemberSize;
    // Unpacking stops when all members together would pass this many bytes.
    uint64_t max_unpacked_size = kDefaultMaxUnpackedSize;

    // The defaults, with the password taken from QB6_ARCHIVE_PASSWORD when that is set.
    static ArchiveSettings FromEnvironment();
};

// A size limit as messages name it: "256 MiB" for whole mebibytes, else "1024 Bytes".
std::string SizeLimitText(uint64_t bytes);

}  // namespace qb6::archive
