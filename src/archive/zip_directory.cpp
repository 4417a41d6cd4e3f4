#include "archive/zip_directory.h"

#include <algorithm>

#include "archive/archive_error.h"
#include "archive/member_selection.h"
#include "base/little_endian.h"

namespace qb6::archive {
namespace {

// APPNOTE 4.3: signatures, fixed record sizes and the field offsets used here.
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr size_t kEndRecordSize = 22;
// The end record ends the archive, behind a comment of at most 65,535 bytes.
constexpr size_t kEndRecordSearch = kEndRecordSize + 0xffff;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndRecordSize = 56;
constexpr size_t kDirectoryEntrySize = 46;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kMissing32 = 0xffffffff;
// A report file's directory names its six table files in a few hundred bytes. A directory past
// these bounds is no report file's and is not read: its claimed size alone could ask for
// gigabytes.
constexpr uint64_t kMostDirectoryEntries = 1024;
constexpr uint64_t kMostDirectoryBytes = uint64_t{1} << 20;

namespace end_record {
constexpr size_t kDisk = 4;
constexpr size_t kDirectoryDisk = 6;
constexpr size_t kEntries = 10;
constexpr size_t kDirectorySize = 12;
constexpr size_t kDirectoryOffset = 16;
constexpr size_t kCommentLength = 20;
}  // namespace end_record

namespace zip64_locator {
constexpr size_t kEndRecordOffset = 8;
}  // namespace zip64_locator

namespace zip64_end_record {
constexpr size_t kEntries = 32;
constexpr size_t kDirectorySize = 40;
constexpr size_t kDirectoryOffset = 48;
}  // namespace zip64_end_record

// An extra field is a list of blocks, each a 2-byte id and a 2-byte data size before the data.
namespace extra_block {
constexpr size_t kId = 0;
constexpr size_t kDataSize = 2;
constexpr size_t kHeaderSize = 4;
}  // namespace extra_block

namespace entry {
constexpr size_t kFlags = 8;
constexpr size_t kMethod = 10;
constexpr size_t kModifiedTime = 12;
constexpr size_t kCrc = 16;
constexpr size_t kCompressedSize = 20;
constexpr size_t kSize = 24;
constexpr size_t kNameLength = 28;
constexpr size_t kExtraLength = 30;
constexpr size_t kCommentLength = 32;
constexpr size_t kLocalHeaderOffset = 42;
}  // namespace entry

[[noreturn]] void DamagedDirectory() {
    throw ArchiveError(
        "Die Zeugnisdatei ist beschädigt: das ZIP-Inhaltsverzeichnis ist beschädigt.");
}

struct Extent {
    uint64_t offset;
    uint64_t end;  // at least the local header and the compressed data
};

// Takes the 64-bit values of the fields that hold 0xFFFFFFFF from the entry's Zip64 extra field,
// in APPNOTE's order; false when it is missing or too short.
bool ReadZip64Fields(const uint8_t* extra, size_t length, std::vector<uint64_t*> fields) {
    for (size_t at = 0; at + extra_block::kHeaderSize <= length;) {
        const uint16_t id = DecodeFixed16(extra + at + extra_block::kId);
        const uint16_t size = DecodeFixed16(extra + at + extra_block::kDataSize);
        const uint8_t* data = extra + at + extra_block::kHeaderSize;
        if (at + extra_block::kHeaderSize + size > length) return false;
        if (id == kZip64ExtraId) {
            if (size < sizeof(uint64_t) * fields.size()) return false;
            for (size_t i = 0; i < fields.size(); ++i)
                *fields[i] = DecodeFixed64(data + sizeof(uint64_t) * i);
            return true;
        }
        at += extra_block::kHeaderSize + size;
    }
    return fields.empty();
}

// Where the tail of an archive holds an end record that names a directory worth reading: found
// searching backwards, disk numbers up to 999, the directory's disk not above the current one,
// and a directory offset that is not negative as a signed 32-bit number.
std::optional<size_t> PlausibleEndRecord(const uint8_t* tail, size_t size) {
    if (size < kEndRecordSize) return std::nullopt;
    for (size_t at = size - kEndRecordSize + 1; at-- > 0;) {
        if (DecodeFixed32(tail + at) != kEndRecordSignature) continue;
        uint16_t disk = DecodeFixed16(tail + at + end_record::kDisk);
        uint16_t directory_disk = DecodeFixed16(tail + at + end_record::kDirectoryDisk);
        uint32_t directory_offset = DecodeFixed32(tail + at + end_record::kDirectoryOffset);
        if (disk <= 999 && directory_disk <= disk && directory_offset < 0x80000000u) return at;
        return std::nullopt;
    }
    return std::nullopt;
}

// Reads the central directory that the end record at `end_record_offset` names; nullopt for an
// archive spread over several disks.
std::optional<std::vector<DirectoryEntry>> ReadCentralDirectory(uint64_t end_record_offset,
                                                                const ReadArchiveBytes& read) {
    uint8_t end[kEndRecordSize];
    if (!read(end_record_offset, sizeof end, end) || DecodeFixed32(end) != kEndRecordSignature)
        DamagedDirectory();
    if (DecodeFixed16(end + end_record::kDisk) != 0 ||
        DecodeFixed16(end + end_record::kDirectoryDisk) != 0)
        return std::nullopt;
    uint64_t entries = DecodeFixed16(end + end_record::kEntries);
    uint64_t directory_size = DecodeFixed32(end + end_record::kDirectorySize);
    uint64_t directory_offset = DecodeFixed32(end + end_record::kDirectoryOffset);
    uint8_t locator[kZip64LocatorSize];
    if (end_record_offset >= kZip64LocatorSize &&
        read(end_record_offset - kZip64LocatorSize, sizeof locator, locator) &&
        DecodeFixed32(locator) == kZip64LocatorSignature) {
        uint8_t zip64[kZip64EndRecordSize];
        if (!read(DecodeFixed64(locator + zip64_locator::kEndRecordOffset), sizeof zip64, zip64) ||
            DecodeFixed32(zip64) != kZip64EndRecordSignature)
            DamagedDirectory();
        entries = DecodeFixed64(zip64 + zip64_end_record::kEntries);
        directory_size = DecodeFixed64(zip64 + zip64_end_record::kDirectorySize);
        directory_offset = DecodeFixed64(zip64 + zip64_end_record::kDirectoryOffset);
    }
    // The directory lies before the end record; its size bounds what is read.
    if (directory_offset > end_record_offset ||
        directory_size > end_record_offset - directory_offset ||
        entries > directory_size / kDirectoryEntrySize)
        DamagedDirectory();
    if (entries > kMostDirectoryEntries || directory_size > kMostDirectoryBytes)
        throw ArchiveError(
            "Die Datei ist keine gültige Zeugnisdatei: ihr ZIP-Inhaltsverzeichnis ist größer als "
            "1 MiB oder hat mehr als 1024 Einträge.");

    std::vector<DirectoryEntry> read_entries;
    read_entries.reserve(entries);
    std::vector<Extent> extents;
    extents.reserve(entries);
    // Read entry by entry: the fixed part, then its name and extra field.
    std::vector<uint8_t> variable;
    uint64_t at = 0;
    for (uint64_t n = 0; n < entries; ++n) {
        uint8_t e[kDirectoryEntrySize];
        if (directory_size - at < kDirectoryEntrySize ||
            !read(directory_offset + at, sizeof e, e) ||
            DecodeFixed32(e) != kDirectoryEntrySignature)
            DamagedDirectory();
        const size_t name_length = DecodeFixed16(e + entry::kNameLength);
        const size_t extra_length = DecodeFixed16(e + entry::kExtraLength);
        const size_t comment_length = DecodeFixed16(e + entry::kCommentLength);
        const uint64_t record = kDirectoryEntrySize + name_length + extra_length + comment_length;
        variable.resize(name_length + extra_length);
        if (directory_size - at < record ||
            !read(directory_offset + at + kDirectoryEntrySize, variable.size(), variable.data()))
            DamagedDirectory();
        DirectoryEntry& out = read_entries.emplace_back();
        out.name.assign(reinterpret_cast<const char*>(variable.data()), name_length);
        out.flags = DecodeFixed16(e + entry::kFlags);
        out.method = DecodeFixed16(e + entry::kMethod);
        out.modified_time = DecodeFixed16(e + entry::kModifiedTime);
        out.crc = DecodeFixed32(e + entry::kCrc);
        out.size = DecodeFixed32(e + entry::kSize);
        out.compressed_size = DecodeFixed32(e + entry::kCompressedSize);
        out.local_header_offset = DecodeFixed32(e + entry::kLocalHeaderOffset);
        std::vector<uint64_t*> zip64_fields;
        for (uint64_t* field : {&out.size, &out.compressed_size, &out.local_header_offset})
            if (*field == kMissing32) zip64_fields.push_back(field);
        if (!ReadZip64Fields(variable.data() + name_length, extra_length, zip64_fields))
            throw ArchiveError("Die Datei " + PrintableName(out.name) +
                               " in der Zeugnisdatei ist beschädigt: ihr Verzeichniseintrag "
                               "nennt keine gültige Größe.");
        if (out.local_header_offset > directory_offset || out.compressed_size > directory_offset)
            DamagedDirectory();
        extents.push_back({out.local_header_offset,
                           out.local_header_offset + kLocalHeaderSize + out.compressed_size});
        at += record;
    }

    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
    for (size_t i = 1; i < extents.size(); ++i) {
        if (extents[i].offset < extents[i - 1].end)
            throw ArchiveError(
                "Die Zeugnisdatei ist beschädigt: mehrere Einträge ihres Inhaltsverzeichnisses "
                "verweisen auf dieselben Daten.");
    }
    return read_entries;
}

}  // namespace

std::optional<ZipDirectory> ReadArchiveDirectory(uint64_t archive_size,
                                                 const ReadArchiveBytes& read) {
    const ReadArchiveBytes read_inside = [&](uint64_t offset, size_t count, uint8_t* out) {
        return offset <= archive_size && count <= archive_size - offset && read(offset, count, out);
    };
    const size_t length = static_cast<size_t>(std::min<uint64_t>(archive_size, kEndRecordSearch));
    std::vector<uint8_t> tail(length);
    if (!read_inside(archive_size - length, length, tail.data())) return std::nullopt;
    const std::optional<size_t> end = PlausibleEndRecord(tail.data(), length);
    if (!end) return std::nullopt;
    std::optional<std::vector<DirectoryEntry>> entries =
        ReadCentralDirectory(archive_size - length + *end, read_inside);
    if (!entries) return std::nullopt;
    // The comment follows the end record; a length past the archive's end keeps what is there.
    const size_t comment_at = *end + kEndRecordSize;
    const size_t comment_length = std::min<size_t>(
        DecodeFixed16(tail.data() + *end + end_record::kCommentLength), length - comment_at);
    return ZipDirectory{
        std::string(reinterpret_cast<const char*>(tail.data()) + comment_at, comment_length),
        std::move(*entries)};
}

}  // namespace qb6::archive
