/*
 * Checks an index file's definitions against the table's fields and turns them into IndexDef
 * values. Both jobs work on the plain header and definition area held in IndexFile and read a
 * slot's field list through the same helper. Verification throws at the first failed check, while
 * building the definitions reports nothing, so verification has to come first if the result is to
 * be relied on. Both expect the two buffers at full size and a secondary count that stays below
 * the full-text slot.
 */
#include "tables/index_file.h"

#include <set>

#include "base/little_endian.h"
#include "tables/data_file.h"
#include "tables/engine_error.h"

namespace qb6::tables {

namespace {

namespace at = index_slot_layout;
namespace header_at = index_header_layout;

constexpr size_t kMaxKeyFields = 128;
constexpr uint32_t kMaxKeyLength = 4106;
// Taken off the page size before the longest permitted key is worked out.
constexpr uint32_t kPageHeaderSize = 13;
// What a key field that is no table field takes in a key: flag byte and value.
constexpr uint32_t kRecordIdKeySize = 5;
constexpr uint32_t kRecordHashKeySize = 17;
// A BCD field counts with this fixed size in a key, not with its size in the record plus a flag
// byte.
constexpr uint32_t kBcdKeySize = 9;
// The full-text slot's fixed settings.
constexpr char kFullTextName[] = "SYS TEXT";
constexpr uint16_t kFullTextKeyLength = 68;
constexpr uint8_t kFullKeyCompression = 3;

// The slot number is not checked. Slot 31 starts at 31 * 768 = 23808 and is the last one in the
// area of 24576 bytes.
const uint8_t* Slot(const IndexFile& file, size_t slot) {
    return file.definitions.data() + slot * kIndexSlotSize;
}

// The field list of a slot, ended by the first 0. False when a 0 is followed by a non-zero.
bool KeyFieldNumbers(const uint8_t* slot, std::vector<uint16_t>& numbers) {
    // Clearing first lets a caller reuse one vector for slot after slot.
    numbers.clear();
    bool ended = false;
    // The loop goes on behind the first 0 to find stray entries: 3, 7, 0, 0 gives {3, 7}, while 3,
    // 0, 7 returns false and leaves {3}.
    for (size_t i = 0; i < kMaxKeyFields; ++i) {
        const uint16_t number = DecodeFixed16(slot + at::kKeyFields + 2 * i);
        if (number == 0) {
            ended = true;
        } else {
            if (ended) return false;
            numbers.push_back(number);
        }
    }
    return true;
}

// Returns null for a number that no field has; the pointer refers into defs and is valid only as
// long as that vector is unchanged.
const FieldDef* FindField(const std::vector<FieldDef>& defs, uint16_t field_no) {
    for (const FieldDef& d : defs)
        if (d.field_no == field_no) return &d;
    return nullptr;
}

}  // namespace

std::vector<IndexDef> IndexFile::IndexDefs() const {
    std::vector<IndexDef> defs;
    // The count covers secondary indexes only, and slot 0 is the primary one, hence the <=: a
    // count of 2 reads slots 0, 1 and 2.
    for (size_t j = 0; j <= SecondaryCount(); ++j) {
        const uint8_t* slot = Slot(*this, j);
        IndexDef def;
        def.name = DecodeShortString(slot + at::kName, at::kNameCapacity);
        def.primary = j == 0;
        // Only the value 1 sets a flag; another non-zero byte reads as false.
        def.descending = slot[at::kDescending] == 1;
        def.case_insensitive = slot[at::kCaseInsensitive] == 1;
        def.unique = slot[at::kUnique] == 1;
        std::vector<uint16_t> numbers;
        // The result is not needed here: for a list with a gap, numbers holds the entries before
        // the first 0.
        KeyFieldNumbers(slot, numbers);
        // List and count are stored separately, and the smaller one wins: two listed fields with a
        // count of 3 give two, with a count of 1 only the first.
        const size_t count = std::min<size_t>(numbers.size(), slot[at::kKeyFieldCount]);
        for (size_t i = 0; i < count; ++i)
            def.fields.push_back({numbers[i], slot[at::kFieldDescending + i] == 1});
        defs.push_back(std::move(def));
    }
    return defs;
}

void VerifyIndexFile(const IndexFile& file, const TableHeader& table_header,
                     const std::vector<FieldDef>& defs, const std::string& table) {
    // This throws on each call. The checks below depend on that, for instance where field is used
    // right after its null test.
    const auto corrupt = [&](const std::string& reason) {
        throw CorruptHeaderError(table, reason);
    };
    // Widened to 64 bits so that next_page - 1 cannot overflow, whatever the header holds.
    const int64_t next_page =
        static_cast<int32_t>(DecodeFixed32(file.header.data() + header_at::kNextPage));
    // Page 0 means that there is none and passes. Otherwise the page must lie below the next page:
    // with next_page 10, pages 1 to 9 are accepted.
    const auto check_page = [&](size_t offset, const std::string& what) {
        const int64_t page = static_cast<int32_t>(DecodeFixed32(file.header.data() + offset));
        if (page != 0 && (page < 1 || page > next_page - 1))
            corrupt(what + " " + std::to_string(page) + ", höchstens " +
                    std::to_string(next_page - 1));
    };
    check_page(header_at::kFirstFreePage, "Index: erste freie Seite");

    // The subtraction is unsigned and would wrap for a page size below 13. A payload of 0 instead
    // makes the key length check fail for each index.
    const uint32_t payload = table_header.index_page_size > kPageHeaderSize
                                 ? table_header.index_page_size - kPageHeaderSize
                                 : 0;
    std::set<std::string> secondary_names;
    std::vector<uint16_t> numbers;
    for (size_t j = 0; j <= file.SecondaryCount(); ++j) {
        const uint8_t* slot = Slot(file, j);
        const std::string index = "Index " + std::to_string(j) + ": ";
        const std::string name = DecodeShortString(slot + at::kName, at::kNameCapacity);
        if (!KeyFieldNumbers(slot, numbers)) corrupt(index + "Schlüsselfeld nach dem Listenende");
        // The primary index has no name, must be unique and needs a listed key field. A secondary
        // index needs a valid name of its own instead.
        if (j == 0) {
            if (!name.empty()) corrupt(index + "Primärindex mit Namen");
            if (slot[at::kUnique] != 1) corrupt(index + "Primärindex nicht eindeutig");
            if (numbers.empty()) corrupt(index + "Primärindex ohne Schlüsselfeld");
        } else {
            if (!IsValidNameStart(name) || slot[at::kName] > at::kNameCapacity)
                corrupt(index + "ungültiger Name");
            // Names are compared by their NameKey form, so two spellings with the same key count
            // as duplicates.
            if (!secondary_names.insert(NameKey(name)).second) corrupt(index + "Name doppelt");
        }
        const uint8_t key_fields = slot[at::kKeyFieldCount];
        if (key_fields < 1 || key_fields > kMaxKeyFields)
            corrupt(index + std::to_string(key_fields) + " Schlüsselfelder");
        // The length is summed from the field list, each part including its flag byte: a field of
        // physical size 4 and the RecordID give 5 + 5 = 10.
        uint32_t key_length = 0;
        for (const uint16_t number : numbers) {
            if (number == kKeyRecordId) {
                key_length += kRecordIdKeySize;
            } else if (number == kKeyRecordHash) {
                key_length += kRecordHashKeySize;
            } else {
                const FieldDef* field = FindField(defs, number);
                if (!field) corrupt(index + "unbekanntes Schlüsselfeld " + std::to_string(number));
                if (field->data_type == kTypeBlob)
                    corrupt(index + "Schlüsselfeld " + std::to_string(number) + " ist ein BLOB");
                key_length +=
                    field->data_type == kTypeBcd ? kBcdKeySize : field->physical_size + 1u;
            }
        }
        // A key may take at most a third of the payload: a page size of 4096 leaves 4083 bytes and
        // allows 1361. A secondary index with an empty field list is caught here too, by its
        // length of 0.
        if (key_length < 1 || key_length > kMaxKeyLength || key_length > payload / 3)
            corrupt(index + "Schlüssellänge " + std::to_string(key_length) + ", höchstens " +
                    std::to_string(std::min(kMaxKeyLength, payload / 3)));
        // Both page lists hold four bytes per slot: for slot 2 they are read at 34 + 8 = 42 and
        // 162 + 8 = 170.
        check_page(header_at::kRootPages + 4 * j, index + "Wurzelseite");
        check_page(header_at::kSecondPages + 4 * j, index + "Seite");
    }

    // The full-text slot lies outside the loop's numbering and is checked whether or not it lists
    // fields; an empty list passes.
    const uint8_t* full_text = Slot(file, kFullTextSlot);
    const std::string index = "Volltextindex: ";
    if (full_text[at::kKeyFieldCount] > kMaxKeyFields)
        corrupt(index + std::to_string(full_text[at::kKeyFieldCount]) + " Schlüsselfelder");
    if (NameKey(DecodeShortString(full_text + at::kName, at::kNameCapacity)) != kFullTextName)
        corrupt(index + "falscher Name");
    // Key length and compression must match exactly, whereas for the statistics byte any non-zero
    // value will do.
    if (DecodeFixed16(full_text + at::kKeyLength) != kFullTextKeyLength ||
        full_text[at::kKeyCompression] != kFullKeyCompression ||
        full_text[at::kNoKeyStatistics] == 0)
        corrupt(index + "ungültige Einstellungen");
    if (!KeyFieldNumbers(full_text, numbers)) corrupt(index + "Schlüsselfeld nach dem Listenende");
    // Only string fields and memo BLOBs can be listed here, unlike in the other indexes, where
    // BLOBs are refused altogether.
    for (const uint16_t number : numbers) {
        const FieldDef* field = FindField(defs, number);
        if (!field) corrupt(index + "unbekanntes Feld " + std::to_string(number));
        if (field->data_type != kTypeString &&
            !(field->data_type == kTypeBlob && field->sub_type == kSubTypeMemo))
            corrupt(index + "Feld " + std::to_string(number) + " ist weder Text noch Memo");
    }
    // The root entry of slot 31 starts at 34 + 124 = 158 and ends just before the second list at
    // 162.
    check_page(header_at::kRootPages + 4 * kFullTextSlot, index + "Wurzelseite");
    check_page(header_at::kSecondPages + 4 * kFullTextSlot, index + "Seite");
}

}  // namespace qb6::tables
