#pragma once
// The index file: its header and the 32 index definition slots (primary, up to 30 secondary,
// full text). The reader builds the order from the records and does not read the B-tree pages.

#include <cstdint>
#include <string>
#include <vector>

#include "tables/table_types.h"

namespace qb6::tables {

inline constexpr size_t kIndexSlotSize = 768;
inline constexpr size_t kIndexSlotCount = 32;
inline constexpr size_t kIndexDefinitionAreaSize = kIndexSlotSize * kIndexSlotCount;
inline constexpr uint8_t kMaxSecondaryIndexes = 30;
inline constexpr size_t kFullTextSlot = 31;

// The index file's 512-byte header, behind the preamble.
namespace index_header_layout {
inline constexpr size_t kFirstFreePage = 25;
inline constexpr size_t kNextPage = 29;
inline constexpr size_t kSecondaryCount = 33;
inline constexpr size_t kRootPages = 34;     // int32 per slot
inline constexpr size_t kSecondPages = 162;  // int32 per slot
}  // namespace index_header_layout

// An index definition slot, kIndexSlotSize bytes.
namespace index_slot_layout {
inline constexpr size_t kName = 0;  // ShortString of capacity kNameCapacity
inline constexpr size_t kNameCapacity = 60;
inline constexpr size_t kKeyLength = 61;  // uint16, as the pages store keys
inline constexpr size_t kDescending = 126;
inline constexpr size_t kCaseInsensitive = 127;
inline constexpr size_t kUnique = 128;
inline constexpr size_t kKeyCompression = 129;
inline constexpr size_t kKeyFieldCount = 130;
inline constexpr size_t kFieldDescending = 131;  // one byte per key field
inline constexpr size_t kKeyFields = 259;        // uint16 per key field, ended by 0
inline constexpr size_t kNoKeyStatistics = 515;
}  // namespace index_slot_layout

struct IndexFile {
    // Plain (decrypted) header and definition area.
    std::vector<uint8_t> header;
    std::vector<uint8_t> definitions;

    uint8_t SecondaryCount() const { return header[index_header_layout::kSecondaryCount]; }
    // Primary first, then the secondary indexes in index-number order.
    std::vector<IndexDef> IndexDefs() const;
};

// The checks of every opening; 8961 on the first failure.
void VerifyIndexFile(const IndexFile& file, const TableHeader& table_header,
                     const std::vector<FieldDef>& defs, const std::string& table);

}  // namespace qb6::tables
