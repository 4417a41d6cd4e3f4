#pragma once
// A writer of the engine's table files (data file ".dat", index file ".idx", BLOB file
// ".blb"), format "4.00". It exists to make test tables, fuzz seeds and sample classes: it
// writes what the engine itself writes for a freshly built table (record IDs, record hashes,
// null flags, free list, BLOB chains with sequence numbers, zlib-compressed BLOBs, encryption
// of every encrypted unit), and hands out the offsets of every part of the files so that a
// test can break exactly the byte it means to break.
//
// Texts (names, string values) are bytes in Windows-1252; Value::Utf8Text converts.
// Misuse (unknown key field, a string longer than its field, a value of the wrong kind)
// throws std::invalid_argument.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb6::tablewriter {

// ---------------------------------------------------------------------------------------
// Native type codes and the sub-types that change a field's dataset type.

enum NativeType : uint8_t {
    kTypeString = 1,
    kTypeDate = 2,
    kTypeBlob = 3,
    kTypeBoolean = 4,
    kTypeSmallInt = 5,
    kTypeInteger = 6,
    kTypeFloat = 7,
    kTypeBcd = 8,
    kTypeBytes = 9,
    kTypeTime = 10,
    kTypeDateTime = 11,
    kTypeWord = 12,
    kTypeVarBytes = 15,
    kTypeLargeInt = 18,
};

inline constexpr uint8_t kSubTypeCurrency = 21;   // float → ftCurrency
inline constexpr uint8_t kSubTypeMemo = 22;       // BLOB → ftMemo (also 24, 33)
inline constexpr uint8_t kSubTypeGraphic = 26;    // BLOB → ftGraphic
inline constexpr uint8_t kSubTypeAutoInc = 29;    // integer → ftAutoInc
inline constexpr uint8_t kSubTypeFixedChar = 31;  // string → ftFixedChar
inline constexpr uint8_t kSubTypeWide = 32;       // string of 2 × Size + 1 bytes
inline constexpr uint8_t kSubTypeGuid = 50;       // string → ftGuid (Size 38)

// Key field numbers that stand for the record header's identity and hash.
inline constexpr uint16_t kKeyRecordId = 65535;
inline constexpr uint16_t kKeyRecordHash = 65534;

// ---------------------------------------------------------------------------------------
// Table description.

struct FieldSpec {
    std::string name;            // 1 to 60 characters
    uint8_t type = kTypeString;  // any code, also invalid ones (for broken tables)
    uint8_t sub_type = 0;
    uint16_t size = 0;        // types 1, 9, 15 only
    uint8_t decimals = 0;     // type 8 only
    uint8_t compression = 0;  // BLOB fields: zlib level 0 (none) to 9
    bool hidden = false;
    bool required = false;
    uint8_t char_case = 0;  // 0 fcNoChange, 1 fcLowerCase, 2 fcUpperCase
    std::string min_value, max_value, default_value;
    std::string description;
};

// Shorthands for the usual field kinds.
FieldSpec StringField(std::string name, uint16_t size);
FieldSpec FixedCharField(std::string name, uint16_t size);
FieldSpec GuidField(std::string name);  // Size 38
FieldSpec DateField(std::string name);
FieldSpec TimeField(std::string name);
FieldSpec DateTimeField(std::string name);
FieldSpec BooleanField(std::string name);
FieldSpec SmallIntField(std::string name);
FieldSpec IntegerField(std::string name);
FieldSpec AutoIncField(std::string name);
FieldSpec WordField(std::string name);
FieldSpec LargeIntField(std::string name);
FieldSpec FloatField(std::string name);
FieldSpec CurrencyField(std::string name);
FieldSpec BcdField(std::string name, uint8_t decimals);
FieldSpec BytesField(std::string name, uint16_t size);
FieldSpec VarBytesField(std::string name, uint16_t size);
FieldSpec BlobField(std::string name, uint8_t compression = 0);
FieldSpec MemoField(std::string name, uint8_t compression = 0);
FieldSpec GraphicField(std::string name, uint8_t compression = 0);

// One key field of an index: a field name, or "RecordID" / "RecordHash" for the record
// header's identity and hash (compared without regard to case).
struct KeyField {
    std::string field;
    bool descending = false;
};

struct IndexSpec {
    std::string name;  // empty for the primary index
    std::vector<KeyField> fields;
    bool unique = false;  // the primary index is always written unique
    bool case_insensitive = false;
    bool descending = false;      // the index-level flag; the order follows the per-field flags
    uint8_t key_compression = 0;  // 0 icNone … 3 icFull
};

struct TableSpec {
    std::vector<FieldSpec> fields;
    // Primary index; without key fields it is the engine's default on "RecordID".
    IndexSpec primary;
    std::vector<IndexSpec> secondary;  // at most 30
    // Fields of the full-text index (slot 31, "Sys Text"); strings or memos, may be empty.
    std::vector<std::string> full_text_fields;

