#include "archive/archive_settings.h"

#include <cstdlib>

namespace qb6::archive {

ArchiveSettings ArchiveSettings::FromEnvironment() {
    ArchiveSettings settings;
    if (const char* password = std::getenv(kArchivePasswordVariable)) {
        settings.archive_password = password;
    }
    return settings;
}

}  // namespace qb6::archive
