/*
 * Works on the path text alone, without looking at the disk.
 */
#include "files/paths.h"

namespace qb6::files {

std::string WithTrailingSlash(const std::string& path) {
    if (path.empty() || path.back() == kPathSeparator) return path;
    return path + kPathSeparator;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::string result = folder;
    // The root "/" becomes empty here and gets its slash back below, so "/" and "b" give "/b".
    if (result.back() == kPathSeparator) result.pop_back();
    if (name.empty()) return result;
    size_t skip = name.front() == kPathSeparator ? 1 : 0;
    result += kPathSeparator;
    result.append(name, skip);
    return result;
}

}  // namespace qb6::files
