#pragma once
// Path text helpers of the work folder and the shortcut functions, for the platform's own
// path separator ("/" here).

#include <string>

namespace qb6::files {

inline constexpr char kPathSeparator = '/';

// An empty path stays empty; a path ending in the separator is returned unchanged; any other
// path gets the separator appended.
std::string WithTrailingSlash(const std::string& path);

// The folder and the name joined by exactly one separator: an empty folder gives the name; one
// trailing separator is removed from the folder and one leading separator from the name; an
// empty name gives the folder without its trailing separator.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace qb6::files
