#include "archive/member_data.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_error.h"
#include "archive/archive_settings.h"
#include "archive/member_selection.h"
#include "archive/pkware_cipher.h"
#include "base/little_endian.h"

namespace qb6::archive {
namespace {

// APPNOTE 4.3.7 and 4.4: the local header and the flags and methods read here.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr size_t kLocalNameLength = 26;
constexpr size_t kLocalExtraLength = 28;
constexpr uint16_t kEncryptedFlag = 1 << 0;
constexpr uint16_t kDataDescriptorFlag = 1 << 3;
constexpr uint16_t kStrongEncryptionFlag = 1 << 6;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// WinZip's AES encryption: the real method stands in an extra field.
constexpr uint16_t kAesMethod = 99;
constexpr size_t kEncryptionHeaderSize = 12;
// Data is read and inflated in pieces of this size, whatever the member's sizes claim.
constexpr size_t kChunk = size_t{64} << 10;

constexpr char kTruncated[] = "die Daten sind abgeschnitten oder nicht lesbar";
constexpr char kNoMemory[] = "zu wenig Arbeitsspeicher";

[[noreturn]] void ThrowUnreadable(const std::string& name, const char* reason) {
    throw ArchiveError("Die Datei " + PrintableName(name) +
                       " in der Zeugnisdatei ist nicht lesbar: " + reason + ".");
}

[[noreturn]] void ThrowTooLarge(const std::string& name, uint64_t max_size) {
    throw ArchiveError("Die Datei " + PrintableName(name) + " in der Zeugnisdatei ist größer als " +
                       SizeLimitText(max_size) + " und wird nicht entpackt.");
}

[[noreturn]] void ThrowLargerThanDeclared(const std::string& name, uint64_t declared) {
    throw ArchiveError("Die Datei " + PrintableName(name) +
                       " in der Zeugnisdatei ist beschädigt: sie ist größer als die " +
                       std::to_string(declared) + " Bytes, die ihr Verzeichniseintrag angibt.");
}

struct DataRange {
    uint64_t offset;
    uint64_t size;
};

// Where the member's data (with its encryption header) lies: behind the local header, whose
// name and extra field lengths may differ from the directory's.
DataRange LocateData(const DirectoryEntry& entry, uint64_t archive_size,
                     const ReadArchiveBytes& read) {
    uint8_t header[kLocalHeaderSize];
    if (!read(entry.local_header_offset, sizeof header, header))
        ThrowUnreadable(entry.name, kTruncated);
    if (DecodeFixed32(header) != kLocalHeaderSignature)
        ThrowUnreadable(entry.name, "das ZIP-Inhaltsverzeichnis ist beschädigt");
    const uint64_t offset = entry.local_header_offset + kLocalHeaderSize +
                            DecodeFixed16(header + kLocalNameLength) +
                            DecodeFixed16(header + kLocalExtraLength);
    if (offset > archive_size || entry.compressed_size > archive_size - offset)
        ThrowUnreadable(entry.name, kTruncated);
    return {offset, entry.compressed_size};
}

// The member's stored or deflated bytes, read piece by piece and decrypted when encrypted.
class CompressedData {
  public:
    CompressedData(const std::string& name, DataRange range, const ReadArchiveBytes& read,
                   std::optional<PkwareCipher>& cipher)
        : name_(name), range_(range), read_(read), cipher_(cipher) {}

    bool AtEnd() const { return range_.size == 0; }

    // Reads the next piece, at most kChunk bytes, into `buffer`; returns its size.
    size_t Next(uint8_t* buffer) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(range_.size, kChunk));
        if (!read_(range_.offset, size, buffer)) ThrowUnreadable(name_, kTruncated);
        if (cipher_) cipher_->Decrypt(buffer, size);
        range_.offset += size;
        range_.size -= size;
        return size;
    }

  private:
    const std::string& name_;
    DataRange range_;
    const ReadArchiveBytes& read_;
    std::optional<PkwareCipher>& cipher_;
};

// Counts and checksums what the member yields before the sink sees it. The declared size is at
// most the caller's limit (checked before reading), so stopping at it also keeps to the limit.
class CheckedOutput {
  public:
    CheckedOutput(const DirectoryEntry& entry, MemberSink& sink) : entry_(entry), sink_(sink) {}

