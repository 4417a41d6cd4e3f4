#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "files/interrupt_cleanup.h"

namespace qb6 {

namespace {

// The rights a newly created file gets under the process's umask.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    throw SaveError("Die Datei \"" + path + "\" wird nicht überschrieben: " + reason);
}

// The rights the new file gets: those of the file it replaces, or those of a new file. Refuses
// a target that is not a regular file we may write.
mode_t TargetMode(const std::string& path, bool& replacing) {
    struct stat target {};
    replacing = false;
    if (lstat(path.c_str(), &target) != 0) {
        if (errno == ENOENT) return NewFileMode();
        throw SaveError("Die Datei \"" + path +
                        "\" konnte nicht gespeichert werden: " + FileErrorText(errno));
    }
    if (S_ISLNK(target.st_mode))
        Refuse(path, "sie ist ein symbolischer Link. Bitte die Zieldatei selbst angeben.");
    if (S_ISDIR(target.st_mode)) Refuse(path, "sie ist ein Ordner.");
    if (!S_ISREG(target.st_mode))
        Refuse(path, "sie ist keine gewöhnliche Datei (Gerät, FIFO oder Socket).");
    if ((target.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0)
        Refuse(path, "sie ist schreibgeschützt.");
    replacing = true;
    return target.st_mode & 07777;
}

}  // namespace

SafeFile::SafeFile(std::string path) : path_(std::move(path)) {
    mode_ = TargetMode(path_, replacing_);
    std::filesystem::path target(path_);
    std::filesystem::path folder = target.parent_path();
    temp_ = (folder.empty() ? std::filesystem::path(".") : folder) /
            ("." + target.filename().string() + ".XXXXXX");
    fd_ = mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        Fail(error);
    }
    // Also an interrupted program leaves no half-written file beside the target.
    interrupt_slot_ = files::RemoveFileOnInterrupt(temp_);
}

SafeFile::~SafeFile() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
    files::ForgetFileOnInterrupt(interrupt_slot_);
}

bool SafeFile::Write(std::string_view bytes) {
    for (size_t done = 0; done < bytes.size() && error_ == 0;) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) error_ = errno;
        if (n > 0) done += static_cast<size_t>(n);
    }
    return error_ == 0;
}

void SafeFile::Commit() {
    int error = error_;
    if (error == 0 && fchmod(fd_, static_cast<mode_t>(mode_)) != 0) error = errno;
    // On disk before it takes the place of an earlier file, so that a crash leaves one of the
    // two; a new name risks nothing, and skipping the wait keeps writing many files fast.
    if (error == 0 && replacing_ && fsync(fd_) != 0) error = errno;
    if (close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) Fail(error);
    temp_.clear();
    files::ForgetFileOnInterrupt(std::exchange(interrupt_slot_, -1));
}

void SafeFile::Fail(int error) {
    throw SaveError("Die Datei \"" + path_ +
                    "\" konnte nicht gespeichert werden: " + FileErrorText(error));
}

void SaveFileReplacing(const std::string& path, std::string_view content) {
    SafeFile file(path);
    file.Write(content);
    file.Commit();
}

}  // namespace qb6