    uint32_t locale_id = 0;
    uint32_t blob_block_size = 512;
    uint32_t index_page_size = 4096;
    uint16_t user_value1 = 0;
    uint16_t user_value2 = 0;
    std::string description;
    std::string password;  // empty = plain table

    // Header counters as the engine leaves them before the rows are added.
    int32_t change_count = 1;
    uint32_t last_record_id = 0;    // the first row gets this + 1 (after 2147483647 comes 1)
    uint32_t last_auto_inc = 0;     // null auto-increment values get this + 1, + 2, …
    uint32_t blob_sequence = 0;     // each stored BLOB gets this + 1, + 2, …
    double last_updated = 39814.5;  // date-time number of the last header write
};

// ---------------------------------------------------------------------------------------
// Rows and values.

// A value whose meaning follows the field's native type:
//   Integer: types 4 (stored as is, so 2 is a true boolean), 5, 6, 12, 18, date (day number,
//            1 = 0001-01-01), time (milliseconds since midnight), date and time (ms number);
//   Float:   types 7, 11 (milliseconds number);
//   Boolean: type 4;
//   Bytes:   types 1 (Windows-1252 text), 3 (BLOB data, any bytes), 8 (decimal text such as
//            "-12.5"), 9 and 15 (raw bytes, zero-filled up to Size).
// A string is stored as the engine stores it: trailing blanks removed (not for ftFixedChar),
// an empty text as null. `verbatim` stores the bytes exactly, an empty text as a present value.
struct Value {
    enum class Kind { Null, Integer, Float, Boolean, Bytes };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double number = 0;
    bool boolean = false;
    std::string bytes;
    bool verbatim = false;

    static Value Null() { return {}; }
    static Value Int(int64_t v);
    static Value Float(double v);
    static Value Bool(bool v);
    static Value Text(std::string cp1252);         // string field, Windows-1252 bytes
    static Value Utf8Text(std::string_view utf8);  // string field, converted to Windows-1252
    static Value VerbatimText(std::string cp1252);
    static Value Blob(std::string data);
    static Value Bcd(std::string decimal_text);
    static Value Date(int32_t day_number) { return Int(day_number); }
    static Value Time(int32_t ms) { return Int(ms); }
    static Value DateTime(double ms);
};

// Day number of a calendar date in the table encoding (1 = 1 January of year 1;
// 693594 = 30 December 1899).
int32_t DayNumber(int year, int month, int day);
// Milliseconds since midnight.
int32_t TimeOfDayMs(int hour, int minute, int second, int ms = 0);
// The date-and-time encoding: day number × 86400000 + milliseconds of the day.
double DateTimeMs(int32_t day_number, int32_t ms_of_day);

struct Row {
    std::vector<Value> values;  // in field order; missing trailing values are null
    // Values by field name (case-insensitive), applied after `values`.
    std::vector<std::pair<std::string, Value>> named;
    bool deleted = false;               // written as a deleted record on the free list
    std::optional<uint32_t> record_id;  // default: the next record ID
};

// The physical order of the records in the data file. Record IDs follow the row order in
// every case; only the slots change.
enum class PhysicalOrder { Given, Reversed, Shuffled };

struct WriteOptions {
    PhysicalOrder order = PhysicalOrder::Given;
    uint32_t shuffle_seed = 1;
};

// ---------------------------------------------------------------------------------------
// File layout.

inline constexpr size_t kHeaderSize = 512;
inline constexpr size_t kFieldDefinitionSize = 768;
inline constexpr size_t kIndexSlotSize = 768;
inline constexpr size_t kIndexSlotCount = 32;
inline constexpr size_t kIndexDefinitionAreaSize = kIndexSlotSize * kIndexSlotCount;  // 24576
inline constexpr size_t kIndexPagesStart = kHeaderSize + kIndexDefinitionAreaSize;    // 25088
inline constexpr size_t kFullTextSlot = 31;
inline constexpr size_t kBlobBlockHeaderSize = 18;
inline constexpr size_t kRecordHeaderSize = 25;

// Offsets in the 25-byte preamble of all three files.
namespace preamble {
inline constexpr size_t kChangeCount = 0;
inline constexpr size_t kFormatVersion = 8;
inline constexpr size_t kSignatureDigest = 9;
}  // namespace preamble

// Offsets in the data file's table header.
namespace header {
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
inline constexpr size_t kLastUpdated = 63;
inline constexpr size_t kDescription = 71;
inline constexpr size_t kEncrypted = 172;
inline constexpr size_t kPasswordCheck = 173;
inline constexpr size_t kLocaleId = 189;
inline constexpr size_t kUserValue1 = 193;
inline constexpr size_t kUserValue2 = 195;
}  // namespace header

