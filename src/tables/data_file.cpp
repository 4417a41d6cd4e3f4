/*
 * Decodes the data file's header and field definitions from raw bytes and checks that they agree
 * with each other and with the file's length. The parsers read fixed offsets and judge nothing, so
 * their results are unproven until VerifyDataFile has accepted them. CheckPreamble stands apart
 * because it needs only the raw header, and the BLOB file's constructor calls it as well. Failures
 * leave as thrown engine errors, and the header checks add a reason naming the value found and
 * mostly the one expected.
 */
#include "tables/data_file.h"

#include <cstring>
#include <set>

#include "base/little_endian.h"
#include "tables/cipher.h"
#include "tables/engine_error.h"
#include "tables/value_text.h"

namespace qb6::tables {

namespace {

constexpr uint8_t kFormatVersion = 6;
// The header stores its date-time number this many days low.
constexpr double kStoredDayOffset = 693594.0;
// The largest Size of a string, bytes or var-bytes field.
constexpr uint16_t kMaxStringSize = 512;
// Counted in two-byte units: 256 of them take 2 * 256 + 1 = 513 bytes, as much as a plain string
// of size 512.
constexpr uint16_t kMaxWideStringSize = 256;

}  // namespace

// Needs plain bytes, so an encrypted header must be decrypted first. Versions 0 to 5 are reported
// as a wrong version, 7 and above as an invalid table.
void CheckPreamble(const uint8_t* header, const std::string& table) {
    const uint8_t version = header[preamble_layout::kVersion];
    if (version != kFormatVersion)
        throw MakeEngineError(version < 7 ? kWrongVersion : kInvalidTable, table);
    // Hashed once, on the first call that gets past the version check, and kept for later calls.
    static const Digest signature = Md5("DBISAM_SIG");
    if (std::memcmp(header + preamble_layout::kSignature, signature.data(), signature.size()) != 0)
        throw MakeEngineError(kInvalidTable, table);
}

// Reads up to byte 197 of a decrypted header without any range check; the caller must supply that
// many. Counts and sizes come back exactly as stored, even when they make no sense.
TableHeader ParseTableHeader(const uint8_t* p) {
    namespace at = header_layout;
    TableHeader h;
    h.first_free_record = DecodeFixed32(p + at::kFirstFreeRecord);
    h.next_physical_record = static_cast<int32_t>(DecodeFixed32(p + at::kNextPhysicalRecord));
    h.last_record_id = DecodeFixed32(p + at::kLastRecordId);
    h.last_auto_inc_value = DecodeFixed32(p + at::kLastAutoIncValue);
    h.record_count = DecodeFixed32(p + at::kRecordCount);
    h.record_size = DecodeFixed16(p + at::kRecordSize);
    h.field_count = DecodeFixed16(p + at::kFieldCount);
    h.blob_field_count = DecodeFixed16(p + at::kBlobFieldCount);
    h.blob_block_size = DecodeFixed32(p + at::kBlobBlockSize);
    h.blob_sequence = DecodeFixed32(p + at::kBlobSequence);
    h.index_page_size = DecodeFixed32(p + at::kIndexPageSize);
    h.last_updated = DecodeDouble(p + at::kLastUpdated) + kStoredDayOffset;
    h.description = DecodeShortString(p + at::kDescription, at::kDescriptionCapacity);
    h.encrypted = p[at::kEncrypted] != 0;
    h.locale_id = DecodeFixed32(p + at::kLocaleId);
    h.user_value1 = DecodeFixed16(p + at::kUserValue1);
    h.user_value2 = DecodeFixed16(p + at::kUserValue2);
    return h;
}

// Copies the 16 bytes as they stand in `header`, without decrypting them; PasswordEntry::Fits
// expects the encrypted form.
std::array<uint8_t, 16> PasswordCheckOf(const uint8_t* header) {
    std::array<uint8_t, header_layout::kPasswordCheckSize> check;
    std::memcpy(check.data(), header + header_layout::kPasswordCheck, check.size());
    return check;
}

// The bytes a value takes in a record, without its null flag. Strings take one byte more than
// their size, fixed types ignore `size`, and types not listed use it directly. The result is cut
// to 16 bits: a wide string of size 40000 gives 80001, returned as 14465. Such sizes can come in
// here because parsing runs before VerifyDataFile limits them.
uint16_t PhysicalSizeOf(uint8_t data_type, uint8_t sub_type, uint16_t size) {
    switch (data_type) {
        case kTypeString:
            return static_cast<uint16_t>(sub_type == kSubTypeWideString ? 2 * size + 1 : size + 1);
        case kTypeDate:
        case kTypeInteger:
        case kTypeTime:
            return 4;
        case kTypeBlob:
        case kTypeFloat:
        case kTypeDateTime:
        case kTypeLargeint:
            return 8;
        case kTypeBoolean:
        case kTypeSmallint:
        case kTypeWord:
            return 2;
        case kTypeBcd:
            return 34;
        default:
            return size;
    }
}

std::vector<FieldDef> ParseFieldDefs(const uint8_t* bytes, size_t count) {
    std::vector<FieldDef> defs(count);
    for (size_t i = 0; i < count; ++i) {
        namespace at = field_def_layout;
        const uint8_t* p = bytes + i * kFieldDefSize;
        FieldDef& d = defs[i];
        d.field_no = DecodeFixed16(p + at::kFieldNo);
        d.name = DecodeShortString(p + at::kName, at::kNameCapacity);
        d.description = DecodeShortString(p + at::kDescription, at::kDescriptionCapacity);
        d.data_type = p[at::kDataType];
        d.sub_type = p[at::kSubType];
        d.size = DecodeFixed16(p + at::kSize);
        d.decimals = p[at::kDecimals];
        // Derived, not stored in the definition, so type, subtype and size must be read before
        // this line.
        d.physical_size = PhysicalSizeOf(d.data_type, d.sub_type, d.size);
        d.offset = DecodeFixed16(p + at::kOffset);
        d.required = p[at::kRequired] != 0;
        d.char_case = p[at::kCharCase];
        d.min_value = DecodeShortString(p + at::kMinValue, at::kValueCapacity);
        d.max_value = DecodeShortString(p + at::kMaxValue, at::kValueCapacity);
        d.default_value = DecodeShortString(p + at::kDefaultValue, at::kValueCapacity);
        d.compression = p[at::kCompression];
        d.hidden = p[at::kHidden] != 0;
    }
    return defs;
}

// The cast to unsigned matters: where char is signed, bytes from 128 up would be negative and fail
// the last range. Byte 255 is refused.
bool IsValidNameStart(const std::string& name) {
    if (name.empty()) return false;
    const auto c = static_cast<uint8_t>(name[0]);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 128 && c <= 254);
}

