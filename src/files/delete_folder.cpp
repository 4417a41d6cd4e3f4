#include "files/delete_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "files/unique_fd.h"

namespace qb6::files {
namespace {

// Removes `name` inside the folder `parent_fd`. Folders are opened relative to their parent
// with O_NOFOLLOW, so a link swapped in for a folder is unlinked instead of followed.
bool RemoveEntry(int parent_fd, const std::string& name, int depth) {
    if (::unlinkat(parent_fd, name.c_str(), 0) == 0) return true;
    if (errno != EISDIR && errno != EPERM) return errno == ENOENT;
    if (depth >= kMaxFolderDepth) return false;

    UniqueFd folder(
        ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) return false;
    int list_fd = ::dup(folder.Get());
    if (list_fd < 0) return false;
    DIR* listing = ::fdopendir(list_fd);
    if (listing == nullptr) {
        ::close(list_fd);
        return false;
    }
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(listing)) {
        std::string entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") entries.push_back(std::move(entry_name));
    }
    ::closedir(listing);

    bool all_removed = true;
    for (const auto& entry : entries) {
        if (!RemoveEntry(folder.Get(), entry, depth + 1)) all_removed = false;
    }
    folder.Reset();
    return ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0 && all_removed;
}

}  // namespace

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
    return RemoveEntry(parent_fd.Get(), name, 0);
}

}  // namespace qb6::files