// Offsets inside one 768-byte field definition.
namespace fielddef {
inline constexpr size_t kFieldNo = 0;
inline constexpr size_t kName = 2;
inline constexpr size_t kDescription = 63;
inline constexpr size_t kDataType = 164;
inline constexpr size_t kSubType = 165;
inline constexpr size_t kSize = 166;
inline constexpr size_t kDecimals = 168;
inline constexpr size_t kPhysicalSize = 169;
inline constexpr size_t kDecimalsCopy = 171;
inline constexpr size_t kOffset = 172;
inline constexpr size_t kRequired = 174;
inline constexpr size_t kCharCase = 175;
inline constexpr size_t kMinValue = 176;
inline constexpr size_t kMaxValue = 277;
inline constexpr size_t kDefaultValue = 378;
inline constexpr size_t kCompression = 479;
inline constexpr size_t kHidden = 485;
}  // namespace fielddef

// Offsets inside a physical record.
namespace record {
inline constexpr size_t kStatus = 0;
inline constexpr size_t kNextFree = 1;
inline constexpr size_t kRecordId = 5;
inline constexpr size_t kRecordHash = 9;
}  // namespace record

// Offsets in the index file's header and inside one 768-byte index definition slot.
namespace indexfile {
inline constexpr size_t kFirstFreePage = 25;
inline constexpr size_t kNextPage = 29;
inline constexpr size_t kSecondaryCount = 33;
inline constexpr size_t kRootPages = 34;     // 32 × int32
inline constexpr size_t kSecondPages = 162;  // 32 × int32
inline constexpr size_t kSlotName = 0;
inline constexpr size_t kSlotKeyLength = 61;
inline constexpr size_t kSlotDescending = 126;
inline constexpr size_t kSlotCaseInsensitive = 127;
inline constexpr size_t kSlotUnique = 128;
inline constexpr size_t kSlotKeyCompression = 129;
inline constexpr size_t kSlotKeyFieldCount = 130;
inline constexpr size_t kSlotFieldDescending = 131;  // 128 × uint8
inline constexpr size_t kSlotFieldNumbers = 259;     // 128 × uint16
inline constexpr size_t kSlotNoKeyStatistics = 515;
}  // namespace indexfile

// Offsets in the BLOB file's header and inside one block.
namespace blobfile {
inline constexpr size_t kFirstFreeBlock = 25;
inline constexpr size_t kNextBlock = 29;
inline constexpr size_t kBlockPrevious = 0;
inline constexpr size_t kBlockNext = 4;
inline constexpr size_t kBlockUsed = 8;
inline constexpr size_t kBlockSequence = 10;
inline constexpr size_t kBlockStoredLength = 14;
inline constexpr size_t kBlockPayload = 18;
}  // namespace blobfile

enum class TableFile { Data, Index, Blob };
enum class ExtensionCase { Lower, Upper };  // ".dat" or ".DAT"

// ---------------------------------------------------------------------------------------
// The written table: the bytes of its files as stored (encrypted where the table is), and
// where everything lies in them.

class WrittenTable {
  public:
    // The file's bytes as stored. Edit freely (truncate, append, overwrite); for an
    // encrypted table Patch keeps the encryption intact.
    std::string& Bytes(TableFile file);
    const std::string& Bytes(TableFile file) const;
    bool HasBlobFile() const { return blob_field_count_ > 0; }

    // The file's bytes with every encrypted unit decrypted (a copy).
    std::string Plain(TableFile file) const;

    // Overwrites bytes at `offset` as if in the plain file: in an encrypted table every
    // unit the range touches is decrypted, patched and encrypted again. A range beyond the
    // end of the file throws std::out_of_range.
    void Patch(TableFile file, size_t offset, std::span<const uint8_t> bytes);
    void PatchU8(TableFile file, size_t offset, uint8_t v);
    void PatchU16(TableFile file, size_t offset, uint16_t v);
    void PatchU32(TableFile file, size_t offset, uint32_t v);
    void Truncate(TableFile file, size_t length);

    // Layout of the data file.
    uint16_t RecordSize() const { return record_size_; }
    uint16_t FieldCount() const { return static_cast<uint16_t>(field_offsets_.size()); }
    size_t FieldDefinitionOffset(uint16_t field_no) const;  // 1-based
    uint16_t FieldOffset(std::string_view field) const;     // null flag's offset in a record
    size_t DataStart() const;                               // offset of physical record 1
    size_t RecordOffset(uint32_t physical) const;           // 1-based
    uint32_t PhysicalRecordOfRow(size_t row) const;         // row index → physical number
    uint32_t RecordIdOfRow(size_t row) const;
    // File offset of the null flag of `field` in the record of `row`.
    size_t ValueOffset(size_t row, std::string_view field) const;

