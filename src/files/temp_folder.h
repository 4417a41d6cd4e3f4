#pragma once

#include <string>

namespace qb6::files {

// The user's temporary folder, ending in the path separator: $TMPDIR (or the other variables
// the system honours) when it names a folder, otherwise /tmp/.
std::string GetTempFolder();

}  // namespace qb6::files
