/*
 * Asks the standard library for the temporary folder without exceptions, and uses "/tmp/" when
 * that reports an error.
 */
#include "files/temp_folder.h"

#include <filesystem>
#include <system_error>

#include "files/paths.h"

namespace qb6::files {

std::string GetTempFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error || folder.empty()) return "/tmp/";
    return WithTrailingSlash(folder.string());
}

}  // namespace qb6::files
