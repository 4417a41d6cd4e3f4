#include "files/delete_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "files/unique_fd.h"

namespace qb6::files {
namespace {

// A directory entry as getdents64 returns it: inode (8 bytes), offset (8), record length (2),
// type (1), then the name ending in NUL.
constexpr size_t kDirentRecordLength = 16;
constexpr size_t kDirentName = 19;

bool RemoveEntry(int parent_fd, const char* name, int depth);

// Empties the open folder `folder_fd`. Entries are listed with getdents64 straight from the
// kernel into a buffer on the stack, as a signal handler may. Listing on while entries go may
// skip some on a few file systems, so passes repeat until one finds nothing left to remove.
bool RemoveContents(int folder_fd, int depth) {
    alignas(8) char buffer[2048];
    for (;;) {
        bool removed_any = false;
        bool all_removed = true;
        long n;
        while ((n = ::syscall(SYS_getdents64, folder_fd, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < n;) {
                const char* name = buffer + at + kDirentName;
                uint16_t length;
                std::memcpy(&length, buffer + at + kDirentRecordLength, sizeof length);
                at += length;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                if (RemoveEntry(folder_fd, name, depth + 1))
                    removed_any = true;
                else
                    all_removed = false;
            }
        }
        if (n < 0) return false;
        if (!removed_any) return all_removed;
        if (::lseek(folder_fd, 0, SEEK_SET) != 0) return false;
    }
}

// Folders are opened relative to their parent with O_NOFOLLOW, so a link swapped in for a
// folder is unlinked instead of followed.
bool RemoveEntry(int parent_fd, const char* name, int depth) {
    if (::unlinkat(parent_fd, name, 0) == 0) return true;
    if (errno != EISDIR && errno != EPERM) return errno == ENOENT;
    if (depth >= kMaxFolderDepth) return false;
    const int folder = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    const bool all_removed = RemoveContents(folder, depth);
    ::close(folder);
    return ::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 && all_removed;
}

}  // namespace

bool RemoveEntryAt(int parent_fd, const char* name) {
    return RemoveEntry(parent_fd, name, 0);
}

bool DeleteFolder(const std::string& path) {
    if (path.empty()) return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return false;
    // Strip trailing separators so the last part names the folder itself.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t cut = trimmed.find_last_of('/');
    std::string parent = cut == std::string::npos ? "." : trimmed.substr(0, cut == 0 ? 1 : cut);
    std::string name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return false;

    UniqueFd parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_fd.Valid()) return false;
    return RemoveEntry(parent_fd.Get(), name.c_str(), 0);
}

}  // namespace qb6::files
