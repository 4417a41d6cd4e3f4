/*
 * Opens an input without blocking, judges the open descriptor rather than the path, and then reads
 * from that same descriptor, so the file checked is the file read. InputFileProblem stops after
 * the check, while ReadInputFile goes on to collect the content. ReportFileInputs works on names
 * alone and opens no report.
 */
#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>

#include "archive/report_kind.h"
#include "cli/cli_support.h"
#include "files/safe_file.h"

namespace qb6::cli {
namespace {

// Owns one descriptor and closes it on every return path; copying is deleted because two owners
// would close it twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Rounds up, so that a file just over the limit is not shown with the limit's own figure: 33554433
// bytes, one more than 32 MB, gives 33 MB.
std::string MegaBytes(off_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

// Opens without waiting (a FIFO without a writer would block) and checks the kind and size.
std::optional<std::string> Check(const std::string& path, const Descriptor& fd, off_t limit) {
    // errno still comes from the failed open, so no call that may change it can go between the
    // two.
    if (fd.Get() < 0) {
        if (errno == ENOENT) return "Die Datei wurde nicht gefunden: " + path;
        return "Datei kann nicht geöffnet werden: " + path + ": " + FileErrorText(errno);
    }
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0)
        return "Datei kann nicht gelesen werden: " + path + ": " + FileErrorText(errno);
    if (S_ISDIR(info.st_mode)) return "Das ist ein Ordner, keine Datei: " + path;
    if (!S_ISREG(info.st_mode))
        return "Das ist keine gewöhnliche Datei (Gerät, FIFO oder Socket): " + path;
    if (info.st_size > limit)
        return "Die Datei ist zu groß (" + MegaBytes(info.st_size) + ", höchstens " +
               MegaBytes(limit) + "): " + path;
    return std::nullopt;
}

int OpenWithoutWaiting(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

std::optional<std::string> InputFileProblem(const std::string& path) {
    const Descriptor fd(OpenWithoutWaiting(path));
    // No size exceeds the largest off_t, so only access and kind are judged here.
    return Check(path, fd, std::numeric_limits<off_t>::max());
}

std::optional<std::string> ReadInputFile(const std::string& path, size_t limit) {
    const Descriptor fd(OpenWithoutWaiting(path));
    if (auto problem = Check(path, fd, static_cast<off_t>(limit))) {
        PrintError(*problem);
        return std::nullopt;
    }
    // A file that grows while it is read is still held to the limit.
    std::string content;
    for (;;) {
        const size_t before = content.size();
        // Asks for up to 64 KiB more but stops at limit + 1 bytes, the extra byte being the proof
        // that the file is too long: a limit of 100 requests 101. Longer content has already
        // returned below, so the request is never empty and a read of 0 means the end.
        content.resize(std::min(limit + 1, before + (size_t{1} << 16)));
        const ssize_t n = read(fd.Get(), content.data() + before, content.size() - before);
        if (n < 0 && errno == EINTR) {
            content.resize(before);
            continue;
        }
        if (n < 0) {
            PrintError("Datei kann nicht gelesen werden: " + path + ": " + FileErrorText(errno));
            return std::nullopt;
        }
        content.resize(before + static_cast<size_t>(n));
        if (n == 0) return content;
        if (content.size() > limit) {
            PrintError("Die Datei ist zu groß (höchstens " + MegaBytes(static_cast<off_t>(limit)) +
                       "): " + path);
            return std::nullopt;
        }
    }
}

CommandLineInputs ReportFileInputs(const std::vector<std::string>& positionals) {
    namespace fs = std::filesystem;
    CommandLineInputs inputs;
    for (const std::string& positional : positionals) {
        std::error_code error;
        // A path that does not exist counts as no directory and stays in the list as a file, so it
        // does not vanish silently.
        if (!fs::is_directory(positional, error)) {
            inputs.files.push_back(positional);
            continue;
        }
        inputs.folder_named = true;
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(positional, error))
            if (entry.is_regular_file(error) && archive::IsReportFile(entry.path().string()))
                found.push_back(entry.path().string());
        // Directory order is unspecified; sorting each folder by itself keeps the order of the
        // arguments.
        std::sort(found.begin(), found.end());
        inputs.files.insert(inputs.files.end(), found.begin(), found.end());
    }
    return inputs;
}

}  // namespace qb6::cli
