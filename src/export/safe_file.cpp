/*
 * Saves a text by filling a temporary file, flushing it and renaming it over the target. All steps
 * share one error value: the first failure skips the later steps except close, then the temporary
 * file is removed and Fail throws.
 */
#include "export/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qb6 {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw SaveError("Die Datei \"" + path +
                    "\" konnte nicht gespeichert werden: " + std::strerror(error));
}

// The rights a newly created file gets under the process's umask.
mode_t NewFileMode() {
    // umask can only be read by setting it, so the old value is put back at once; a mask of 022
    // gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void SaveFileReplacing(const std::string& path, std::string_view content) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    // Same folder as the target, because rename cannot move a file across file systems.
    std::string temp = (folder.empty() ? std::filesystem::path(".") : folder) /
                       ("." + target.filename().string() + ".XXXXXX");
    int fd = mkstemp(temp.data());
    if (fd < 0) Fail(path, errno);

    int error = 0;
    for (size_t done = 0; done < content.size() && error == 0;) {
        // write may take only part of the data, so the loop goes on from `done`; an interrupted
        // call is simply repeated.
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only.
    if (error == 0 && fchmod(fd, NewFileMode()) != 0) error = errno;
    if (error == 0 && fsync(fd) != 0) error = errno;
    // Runs after a failure too, to release the descriptor, but keeps the earlier error.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        Fail(path, error);
    }
}

}  // namespace qb6
