/*
 * Gives one reading interface over an open file or a caller's buffer. Both factories set the
 * source and size_ first and then call ReadDirectory, since its reads go through Read, which needs
 * both. Afterwards members are looked up by their index in the directory, and their data is
 * fetched only when CopyMember asks for it.
 */
#include "archive/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "archive/member_data.h"

namespace qb6::archive {

ZipArchive ZipArchive::OpenFile(const std::string& path) {
    ZipArchive archive;
    archive.file_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    // The file type is checked on the open descriptor, so it holds for the very file that is read
    // later.
    if (!archive.file_.Valid() || ::fstat(archive.file_.Get(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return ZipArchive();
    archive.size_ = static_cast<uint64_t>(info.st_size);
    archive.ReadDirectory();
    return archive;
}

ZipArchive ZipArchive::OpenBuffer(const void* data, size_t size) {
    ZipArchive archive;
    archive.buffer_ = static_cast<const uint8_t*>(data);
    archive.size_ = size;
    archive.ReadDirectory();
    return archive;
}

void ZipArchive::ReadDirectory() {
    // The callback captures `this` and is made anew for each call; one kept in a member would
    // point to the old object after a move.
    std::optional<ZipDirectory> directory = ReadArchiveDirectory(
        size_,
        [this](uint64_t offset, size_t size, uint8_t* out) { return Read(offset, size, out); });
    if (directory) {
        directory_ = std::move(*directory);
    } else {
        *this = ZipArchive();
    }
}

bool ZipArchive::Read(uint64_t offset, size_t size, uint8_t* out) const {
    // Written as a subtraction because offset + size could wrap around. With size_ 100 and offset
    // 90, a size of 10 passes and 11 fails.
    if (offset > size_ || size > size_ - offset) return false;
    // An empty read succeeds here, before memcpy could be given a null buffer_.
    if (size == 0) return true;
    if (!file_.Valid()) {
        std::memcpy(out, buffer_ + offset, size);
        return true;
    }
    // pread may deliver less than asked, so the loop goes on behind what arrived. A result of 0
    // means the file is now shorter than size_ and counts as a failure.
    while (size > 0) {
        const ssize_t n = ::pread(file_.Get(), out, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string ZipArchive::Comment() const {
    return directory_.comment;
}

size_t ZipArchive::MemberCount() const {
    return directory_.entries.size();
}

ZipMember ZipArchive::Member(size_t index) const {
    // at() throws std::out_of_range for an index not below MemberCount().
    const DirectoryEntry& entry = directory_.entries.at(index);
    return {entry.name, entry.size, !entry.name.empty() && entry.name.back() == '/'};
}

MemberCopy ZipArchive::CopyMember(size_t index, const std::string& password, uint64_t max_size,
                                  MemberSink& sink) const {
    return CopyMemberData(
        directory_.entries.at(index), size_,
        [this](uint64_t offset, size_t size, uint8_t* out) { return Read(offset, size, out); },
        password, max_size, sink);
}

}  // namespace qb6::archive
