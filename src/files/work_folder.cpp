/*
 * Manages private folders on two levels: one run folder per process and numbered work folders
 * inside it. The first call of RunFolder removes what ended processes left behind, creates the
 * folder and registers it for removal at program end. A WorkFolder holds only a path; Open creates
 * the folder on disk and hands out a checked descriptor, and the destructor deletes it. Moving
 * empties the source's path, so that one object is responsible for each folder.
 */
#include "files/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_error_text.h"
#include "files/delete_folder.h"
#include "files/interrupt_cleanup.h"
#include "files/paths.h"
#include "files/temp_folder.h"

namespace qb6::files {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw WorkFolderError("Der Arbeitsordner " + path + " " + reason);
}

// The process id in a run folder's name "QBViewer-<pid>-<random>" (or "QBViewer-<pid>", as
// earlier versions named their work folder), or 0 when the name is not one of ours.
pid_t PidOfRunFolder(const std::string& name) {
    const std::string prefix = kWorkFolderPrefix;
    if (!name.starts_with(prefix)) return 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    pid_t pid = 0;
    auto [end, error] = std::from_chars(first, last, pid);
    // A number too large for pid_t is reported as an error and gives 0 as well.
    if (error != std::errc() || pid <= 0) return 0;
    // After the number the name must end or go on with "-" and at least one more character:
    // "QBViewer-47" and "QBViewer-47-ab" give 47, "QBViewer-47x" and "QBViewer-47-" give 0.
    if (end != last && (*end != '-' || end + 1 == last)) return 0;
    return pid;
}

bool ProcessRuns(pid_t pid) {
    // EPERM means a process of another user holds the id: it runs.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// A real folder (no link) owned by this user, checked through the open descriptor.
bool IsOwnFolder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

std::string RunFolderBase() {
    // The runtime folder is taken only when it is an absolute path, belongs to this user and can
    // be written; otherwise the temporary folder serves.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat info;
        if (::stat(runtime, &info) == 0 && IsOwnFolder(info) && ::access(runtime, W_OK | X_OK) == 0)
            return WithTrailingSlash(runtime);
    }
    return GetTempFolder();
}

std::string CreateRunFolder(const std::string& base) {
    std::string path = JoinPath(base, kWorkFolderPrefix + std::to_string(::getpid()) + "-XXXXXX");
    // mkdtemp replaces the six X in place, so `path` holds the final name afterwards, and creates
    // the folder with mode 0700.
    if (::mkdtemp(path.data()) == nullptr)
        Fail(path, std::string("kann nicht angelegt werden: ") + FileErrorText(errno));
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    // The mask 077 covers all rights of group and others; a single one of them is enough to refuse
    // the folder.
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !IsOwnFolder(info) ||
        (info.st_mode & 077) != 0)
        Fail(path, "ist nach dem Anlegen nicht privat.");
    return path;
}

const std::string& RunFolder() {
    // A static local is initialised once even when several threads call. If creating the folder
    // throws, it stays uninitialised and the next call tries again.
    static const std::string run_folder = [] {
        const std::string base = RunFolderBase();
        RemoveStaleWorkFolders(base);
        std::string folder = CreateRunFolder(base);
        // Registered only once the folder exists and has passed its checks.
        RemoveFolderOnExit(folder);
        return folder;
    }();
    return run_folder;
}

WorkFolder WorkFolder::ForThisProcess() {
    static std::atomic<int> count{0};
    // The counter is atomic, so threads get different names: "QBViewer-1", "QBViewer-2" and so on.
    // Nothing is created on disk for the work folder yet.
    return WorkFolder(JoinPath(RunFolder(), "QBViewer-" + std::to_string(++count)));
}

WorkFolder::WorkFolder(std::string path) : path_(std::move(path)) {}

// The source is left with an empty path, for which Delete does nothing.
WorkFolder::WorkFolder(WorkFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
    // Without this check, a self-assignment would delete the folder it is meant to keep.
    if (this != &other) {
        Delete();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

WorkFolder::~WorkFolder() {
    Delete();
}

UniqueFd WorkFolder::Open() const {
    std::filesystem::path folder(path_);
    std::error_code ignored;
    if (folder.has_parent_path())
        std::filesystem::create_directories(folder.parent_path(), ignored);
    // An existing folder is accepted, so Open can be called again; the checks below apply to old
    // and new folders alike.
    if (::mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) {
        Fail(path_, std::string("kann nicht angelegt werden: ") + FileErrorText(errno));
    }
    UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) {
        // O_NOFOLLOW and O_DIRECTORY make a link or a plain file fail with one of these two codes.
        if (errno == ELOOP || errno == ENOTDIR)
            Fail(path_, "ist ein symbolischer Link oder kein Ordner.");
        Fail(path_, std::string("kann nicht geöffnet werden: ") + FileErrorText(errno));
    }
    struct stat info;
    if (::fstat(fd.Get(), &info) != 0) {
        Fail(path_, std::string("kann nicht geprüft werden: ") + FileErrorText(errno));
    }
    if (info.st_uid != ::geteuid()) Fail(path_, "gehört einem anderen Benutzer.");
    // An existing folder with looser rights is narrowed: 0755 becomes 0700. Owner and rights are
    // handled through the descriptor, so they concern the very folder that is returned.
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.Get(), 0700) != 0) {
        Fail(path_, std::string("kann nicht geschützt werden: ") + FileErrorText(errno));
    }
    return fd;
}

void WorkFolder::Delete() const {
    if (path_.empty()) return;
    // The owner first: what another user put in this place stays as it is.
    struct stat info;
    // lstat looks at a link itself, so the owner compared is the link's and not its target's.
    if (::lstat(path_.c_str(), &info) != 0 || info.st_uid != ::geteuid()) return;
    DeleteFolder(path_);
}

void RemoveStaleWorkFolders(const std::string& base) {
    UniqueFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) return;
    // closedir also closes the descriptor it was given. The duplicate goes to the listing, and
    // `folder` stays open for the checks and removals.
    int list_fd = ::dup(folder.Get());
    if (list_fd < 0) return;
    DIR* listing = ::fdopendir(list_fd);
    if (listing == nullptr) {
        ::close(list_fd);
        return;
    }
    // Names are collected first and removed after the listing is closed, so that the folder does
    // not change while it is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        pid_t pid = PidOfRunFolder(name);
        // A leftover whose process id is in use again is kept until a later run finds that id
        // free.
        if (pid == 0 || pid == ::getpid() || ProcessRuns(pid)) continue;
        struct stat info;
        if (::fstatat(folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (IsOwnFolder(info)) stale.push_back(name);
    }
    ::closedir(listing);
    for (const auto& name : stale)
        RemoveEntryAt(folder.Get(), name.c_str());
}

}  // namespace qb6::files
