/*
 * Opens a folder first and then judges it by its descriptor, returning an empty UniqueFd when a
 * check fails.
 */
#include "files/own_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb6::files {

UniqueFd OpenOwnFolder(const std::string& path) {
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    // Mode 0755 passes; 0775 does not, because the group could add files.
    if (!folder.Valid() || ::fstat(folder.Get(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return UniqueFd();
    return folder;
}

}  // namespace qb6::files
