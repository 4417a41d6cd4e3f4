#pragma once
// What opening a table reads from its files: the table header, the field definitions and the
// index definitions.

#include <cstdint>
#include <string>
#include <vector>

namespace qb6::tables {

// Native type codes of the field definitions.
enum NativeType : uint8_t {
    kTypeString = 1,
    kTypeDate = 2,
    kTypeBlob = 3,
    kTypeBoolean = 4,
    kTypeSmallint = 5,
    kTypeInteger = 6,
    kTypeFloat = 7,
    kTypeBcd = 8,
    kTypeBytes = 9,
    kTypeTime = 10,
    kTypeDateTime = 11,
    kTypeWord = 12,
    kTypeVarBytes = 15,
    kTypeLargeint = 18,
};

// Sub-type codes that refine a native type.
inline constexpr uint8_t kSubTypeCurrency = 21;       // a float holding money
inline constexpr uint8_t kSubTypeMemo = 22;           // a BLOB of text
inline constexpr uint8_t kSubTypeFormattedMemo = 24;  // a BLOB of text; read as a memo
inline constexpr uint8_t kSubTypeGraphic = 26;        // a BLOB holding a picture
inline constexpr uint8_t kSubTypeAutoInc = 29;        // an integer counted up on insert
inline constexpr uint8_t kSubTypeFixedChar = 31;      // a string kept with trailing blanks
inline constexpr uint8_t kSubTypeWideString = 32;     // two bytes per character
inline constexpr uint8_t kSubTypeWideMemo = 33;       // a BLOB of text; read as a memo
inline constexpr uint8_t kSubTypeGuid = 50;           // a GUID's 38-character text form

// The type of the field object the dataset layer makes for a definition.
enum class FieldType {
    kUnknown,
    kString,
    kFixedChar,
    kGuid,
    kDate,
    kBlob,
    kMemo,
    kGraphic,
    kBoolean,
    kSmallint,
    kInteger,
    kAutoInc,
    kFloat,
    kCurrency,
    kBcd,
    kBytes,
    kTime,
    kDateTime,
    kWord,
    kVarBytes,
    kLargeint,
};

// The dataset layer's name of a field type ("ftString", ...).
const char* FieldTypeName(FieldType type);

struct FieldDef {
    uint16_t field_no = 0;
    std::string name;
    std::string description;
    uint8_t data_type = 0;
    uint8_t sub_type = 0;
    uint16_t size = 0;
    uint8_t decimals = 0;
    uint16_t physical_size = 0;  // recomputed from type and size, never taken from the file
    uint16_t offset = 0;         // of the null flag; the value follows at offset + 1
    bool required = false;
    uint8_t char_case = 0;
    std::string min_value;
    std::string max_value;
    std::string default_value;
    uint8_t compression = 0;
    bool hidden = false;

    FieldType Type() const;
};

struct TableHeader {
    uint32_t first_free_record = 0;
    int32_t next_physical_record = 0;
    uint32_t last_record_id = 0;
    uint32_t last_auto_inc_value = 0;
    uint32_t record_count = 0;
    uint16_t record_size = 0;
    uint16_t field_count = 0;
    uint16_t blob_field_count = 0;
    uint32_t blob_block_size = 0;
    uint32_t blob_sequence = 0;
    uint32_t index_page_size = 0;
    double last_updated = 0;  // date-time number
    std::string description;
    bool encrypted = false;
    uint32_t locale_id = 0;
    uint16_t user_value1 = 0;
    uint16_t user_value2 = 0;

    uint32_t PhysicalRecordCount() const {
        return next_physical_record > 0 ? static_cast<uint32_t>(next_physical_record - 1) : 0;
    }
};

// Key field numbers that stand for the record header instead of a field.
inline constexpr uint16_t kKeyRecordId = 65535;
inline constexpr uint16_t kKeyRecordHash = 65534;

struct IndexKeyField {
    uint16_t field_no = 0;  // a FieldNo, kKeyRecordId or kKeyRecordHash
    bool descending = false;
};

struct IndexDef {
    std::string name;  // empty for the primary index
    bool primary = false;
    bool unique = false;
    bool descending = false;
    bool case_insensitive = false;
    std::vector<IndexKeyField> fields;
};

}  // namespace qb6::tables