// "  Kunde nr " becomes "KUNDE NR": inner blanks stay. Bytes outside a–z are untouched, so
// accented letters still differ by case. A name of blanks only gives an empty key.
std::string NameKey(const std::string& name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    std::string key = name.substr(first, name.find_last_not_of(' ') - first + 1);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return key;
}

void VerifyDataFile(const TableHeader& header, const std::vector<FieldDef>& defs,
                    uint64_t file_length, const std::string& table) {
    // Locales: this reader has no locale database of its own and accepts every identifier.
    const auto corrupt = [&](const std::string& reason) {
        // Throws, so each check below may rely on those before it having passed.
        throw CorruptHeaderError(table, reason);
    };
    // Where the next field must start, beginning right behind the 25-byte record header. It is 64
    // bits wide so that many large fields cannot wrap it round to a plausible 16-bit offset.
    uint64_t running = kRecordHeaderSize;
    std::set<uint16_t> numbers;
    std::set<std::string> names;
    for (size_t i = 0; i < defs.size(); ++i) {
        const FieldDef& d = defs[i];
        const std::string field = "Feld " + std::to_string(i + 1) + ": ";
        if (!IsValidNameStart(d.name) || d.name.size() > field_def_layout::kNameCapacity)
            corrupt(field + "ungültiger Name");
        if (!numbers.insert(d.field_no).second)
            corrupt(field + "Feldnummer " + std::to_string(d.field_no) + " doppelt");
        if (!names.insert(NameKey(d.name)).second) corrupt(field + "Name doppelt");
        if (d.data_type == 0) corrupt(field + "Datentyp 0");
        const bool sized =
            d.data_type == kTypeString || d.data_type == kTypeBytes || d.data_type == kTypeVarBytes;
        // Types without a size of their own get the limit 0, so any non-zero size is refused for
        // them.
        const uint16_t max_size =
            sized ? (d.sub_type == kSubTypeWideString ? kMaxWideStringSize : kMaxStringSize) : 0;
        if (d.size > max_size)
            corrupt(field + "Größe " + std::to_string(d.size) + ", höchstens " +
                    std::to_string(max_size));
        if (!IsValidValueText(d.data_type, d.default_value))
            corrupt(field + "ungültiger Vorgabewert");
        if (!IsValidValueText(d.data_type, d.min_value)) corrupt(field + "ungültiger Mindestwert");
        if (!IsValidValueText(d.data_type, d.max_value)) corrupt(field + "ungültiger Höchstwert");
        if (d.decimals != 0 && d.data_type != kTypeBcd)
            corrupt(field + std::to_string(d.decimals) + " Nachkommastellen bei Datentyp " +
                    std::to_string(d.data_type));
        if (d.offset != running)
            corrupt(field + "Offset " + std::to_string(d.offset) + ", erwartet " +
                    std::to_string(running));
        // The extra byte is the null flag. A string of size 10 at offset 25 takes 11 + 1 bytes, so
        // the next field must be at 37; an integer there takes 4 + 1 and moves the end to 42.
        running += d.physical_size + 1u;
        // Repeated numbers were reported above, so this catches zero and numbers that run ahead.
        // Together the two checks leave exactly 1, 2, 3 and so on, in order.
        if (d.field_no != i + 1)
            corrupt(field + "Feldnummer " + std::to_string(d.field_no) + ", erwartet " +
                    std::to_string(i + 1));
    }
    // Rounded up to a multiple of 8: fields ending at 42 give records of 48 bytes. The result is
    // at least 32, so once the header's size equals it, the divisions below cannot be by zero.
    const uint64_t record_size = (running + 7) / 8 * 8;
    if (record_size != header.record_size)
        corrupt("Satzlänge " + std::to_string(header.record_size) + ", erwartet " +
                std::to_string(record_size));
    const uint64_t start = kFileHeaderSize + uint64_t{kFieldDefSize} * defs.size();
    // A file that ends before its definitions do counts as having no records, which avoids an
    // unsigned underflow.
    const uint64_t data = file_length > start ? file_length - start : 0;
    if (data % header.record_size != 0)
        corrupt("Datenteil " + std::to_string(data) + " Bytes, kein Vielfaches der Satzlänge " +
                std::to_string(header.record_size));
    // One past the last record. With two fields the data starts at 512 + 2 * 768 = 2048; a file of
    // 2528 bytes and 48-byte records holds 10, so 11 is expected.
    const uint64_t next_physical = data / header.record_size + 1;
    // The sign is tested first, because a negative number would turn into a huge one in the cast.
    if (header.next_physical_record < 1 || uint64_t(header.next_physical_record) != next_physical)
        corrupt("NextPhysicalRecord " + std::to_string(header.next_physical_record) +
                ", erwartet " + std::to_string(next_physical));
    if (header.first_free_record > header.PhysicalRecordCount())
        corrupt("FirstFreeRecord " + std::to_string(header.first_free_record) + " nach Satz " +
                std::to_string(header.PhysicalRecordCount()));
}

}  // namespace qb6::tables