    void Write(const uint8_t* data, size_t size) {
        if (size == 0) return;
        if (size > entry_.size - written_) ThrowLargerThanDeclared(entry_.name, entry_.size);
        written_ += size;
        crc_ = crc32(crc_, data, static_cast<uInt>(size));
        sink_.Write(reinterpret_cast<const char*>(data), size);
    }

    MemberCopy Result() const {
        return crc_ == entry_.crc ? MemberCopy::kCopied : MemberCopy::kDamaged;
    }

  private:
    const DirectoryEntry& entry_;
    MemberSink& sink_;
    uint64_t written_ = 0;
    uLong crc_ = crc32(0, nullptr, 0);
};

std::unique_ptr<uint8_t[]> ChunkBuffer() {
    return std::make_unique_for_overwrite<uint8_t[]>(kChunk);
}

void CopyStored(CompressedData& in, CheckedOutput& out) {
    const std::unique_ptr<uint8_t[]> buffer = ChunkBuffer();
    while (!in.AtEnd())
        out.Write(buffer.get(), in.Next(buffer.get()));
}

// Inflates raw deflate data; false when the stream is damaged or the data ends inside it.
bool Inflate(CompressedData& in, CheckedOutput& out, const std::string& name) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) ThrowUnreadable(name, kNoMemory);
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
    const std::unique_ptr<uint8_t[]> input = ChunkBuffer();
    const std::unique_ptr<uint8_t[]> output = ChunkBuffer();
    while (true) {
        if (stream.avail_in == 0 && !in.AtEnd()) {
            stream.avail_in = static_cast<uInt>(in.Next(input.get()));
            stream.next_in = input.get();
        }
        stream.next_out = output.get();
        stream.avail_out = static_cast<uInt>(kChunk);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_MEM_ERROR) ThrowUnreadable(name, kNoMemory);
        if (status == Z_DATA_ERROR || status == Z_NEED_DICT) return false;
        const size_t produced = kChunk - stream.avail_out;
        out.Write(output.get(), produced);
        if (status == Z_STREAM_END) return true;
        if (produced == 0 && stream.avail_in == 0 && in.AtEnd()) return false;
    }
}

}  // namespace

MemberCopy CopyMemberData(const DirectoryEntry& entry, uint64_t archive_size,
                          const ReadArchiveBytes& read, const std::string& password,
                          uint64_t max_size, MemberSink& sink) {
    if (entry.size > max_size) ThrowTooLarge(entry.name, max_size);
    if ((entry.flags & kStrongEncryptionFlag) != 0 || entry.method == kAesMethod)
        ThrowUnreadable(entry.name, "das Verschlüsselungsverfahren wird nicht unterstützt");
    if (entry.method != kStored && entry.method != kDeflated)
        ThrowUnreadable(entry.name, "das Packverfahren wird nicht unterstützt");
    DataRange data = LocateData(entry, archive_size, read);

    std::optional<PkwareCipher> cipher;
    if ((entry.flags & kEncryptedFlag) != 0) {
        uint8_t header[kEncryptionHeaderSize];
        if (data.size < sizeof header || !read(data.offset, sizeof header, header))
            ThrowUnreadable(entry.name, kTruncated);
        cipher.emplace(password);
        cipher->Decrypt(header, sizeof header);
        // A member written with a data descriptor did not know its CRC-32 when the header was
        // made: its check byte is the high byte of the modification time instead.
        const uint8_t check = (entry.flags & kDataDescriptorFlag) != 0
                                  ? static_cast<uint8_t>(entry.modified_time >> 8)
                                  : static_cast<uint8_t>(entry.crc >> 24);
        if (header[kEncryptionHeaderSize - 1] != check) return MemberCopy::kWrongPassword;
        data.offset += sizeof header;
        data.size -= sizeof header;
    }

    CompressedData in(entry.name, data, read, cipher);
    CheckedOutput out(entry, sink);
    if (entry.method == kStored) {
        CopyStored(in, out);
    } else if (!Inflate(in, out, entry.name)) {
        return MemberCopy::kDamaged;
    }
    return out.Result();
}

}  // namespace qb6::archive
