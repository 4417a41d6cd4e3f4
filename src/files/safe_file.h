#pragma once
// Writing a file so that it is either complete or not there: the bytes go to a new file beside
// the target, every write and the close are checked, and only then is it renamed over the
// target. Only regular files are replaced: a device, a FIFO, a socket, a folder or a symbolic
// link at the target's name is refused, and so is a read-only file. A replaced file keeps its
// permissions.

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/file_error_text.h"

namespace qb6 {

struct SaveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One file being written. Until Commit, an existing file of the name stays as it was; without
// Commit the new file is removed when the object goes, or when SIGINT, SIGTERM or SIGHUP end
// the program.
class SafeFile {
  public:
    // Checks the target and creates the new file beside it. Throws SaveError.
    explicit SafeFile(std::string path);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Appends `bytes`; false (and the error kept for Commit) when they could not be written.
    bool Write(std::string_view bytes);
    // False once a write has failed; Commit then throws that failure.
    bool Good() const { return error_ == 0; }
    // Writes the file out to disk and puts it in place of the target. Throws SaveError.
    void Commit();

    const std::string& Path() const { return path_; }

  private:
    [[noreturn]] void Fail(int error);

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    unsigned mode_ = 0;
    bool replacing_ = false;
    int interrupt_slot_ = -1;  // of files::RemoveFileOnInterrupt
};

// Writes `content` as one SafeFile at `path`. Throws SaveError with a German message.
void SaveFileReplacing(const std::string& path, std::string_view content);

}  // namespace qb6
