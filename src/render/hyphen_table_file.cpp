#include "render/hyphen_table_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace qb6::render {

namespace {

// Pattern files are about a megabyte, their tables a few; anything far larger is not ours.
constexpr off_t kLargestPatternFile = off_t{64} << 20;
constexpr off_t kLargestTable = off_t{256} << 20;

// The user's cache folder (made when missing) and ours in it.
std::string CacheFolder() {
    std::string base;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        base = cache;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.cache";
    if (base.empty()) return {};
    ::mkdir(base.c_str(), 0700);
    return base + "/qb6";
}

// Our folder, made when missing; empty unless it is a real folder of this user's own (no
// symbolic link, nobody else's), so that nobody can hand this process a table of theirs.
std::string OwnCacheFolder() {
    const std::string folder = CacheFolder();
    if (folder.empty()) return {};
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return {};
    }
    return folder;
}

// A regular file of this user's own opened for reading, without following a symbolic link;
// -1 otherwise. `info` receives its status.
int OpenOwnFile(const std::string& path, struct stat& info, off_t largest) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_size <= 0 || info.st_size > largest) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string ReadPatternFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargestPatternFile) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        text.resize(done);
    }
    ::close(fd);
    return text;
}

// Written beside its place and renamed into it, so that a reader never sees half a table.
bool WriteTableFile(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string PatternSourceKey(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return path + '\n' + std::to_string(info.st_size) + '\n' + std::to_string(info.st_mtim.tv_sec) +
           '.' + std::to_string(info.st_mtim.tv_nsec);
}

HyphenTableFile::HyphenTableFile(const void* mapping, size_t mapped_size, std::string built,
                                 const HyphenTable& table)
    : mapping_(mapping), mapped_size_(mapped_size), built_(std::move(built)), table_(table) {}

HyphenTableFile::~HyphenTableFile() {
    if (mapping_) ::munmap(const_cast<void*>(mapping_), mapped_size_);
}

std::unique_ptr<HyphenTableFile> HyphenTableFile::Load(const std::string& path) {
    const std::string key = PatternSourceKey(path);
    if (key.empty()) return nullptr;
    const std::string folder = OwnCacheFolder();
    const std::string table_path =
        folder.empty() ? std::string() : folder + '/' + path.substr(path.rfind('/') + 1) + ".table";

    // The table as it lies on disk, when it is ours, whole and of this pattern file.
    auto map = [&]() -> std::unique_ptr<HyphenTableFile> {
        struct stat info {};
        const int fd = OpenOwnFile(table_path, info, kLargestTable);
        if (fd < 0) return nullptr;
        const auto size = static_cast<size_t>(info.st_size);
        void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (mapping == MAP_FAILED) return nullptr;
        const auto table =
            HyphenTable::View(std::string_view(static_cast<const char*>(mapping), size), key);
        if (!table) {
            ::munmap(mapping, size);
            return nullptr;
        }
        return std::unique_ptr<HyphenTableFile>(new HyphenTableFile(mapping, size, {}, *table));
    };
    if (!table_path.empty()) {
        if (auto mapped = map()) return mapped;
    }

    const std::string text = ReadPatternFile(path);
    if (text.empty()) return nullptr;
    std::string built = BuildHyphenTable(text, key);
    if (!table_path.empty() && WriteTableFile(table_path, built)) {
        if (auto mapped = map()) return mapped;
    }
    const auto table = HyphenTable::View(built, key);
    if (!table) return nullptr;
    // The view points into `built`, whose buffer moves along with the string.
    auto file =
        std::unique_ptr<HyphenTableFile>(new HyphenTableFile(nullptr, 0, std::move(built), *table));
    file->table_ = *HyphenTable::View(file->built_, key);
    return file;
}

}  // namespace qb6::render
