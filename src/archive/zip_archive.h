#pragma once
// Read access to a ZIP archive (PKWARE APPNOTE) through libzip: the directory, the archive
// comment and the data of single members, with traditional PKWARE decryption.

#include <cstddef>
#include <cstdint>
#include <string>

struct zip;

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
    // A file that is not a ZIP archive, is empty, or whose end record is missing or implausible
    // opens as an archive without members and with an empty comment. A directory that cannot be
    // read throws ArchiveError.
    static ZipArchive OpenFile(const std::string& path);
    // The same for bytes in memory; `data` must outlive the archive.
    static ZipArchive OpenBuffer(const void* data, size_t size);

    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    std::string Comment() const;  // exact bytes, empty when there is none
    size_t MemberCount() const;
    ZipMember Member(size_t index) const;

    // Decrypts and inflates member `index` into `sink`. Data handed to the sink is only
    // trustworthy when kCopied is returned. Throws ArchiveError when the member cannot be read
    // (damaged local header or data, unsupported method) or inflates past `max_size` bytes.
    MemberCopy CopyMember(size_t index, const std::string& password, uint64_t max_size,
                          MemberSink& sink) const;

  private:
    explicit ZipArchive(zip* handle) : handle_(handle) {}
    zip* handle_ = nullptr;  // null for an archive without members
};

}  // namespace qb6::archive
