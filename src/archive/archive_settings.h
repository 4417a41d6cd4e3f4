#pragma once
// Settings of the report archive access.

#include <cstdint>
#include <string>

namespace qb6::archive {

inline constexpr char kDefaultArchivePassword[] = "K7p_WD";
inline constexpr uint64_t kDefaultMaxMemberSize = uint64_t{256} << 20;

// Environment variable that overrides ArchivePassword.
inline constexpr char kArchivePasswordVariable[] = "QB6_ARCHIVE_PASSWORD";

struct ArchiveSettings {
    // Password of the members' traditional ZIP encryption. Never logged or shown.
    std::string archive_password = kDefaultArchivePassword;
    // A member that inflates past this many bytes is refused.
    uint64_t max_member_size = kDefaultMaxMemberSize;

    // The defaults, with the password taken from QB6_ARCHIVE_PASSWORD when that is set.
    static ArchiveSettings FromEnvironment();
};

}  // namespace qb6::archive