    // Layout of the BLOB file.
    uint32_t BlobBlockSize() const { return blob_block_size_; }
    size_t BlobBlockOffset(uint32_t block) const;  // 1-based
    uint32_t BlobBlockCount() const { return blob_block_count_; }
    // Block numbers of the chain holding `field` of `row` (empty for an empty value).
    const std::vector<uint32_t>& BlobChain(size_t row, std::string_view field) const;

    // Layout of the index file.
    uint32_t IndexPageSize() const { return index_page_size_; }
    static size_t IndexSlotOffset(size_t slot);   // 0 primary, 1 … 30 secondary, 31 full text
    size_t IndexPageOffset(uint32_t page) const;  // 1-based
    uint32_t IndexPageCount() const { return index_page_count_; }

    // Writes the files into `folder` as base_name + ".dat" / ".idx" / ".blb" (the BLOB file
    // only when the table has BLOB fields) and returns the data file's path.
    std::filesystem::path WriteTo(const std::filesystem::path& folder, std::string_view base_name,
                                  ExtensionCase extension_case = ExtensionCase::Lower) const;

  private:
    // A stretch of a file that is stored as one buffer (encrypted as a whole in an encrypted
    // table). A unit cut short by the end of the file is taken as not encrypted.
    struct Unit {
        size_t start;
        size_t length;
        bool encrypted;
    };
    Unit UnitAt(TableFile file, size_t offset) const;
    void EncryptUnits(TableFile file);

    friend WrittenTable BuildTable(const TableSpec&, const std::vector<Row>&, const WriteOptions&);

    std::string dat_, idx_, blb_;
    std::string password_;
    std::vector<std::string> field_names_;
    std::vector<uint16_t> field_offsets_;
    uint16_t record_size_ = 0;
    uint16_t blob_field_count_ = 0;
    uint32_t blob_block_size_ = 0;
    uint32_t blob_block_count_ = 0;
    uint32_t index_page_size_ = 0;
    uint32_t index_page_count_ = 0;
    std::vector<uint32_t> physical_of_row_;
    std::vector<uint32_t> record_id_of_row_;
    std::map<std::pair<size_t, size_t>, std::vector<uint32_t>> blob_chains_;  // (row, field)
};

// Builds the three files of a table holding `rows` (deleted rows included, on the free list).
WrittenTable BuildTable(const TableSpec& spec, const std::vector<Row>& rows,
                        const WriteOptions& options = {});

// Shorthand: builds and writes into `folder`; returns the data file's path.
std::filesystem::path WriteTable(const std::filesystem::path& folder, std::string_view base_name,
                                 const TableSpec& spec, const std::vector<Row>& rows,
                                 const WriteOptions& options = {},
                                 ExtensionCase extension_case = ExtensionCase::Lower);

// ---------------------------------------------------------------------------------------
// Building blocks, exposed for tests of the encodings themselves.

// MD5 digest of the 10 characters "DBISAM_SIG".
std::array<uint8_t, 16> SignatureDigest();
// The header's password check value: MD5 of the password, encrypted as one 16-byte buffer.
std::array<uint8_t, 16> PasswordCheck(std::string_view password);
// Blowfish-CBC with the key MD5(password) and a zero chaining value; the last n mod 8
// bytes stay as they are.
void EncryptBuffer(std::string_view password, std::span<uint8_t> buffer);
void DecryptBuffer(std::string_view password, std::span<uint8_t> buffer);
// The 34-byte BCD encoding of a decimal text such as "-123.45", scaled to `decimals`.
std::array<uint8_t, 34> EncodeBcd(std::string_view decimal_text, uint8_t decimals);
// PhysicalSize of a field as the engine computes it.
uint16_t PhysicalSize(const FieldSpec& field);

// ---------------------------------------------------------------------------------------
// Deliberate damage, for tests of a reader's checks. All keep the encryption intact.

void SetFormatVersion(WrittenTable& table, TableFile file, uint8_t version);
void BreakSignature(WrittenTable& table, TableFile file);  // flips one digest byte
void BreakPasswordCheck(WrittenTable& table);
// The sequence number in the first block of the value's chain (the record keeps its own).
void SetBlobBlockSequence(WrittenTable& table, size_t row, std::string_view field, int32_t seq);
// The total stored length in the first block of the value's chain.
void SetBlobStoredLength(WrittenTable& table, size_t row, std::string_view field, int32_t length);
// The next-block number of one block (pointing backwards, at itself, past the end …).
void SetBlobNextBlock(WrittenTable& table, uint32_t block, int32_t next);
// The first-block number in the record's BLOB reference.
void SetBlobReference(WrittenTable& table, size_t row, std::string_view field, int32_t first_block);

}  // namespace qb6::tablewriter
