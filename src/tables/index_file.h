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

struct IndexFile {
    // Plain (decrypted) header and definition area.
    std::vector<uint8_t> header;
    std::vector<uint8_t> definitions;

    uint8_t SecondaryCount() const { return header[33]; }
    // Primary first, then the secondary indexes in index-number order.
    std::vector<IndexDef> IndexDefs() const;
};

// The checks of every opening; 8961 on the first failure.
void VerifyIndexFile(const IndexFile& file, const TableHeader& table_header,
                     const std::vector<FieldDef>& defs, const std::string& table);

}  // namespace qb6::tables
