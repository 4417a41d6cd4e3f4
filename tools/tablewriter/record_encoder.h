#pragma once
// Encoding of one field value into a physical record: the null flag and the value bytes.

#include <cstdint>
#include <span>

#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

// Writes the null flag and the PhysicalSize(field) value bytes of a non-BLOB field into
// `slot` (which starts at the null flag). Throws std::invalid_argument for a value that does
// not fit the field.
void EncodeFieldValue(const FieldSpec& field, const Value& value, std::span<uint8_t> slot);

// Writes a BLOB reference: null flag 1 and (first block, sequence number) when the value
// has data, else null flag 0 and zero bytes.
void EncodeBlobReference(std::span<uint8_t> slot, int32_t first_block, int32_t sequence);

}  // namespace qb6::tablewriter
