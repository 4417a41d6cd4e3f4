#pragma once
// Builds ZIP archives byte by byte for cases the real zip program cannot make: hostile member
// names, wrong CRC-32 values or sizes, a wrong password that passes the check byte, data
// descriptors, unknown methods and flags.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb6::archive::testing {

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = false;
    std::string password;  // empty: not encrypted
    bool data_descriptor = false;
    std::optional<uint32_t> stored_crc;   // written instead of the real CRC-32
    std::optional<uint32_t> stored_size;  // written instead of the real uncompressed size
    // Written instead of the real compressed size; the data itself is written whole.
    std::optional<uint32_t> stored_compressed_size;
    std::optional<uint16_t> stored_method;  // written instead of 0 (stored) or 8 (deflate)
    uint16_t more_flags = 0;                // general-purpose flag bits set besides 1 and 8
    // When set, the encryption header is chosen so that this other password passes the
    // password check as well.
    std::string also_passing_password;
    // When set, no member data is written for this entry: its directory entry points at the
    // local header and data of the entry with this index, under its own name.
    std::optional<size_t> data_of;
};

std::string BuildZip(const std::vector<ZipEntry>& entries, const std::string& comment);

}  // namespace qb6::archive::testing
