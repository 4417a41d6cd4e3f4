#include "archive/unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/archive_error.h"
#include "archive/member_selection.h"
#include "base/file_error_text.h"
#include "files/unique_fd.h"

namespace qb6::archive {
namespace {

// Name of the file a member is written to before it is renamed to its stored name; it starts
// with a dot, so no selected member (all begin with the kind text) can carry it.
constexpr char kPartialName[] = ".entpacken.tmp";

[[noreturn]] void ThrowWrite(const std::string& name) {
    throw ArchiveError(
        "Die Datei " + PrintableName(name) +
        " kann nicht in den Arbeitsordner geschrieben werden: " + FileErrorText(errno));
}

// What the members of one archive have written so far, against the settings' total limit.
struct UnpackBudget {
    uint64_t written = 0;
    uint64_t limit = 0;

    void Take(uint64_t size) {
        if (size > limit - written)
            throw ArchiveError("Die Tabellendateien der Zeugnisdatei sind zusammen größer als " +
                               SizeLimitText(limit) + " und werden nicht entpackt.");
        written += size;
    }
};

class FileSink : public MemberSink {
  public:
    FileSink(int fd, const std::string& name, UnpackBudget& budget)
        : fd_(fd), name_(name), budget_(budget) {}
    void Write(const char* data, size_t size) override {
        budget_.Take(size);
        while (size > 0) {
            ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ThrowWrite(name_);
            data += n;
            size -= static_cast<size_t>(n);
        }
    }

  private:
    int fd_;
    const std::string& name_;
    UnpackBudget& budget_;
};

// Opens (creating where missing) the folder part of `name` below `root`, never following a
// link. Returns the folder's descriptor and leaves the file name part in `file_name`.
files::UniqueFd OpenMemberFolder(int root, const std::string& name, std::string& file_name) {
    files::UniqueFd folder(::dup(root));
    if (!folder.Valid()) ThrowWrite(name);
    size_t start = 0;
    for (size_t end; (end = name.find('/', start)) != std::string::npos; start = end + 1) {
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == ".") continue;
        if (::mkdirat(folder.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) ThrowWrite(name);
        files::UniqueFd next(
            ::openat(folder.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Valid()) ThrowWrite(name);
        folder = std::move(next);
    }
    file_name = name.substr(start);
    return folder;
}

// Writes one member; returns whether it was kept.
bool UnpackMember(const ZipArchive& archive, size_t index, const std::string& name, int root,
                  const ArchiveSettings& settings, UnpackBudget& budget, uint64_t& size) {
    std::string file_name;
    files::UniqueFd folder = OpenMemberFolder(root, name, file_name);
    ::unlinkat(folder.Get(), kPartialName, 0);
    files::UniqueFd file(::openat(folder.Get(), kPartialName,
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid()) ThrowWrite(name);
    MemberCopy copy;
    try {
        FileSink sink(file.Get(), name, budget);
        copy = archive.CopyMember(index, settings.archive_password, settings.max_member_size, sink);
        if (copy == MemberCopy::kCopied && file.Close() != 0) ThrowWrite(name);
    } catch (...) {
        ::unlinkat(folder.Get(), kPartialName, 0);
        throw;
    }
    if (copy != MemberCopy::kCopied) {
        ::unlinkat(folder.Get(), kPartialName, 0);
        return false;
    }
    if (::renameat(folder.Get(), kPartialName, folder.Get(), file_name.c_str()) != 0) {
        int saved = errno;
        ::unlinkat(folder.Get(), kPartialName, 0);
        errno = saved;
        ThrowWrite(name);
    }
    struct stat info;
    size = ::fstatat(folder.Get(), file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
               ? static_cast<uint64_t>(info.st_size)
               : 0;
    return true;
}

}  // namespace

UnpackResult UnpackMembers(const ZipArchive& archive, ReportKind kind,
                           const files::WorkFolder& work_folder, const ArchiveSettings& settings) {
    UnpackResult result;
    files::UniqueFd root = work_folder.Open();
    UnpackBudget budget{0, settings.max_unpacked_size};
    for (size_t index = 0; index < archive.MemberCount(); ++index) {
        ZipMember member = archive.Member(index);
        if (member.is_folder || !IsSelectedMember(kind, member.name)) continue;
        if (!IsSafeMemberName(member.name)) continue;
        uint64_t size = 0;
        if (UnpackMember(archive, index, member.name, root.Get(), settings, budget, size)) {
            ++result.count;
            result.members.push_back({member.name, size});
        }
    }
    return result;
}

}  // namespace qb6::archive
