#pragma once
// The order of an index: records compared key field by key field by native type, null first,
// strings byte-wise (LocaleID 0) or by a linguistic collation, descending fields reversed, and
// RecordID for ties.

#include <cstdint>
#include <string_view>
#include <vector>

#include "tables/table_types.h"

namespace qb6::tables {

// One key field resolved against the table's definitions (def is null for RecordID and
// RecordHash).
struct KeyPart {
    const FieldDef* def = nullptr;
    uint16_t field_no = 0;
    bool descending = false;
};

struct KeyOrder {
    std::vector<KeyPart> parts;
    bool case_insensitive = false;
    uint32_t locale_id = 0;
};

// Compares two decrypted records (each RecordSize bytes) by the key; <0, 0, >0. Ties are not
// broken here.
int CompareKeys(const KeyOrder& order, const uint8_t* a, const uint8_t* b);

// Compares one field of two records as the key comparison does, ignoring the descending flag.
int CompareFieldValues(const FieldDef& def, const uint8_t* a, const uint8_t* b,
                       bool case_insensitive, uint32_t locale_id);

// Windows-1252 upper-casing as the system's ANSI upper-casing does it.
uint8_t AnsiUpper(uint8_t c);

// Compares two Windows-1252 texts with a linguistic collation: punctuation before digits
// before letters, letters without regard to accents (ß as ss), lower case before upper case
// only where the texts are otherwise equal.
int CollateTexts(std::string_view a, std::string_view b);

}  // namespace qb6::tables
