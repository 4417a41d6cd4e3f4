/*
 * Turns a list of entries into the bytes of one ZIP archive. Each entry's data is compressed, then
 * encrypted, and appended behind its local header; the directory grows in a second string and
 * follows the last member, with the end record and comment after it. The stored_ values of an
 * entry go into the headers and the data descriptor only, except that a replaced CRC can also set
 * the encryption check byte. Directory entries are made from what WriteMember returns, which lets
 * one entry reuse another's data.
 */
#include "zip_builder.h"

#include <zlib.h>

#include <stdexcept>

#include "archive/pkware_cipher.h"
#include "base/little_endian.h"

namespace qb6::archive::testing {
namespace {

// DOS time keeps the hour from bit 11 and the minute from bit 5, giving 0x53C0; its high byte 0x53
// is the encryption check byte of members with a data descriptor.
constexpr uint16_t kDosTime = (10 << 11) | (30 << 5);               // 10:30:00
constexpr uint16_t kDosDate = ((2024 - 1980) << 9) | (3 << 5) | 5;  // 2024-03-05

uint8_t* Bytes(std::string& text) {
    return reinterpret_cast<uint8_t*>(text.data());
}

std::string RawDeflate(const std::string& data) {
    z_stream stream{};
    // Window bits of -15 give a raw deflate stream without the zlib header and trailer, as ZIP
    // stores it.
    if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string EncryptionHeaderAndData(const ZipEntry& entry, uint8_t check,
                                    const std::string& payload) {
    // Without a second password the first seed is taken. With one, seeds are tried until that
    // password also decrypts byte 11 to the check value, about 256 tries on average.
    for (uint32_t seed = 0;; ++seed) {
        std::string header(12, '\0');
        for (int i = 0; i < 11; ++i)
            header[i] = static_cast<char>((seed * 2654435761u) >> (i % 4 * 8));
        header[11] = static_cast<char>(check);
        // Built anew for each seed because encrypting moves its key state on; the data below must
        // continue with the state that the header left.
        PkwareCipher cipher(entry.password);
        cipher.Encrypt(Bytes(header), header.size());
        if (!entry.also_passing_password.empty()) {
            std::string decrypted = header;
            PkwareCipher(entry.also_passing_password).Decrypt(Bytes(decrypted), decrypted.size());
            if (static_cast<uint8_t>(decrypted[11]) != check) continue;
        }
        std::string data = payload;
        cipher.Encrypt(Bytes(data), data.size());
        return header + data;
    }
}

void Put16(std::string& out, uint32_t v) {
    uint8_t b[2];
    EncodeFixed16(b, static_cast<uint16_t>(v));
    out.append(reinterpret_cast<char*>(b), 2);
}
void Put32(std::string& out, uint32_t v) {
    uint8_t b[4];
    EncodeFixed32(b, v);
    out.append(reinterpret_cast<char*>(b), 4);
}

// The directory entry fields of one member from the version needed up to the sizes, and the
// offset of its local header.
struct MemberFields {
    std::string fields;
    uint32_t offset;
};

// Appends the member's local header, data and data descriptor to `out`.
MemberFields WriteMember(std::string& out, const ZipEntry& entry) {
    uint32_t real_crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                    static_cast<uInt>(entry.data.size())));
    uint32_t crc = entry.stored_crc.value_or(real_crc);
    uint32_t size = entry.stored_size.value_or(static_cast<uint32_t>(entry.data.size()));
    std::string payload = entry.deflate ? RawDeflate(entry.data) : entry.data;
    uint16_t flags = entry.more_flags;
    if (!entry.password.empty()) {
        flags |= 1;
        // Without a descriptor it comes from the CRC as written: with stored_crc = 1 it is 0, so
        // the password still passes and the wrong CRC shows only after unpacking.
        uint8_t check = entry.data_descriptor ? static_cast<uint8_t>(kDosTime >> 8)
                                              : static_cast<uint8_t>(crc >> 24);
        payload = EncryptionHeaderAndData(entry, check, payload);
    }
    if (entry.data_descriptor) flags |= 8;
    const uint16_t method = entry.stored_method.value_or(entry.deflate ? 8 : 0);
    const uint32_t compressed =
        entry.stored_compressed_size.value_or(static_cast<uint32_t>(payload.size()));
    uint32_t offset = static_cast<uint32_t>(out.size());

    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, flags);
    Put16(out, method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    // With a data descriptor the local header holds zeros and the values follow the data; the
    // directory fields below hold them in either case.
    Put32(out, entry.data_descriptor ? 0 : crc);
    Put32(out, entry.data_descriptor ? 0 : compressed);
    Put32(out, entry.data_descriptor ? 0 : size);
    Put16(out, static_cast<uint32_t>(entry.name.size()));
    Put16(out, 0);
    out += entry.name;
    out += payload;
    if (entry.data_descriptor) {
        Put32(out, 0x08074b50);
        Put32(out, crc);
        Put32(out, compressed);
        Put32(out, size);
    }

    std::string fields;
    Put16(fields, 20);
    Put16(fields, flags);
    Put16(fields, method);
    Put16(fields, kDosTime);
    Put16(fields, kDosDate);
    Put32(fields, crc);
    Put32(fields, compressed);
    Put32(fields, size);
    return {fields, offset};
}

}  // namespace

std::string BuildZip(const std::vector<ZipEntry>& entries, const std::string& comment) {
    std::string out, directory;
    std::vector<MemberFields> written;
    for (const auto& entry : entries) {
        // The condition tests whether an index is set, so index 0 works. It must belong to an
        // earlier entry, otherwise at() throws.
        const MemberFields member =
            entry.data_of ? written.at(*entry.data_of) : WriteMember(out, entry);
        // Kept for shared entries too, so that positions in written match those in entries.
        written.push_back(member);
        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        directory += member.fields;
        Put16(directory, static_cast<uint32_t>(entry.name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, member.offset);
        directory += entry.name;
    }
    // Taken before the directory is appended, while out still ends with the last member.
    uint32_t directory_offset = static_cast<uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, directory_offset);
    Put16(out, static_cast<uint32_t>(comment.size()));
    out += comment;
    return out;
}

}  // namespace qb6::archive::testing
