/*
 * Opens files by name from a folder or from memory and reads byte ranges from them at given
 * offsets. FolderStorage tries the exact path through OpenPath and, only if that name does not
 * exist, scans the folder for one differing in case. MemoryStorage looks the name up in a map.
 * Either way the caller owns the returned file, which does not depend on the storage afterwards.
 */
#include "tables/table_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qb6::tables {

namespace {

class PosixFile : public RandomAccessFile {
  public:
    // Takes ownership of the descriptor. The size is the one found at opening and does not follow
    // later changes to the file.
    PosixFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~PosixFile() override { ::close(fd_); }

    uint64_t Size() const override { return size_; }

    // pread takes its offset from the call and moves no shared file position. It may deliver less
    // than asked, so the loop goes on until n bytes, the end of the file or an error; an
    // interrupted call is repeated.
    size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) const override {
        size_t done = 0;
        while (done < n) {
            const ssize_t got =
                ::pread(fd_, dst + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        return done;
    }

  private:
    int fd_;
    uint64_t size_;
};

class MemoryFile : public RandomAccessFile {
  public:
    explicit MemoryFile(std::shared_ptr<const std::vector<uint8_t>> bytes)
        : bytes_(std::move(bytes)) {}

    uint64_t Size() const override { return bytes_->size(); }

    size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) const override {
        // Checked first so that the unsigned subtraction below cannot wrap.
        if (offset >= bytes_->size()) return 0;
        const size_t count = std::min<uint64_t>(n, bytes_->size() - offset);
        if (count == 0) return 0;
        std::memcpy(dst, bytes_->data() + offset, count);
        return count;
    }

  private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

bool EqualsIgnoringAsciiCase(const char* a, const std::string& b) {
    if (std::strlen(a) != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::unique_ptr<RandomAccessFile> OpenPath(const std::string& path, int& os_error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        os_error = errno;
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A folder or device under a table's name cannot be read as one.
        os_error = S_ISREG(info.st_mode) ? errno : EACCES;
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFile>(fd, static_cast<uint64_t>(info.st_size));
}

}  // namespace

std::unique_ptr<RandomAccessFile> FolderStorage::OpenFile(const std::string& name,
                                                          int& os_error) const {
    const std::string prefix = folder_.empty() || folder_.back() == '/' ? folder_ : folder_ + '/';
    auto file = OpenPath(prefix + name, os_error);
    // Any other error, such as denied access, is reported as it is, without trying a different
    // file.
    if (file || os_error != ENOENT) return file;

    // Not there under this exact name: take the first entry (in byte order) that differs only
    // in case.
    DIR* dir = ::opendir(folder_.empty() ? "." : folder_.c_str());
    if (!dir) return nullptr;
    std::string match;
    while (const dirent* entry = ::readdir(dir)) {
        if (EqualsIgnoringAsciiCase(entry->d_name, name) &&
            (match.empty() || entry->d_name < match))
            match = entry->d_name;
    }
    ::closedir(dir);
    // os_error still holds ENOENT from the first attempt.
    if (match.empty()) return nullptr;
    return OpenPath(prefix + match, os_error);
}

void MemoryStorage::Add(const std::string& name, std::vector<uint8_t> bytes) {
    // Adding a name again replaces the map's pointer only; files already opened share the old
    // bytes and keep reading them.
    files_[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

std::unique_ptr<RandomAccessFile> MemoryStorage::OpenFile(const std::string& name,
                                                          int& os_error) const {
    const auto it = files_.find(name);
    if (it == files_.end()) {
        os_error = ENOENT;
        return nullptr;
    }
    return std::make_unique<MemoryFile>(it->second);
}

}  // namespace qb6::tables
