#pragma once
// Builds ZIP archives byte by byte for cases the real zip program cannot make: hostile member
// names, wrong CRC-32 values, a wrong password that passes the check byte, data descriptors.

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
    // When set, the encryption header is chosen so that this other password passes the
    // password check as well.
    std::string also_passing_password;
    // When set, no member data is written for this entry: its directory entry points at the
    // local header and data of the entry with this index, under its own name.
    std::optional<size_t> data_of;
};

std::string BuildZip(const std::vector<ZipEntry>& entries, const std::string& comment);

}  // namespace qb6::archive::testing
