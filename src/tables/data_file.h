#pragma once
// The data file: the 512-byte table header, the 768-byte field definitions, and the checks that
// opening applies to them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "tables/table_types.h"

namespace qb6::tables {

inline constexpr size_t kFileHeaderSize = 512;
inline constexpr size_t kFieldDefSize = 768;
inline constexpr size_t kRecordHeaderSize = 25;
inline constexpr uint16_t kMaxFieldCount = 1024;

// A record: status byte, next-free link, RecordID and hash, then the fields from offset 25, each a
// null flag at the definition's Offset with its value behind.
namespace record_layout {
inline constexpr size_t kStatus = 0;
inline constexpr size_t kNextFree = 1;
inline constexpr size_t kRecordId = 5;
inline constexpr size_t kHash = 9;
inline constexpr size_t kHashSize = 16;
inline constexpr uint8_t kStatusDeleted = 1;
}  // namespace record_layout

inline int32_t RecordIdOf(const uint8_t* record) {
    return static_cast<int32_t>(DecodeFixed32(record + record_layout::kRecordId));
}
inline bool IsDeletedRecord(const uint8_t* record) {
    return record[record_layout::kStatus] == record_layout::kStatusDeleted;
}

// The 25-byte preamble shared by all three files: format version 6 ("4.00") and the MD5 of
// "DBISAM_SIG". Throws 12035 or 12036.
void CheckPreamble(const uint8_t* header, const std::string& table);

TableHeader ParseTableHeader(const uint8_t* header);
std::array<uint8_t, 16> PasswordCheckOf(const uint8_t* header);

// `bytes` holds 768 × count plain bytes. ShortStrings longer than their capacity are cut.
std::vector<FieldDef> ParseFieldDefs(const uint8_t* bytes, size_t count);

uint16_t PhysicalSizeOf(uint8_t data_type, uint8_t sub_type, uint16_t size);

// The first character of a field or index name: A–Z, a–z, '_' or a byte 128 to 254.
bool IsValidNameStart(const std::string& name);

// Trims blanks at both ends and upper-cases ASCII letters, for case-blind name comparison.
std::string NameKey(const std::string& name);

// The checks of every opening (8961 on the first failure, 15878 for an unknown locale).
void VerifyDataFile(const TableHeader& header, const std::vector<FieldDef>& defs,
                    uint64_t file_length, const std::string& table);

}  // namespace qb6::tables
