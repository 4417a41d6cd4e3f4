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

// The 25-byte preamble at the start of the data, index and BLOB files.
namespace preamble_layout {
inline constexpr size_t kChangeCounter = 0;
inline constexpr size_t kVersion = 8;
inline constexpr size_t kSignature = 9;  // MD5 of "DBISAM_SIG"
inline constexpr size_t kSize = 25;
}  // namespace preamble_layout

// The data file's header, behind the preamble: the fields of TableHeader, and the password check.
namespace header_layout {
inline constexpr size_t kFirstFreeRecord = 25;
inline constexpr size_t kNextPhysicalRecord = 29;
inline constexpr size_t kLastRecordId = 33;
inline constexpr size_t kLastAutoIncValue = 37;
inline constexpr size_t kRecordCount = 41;
inline constexpr size_t kRecordSize = 45;
inline constexpr size_t kFieldCount = 47;
inline constexpr size_t kBlobFieldCount = 49;
inline constexpr size_t kBlobBlockSize = 51;
inline constexpr size_t kBlobSequence = 55;
inline constexpr size_t kIndexPageSize = 59;
inline constexpr size_t kLastUpdated = 63;  // a double, 693594 days below the date-time number
inline constexpr size_t kDescription = 71;  // ShortString of capacity kDescriptionCapacity
inline constexpr size_t kDescriptionCapacity = 100;
inline constexpr size_t kEncrypted = 172;
inline constexpr size_t kPasswordCheck = 173;  // 16 bytes: MD5(password), encrypted
inline constexpr size_t kPasswordCheckSize = 16;
inline constexpr size_t kLocaleId = 189;
inline constexpr size_t kUserValue1 = 193;
inline constexpr size_t kUserValue2 = 195;
}  // namespace header_layout

// A field definition, kFieldDefSize bytes. Names and value texts are ShortStrings (a length byte,
// then that many bytes) of the capacity given.
namespace field_def_layout {
inline constexpr size_t kFieldNo = 0;
inline constexpr size_t kName = 2;
inline constexpr size_t kNameCapacity = 60;
inline constexpr size_t kDescription = 63;
inline constexpr size_t kDescriptionCapacity = 100;
inline constexpr size_t kDataType = 164;
inline constexpr size_t kSubType = 165;
inline constexpr size_t kSize = 166;
inline constexpr size_t kDecimals = 168;
inline constexpr size_t kOffset = 172;
inline constexpr size_t kRequired = 174;
inline constexpr size_t kCharCase = 175;
inline constexpr size_t kMinValue = 176;
inline constexpr size_t kMaxValue = 277;
inline constexpr size_t kDefaultValue = 378;
inline constexpr size_t kValueCapacity = 100;
inline constexpr size_t kCompression = 479;
inline constexpr size_t kHidden = 485;
}  // namespace field_def_layout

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
