#pragma once
// Read access to a ZIP archive (PKWARE APPNOTE): the directory, the archive comment and the data
// of single members, stored or deflated (zlib), with traditional PKWARE decryption.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/zip_directory.h"
#include "files/unique_fd.h"

namespace qb6::archive {

struct ZipMember {
    std::string name;   // stored path, exact bytes
    uint64_t size = 0;  // uncompressed size the directory claims
    bool is_folder = false;
};

enum class MemberCopy {
    kCopied,         // all data written and its CRC-32 matched
    kWrongPassword,  // the password check byte of the encryption header failed
    kDamaged,        // CRC-32 mismatch or inflate error: the data is not to be trusted
};

// Receives a member's data in pieces; throws to stop on a write error.
class MemberSink {
  public:
    virtual ~MemberSink() = default;
    virtual void Write(const char* data, size_t size) = 0;
};

class ZipArchive {
  public:
    // A file that cannot be opened, is not a ZIP archive, is empty, spreads over several disks,
    // or whose end record is missing or implausible opens as an archive without members and with
    // an empty comment. A directory that cannot be read throws ArchiveError. The file stays open
    // until the archive goes; its members are read from it.
    static ZipArchive OpenFile(const std::string& path);
    // The same for bytes in memory; `data` must outlive the archive.
    static ZipArchive OpenBuffer(const void* data, size_t size);

    ZipArchive(ZipArchive&& other) noexcept = default;
    ZipArchive& operator=(ZipArchive&& other) noexcept = default;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive() = default;

    std::string Comment() const;  // exact bytes, empty when there is none
    size_t MemberCount() const;
    ZipMember Member(size_t index) const;

    // Decrypts and inflates member `index` into `sink`. Data handed to the sink is only
    // trustworthy when kCopied is returned. Throws ArchiveError when the member cannot be read
    // (damaged local header, data past the archive's end, a method other than stored or deflate,
    // encryption other than traditional PKWARE), declares more than `max_size` bytes or inflates
    // past its declared size.
    MemberCopy CopyMember(size_t index, const std::string& password, uint64_t max_size,
                          MemberSink& sink) const;

  private:
    ZipArchive() = default;
    // Reads the directory of the `size_` bytes; without one the archive is left empty.
    void ReadDirectory();
    // Reads bytes inside the archive; false past its end or on a read error.
    bool Read(uint64_t offset, size_t size, uint8_t* out) const;

    files::UniqueFd file_;             // the open archive file (OpenFile)
    const uint8_t* buffer_ = nullptr;  // the archive in memory (OpenBuffer)
    uint64_t size_ = 0;
    ZipDirectory directory_;
};

}  // namespace qb6::archive
