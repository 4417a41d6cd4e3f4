#pragma once
// A folder this program keeps files of its own in across runs (a cache): used only when no one
// else can put anything into it or send the writes elsewhere.

#include <string>

#include "files/unique_fd.h"

namespace qb6::files {

// Opens `path` when it is a real folder (not a symbolic link), owned by this user and writable
// by no one else; an invalid descriptor otherwise. Files inside are then opened relative to the
// descriptor, so that the folder checked is the folder written.
UniqueFd OpenOwnFolder(const std::string& path);

}  // namespace qb6::files
