/*
 * Reads the archive settings from the environment and words size limits for messages.
 */
#include "archive/archive_settings.h"

#include <cstdlib>

namespace qb6::archive {

ArchiveSettings ArchiveSettings::FromEnvironment() {
    ArchiveSettings settings;
    // An unset variable keeps the default password; one that is set but empty replaces it.
    if (const char* password = std::getenv(kArchivePasswordVariable)) {
        settings.archive_password = password;
    }
    return settings;
}

// Only whole mebibytes are shortened: 2097152 gives "2 MiB", 1000 gives "1000 Bytes".
std::string SizeLimitText(uint64_t bytes) {
    return bytes % (uint64_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                            : std::to_string(bytes) + " Bytes";
}

}  // namespace qb6::archive
