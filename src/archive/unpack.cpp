#include "archive/unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "archive/archive_error.h"
#include "archive/member_selection.h"
#include "base/file_error_text.h"
#include "files/unique_fd.h"

namespace qb6::archive {
namespace {

// Name of the file a member is written to before it is renamed to its stored name; it starts
// with a dot, so no selected member (all begin with the kind text) can carry it.
constexpr char kPartialName[] = ".entpacken.tmp";

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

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

// Writes one member; returns whether it was kept.
bool UnpackMember(const ZipArchive& archive, size_t index, const std::string& name, int folder,
                  const ArchiveSettings& settings, UnpackBudget& budget, uint64_t& size) {
    ::unlinkat(folder, kPartialName, 0);
    files::UniqueFd file(
        ::openat(folder, kPartialName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid()) ThrowWrite(name);
    MemberCopy copy;
    try {
        FileSink sink(file.Get(), name, budget);
        copy = archive.CopyMember(index, settings.archive_password, settings.max_member_size, sink);
        if (copy == MemberCopy::kCopied && file.Close() != 0) ThrowWrite(name);
    } catch (...) {
        ::unlinkat(folder, kPartialName, 0);
        throw;
    }
    if (copy != MemberCopy::kCopied) {
        ::unlinkat(folder, kPartialName, 0);
        return false;
    }
    if (::renameat(folder, kPartialName, folder, name.c_str()) != 0) {
        int saved = errno;
        ::unlinkat(folder, kPartialName, 0);
        errno = saved;
        ThrowWrite(name);
    }
    struct stat info;
    size = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
               ? static_cast<uint64_t>(info.st_size)
               : 0;
    return true;
}

}  // namespace

UnpackResult UnpackMembers(const ZipArchive& archive, ReportKind kind,
                           const files::WorkFolder& work_folder, const ArchiveSettings& settings) {
    // An archive may hold a table file's name more than once: as when unpacking one member after
    // the other over the same file, the last one counts, and each file is written once.
    std::map<std::string, size_t> last_of_name;
    for (size_t index = 0; index < archive.MemberCount(); ++index) {
        const ZipMember member = archive.Member(index);
        if (IsTableFile(kind, member.name)) last_of_name[AsciiLower(member.name)] = index;
    }
    std::vector<size_t> chosen;
    for (const auto& [name, index] : last_of_name)
        chosen.push_back(index);
    std::sort(chosen.begin(), chosen.end());

    UnpackResult result;
    files::UniqueFd root = work_folder.Open();
    UnpackBudget budget{0, settings.max_unpacked_size};
    for (size_t index : chosen) {
        const ZipMember member = archive.Member(index);
        uint64_t size = 0;
        if (UnpackMember(archive, index, member.name, root.Get(), settings, budget, size)) {
            ++result.count;
            result.members.push_back({member.name, size});
        }
    }
    return result;
}

}  // namespace qb6::archive
