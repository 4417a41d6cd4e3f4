// The table writer against the table file format's worked examples and fixed values
// (byte layouts, encodings, the cipher checked against OpenSSL's Blowfish-CBC).

#include <gtest/gtest.h>
#include <nettle/md5.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "base/little_endian.h"
#include "tablewriter/demo_tables.h"
#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {
namespace {

// Gives the decode functions a byte pointer into the string. Nothing checks the offset, and the
// pointer is valid only while the string lives and is not changed.
const uint8_t* U(const std::string& s, size_t offset) {
    return reinterpret_cast<const uint8_t*>(s.data()) + offset;
}

// Turns a range of bytes into lower-case hex, two digits per byte. A range that runs past the end
// makes at() throw std::out_of_range, so a file that is too short fails the test instead of being
// read beyond its end.
std::string Hex(const std::string& bytes, size_t offset, size_t length) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        // char may be signed, so the cast has to come before the shift: 0xfc must give the digit
        // indexes 15 and 12, not a negative index.
        const auto b = static_cast<uint8_t>(bytes.at(offset + i));
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Hex(std::span<const uint8_t> bytes) {
    return Hex(std::string(bytes.begin(), bytes.end()), 0, bytes.size());
}

// Returns the 16 raw digest bytes, not hex, so that the result can be compared directly with the
// hash bytes cut out of a record.
std::string Md5Of(const std::string& bytes) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), U(bytes, 0));
    std::string digest(16, '\0');
    md5_digest(&context, 16, reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

const char* const kSignatureHex = "8abe8e592364cb403d71d2e3bc64d001";  // md5sum of DBISAM_SIG

// Checks the field offsets and the fixed header values of a table without rows, where every
// expected number can be worked out by hand.
TEST(TableWriterLayout, ReportTableOffsetsHeaderAndEmptyFile) {
    const WrittenTable table = BuildTable(ReportTableSpec(), {});
    const std::string& dat = table.Bytes(TableFile::Data);

    // The first field starts at byte 25 of the record, and each field takes a null flag and its
    // physical size. ID therefore ends at 25 + 1 + 4 = 30, where GUID begins, and GUID ends at 30
    // + 1 + 39 = 70.
    const std::vector<uint16_t> expected = {25,  30,  70,  75,  78,  81,  84, 95,
                                            100, 105, 111, 121, 126, 136, 141};
    ASSERT_EQ(DecodeFixed16(U(dat, header::kFieldCount)), expected.size());
    for (uint16_t i = 1; i <= expected.size(); ++i) {
        // Definitions follow the 512-byte header in steps of 768 bytes, and field numbers count
        // from 1, so field 2 is described at 512 + 768 = 1280.
        const size_t def = 512 + (i - 1u) * 768;
        EXPECT_EQ(DecodeFixed16(U(dat, def + fielddef::kFieldNo)), i);
        EXPECT_EQ(DecodeFixed16(U(dat, def + fielddef::kOffset)), expected[i - 1u]) << i;
    }
    // The name is given in lower case on purpose: finding fields by name ignores case.
    EXPECT_EQ(table.FieldOffset("zeugnisdaten"), 141);
    // The last field ends at 141 + 1 + 8 = 150, which is rounded up to the next multiple of eight.
    EXPECT_EQ(DecodeFixed16(U(dat, header::kRecordSize)), 152);
    // GUID: Size 38, PhysicalSize 39; Zeugnisdaten: BLOB, PhysicalSize 8.
    EXPECT_EQ(DecodeFixed16(U(dat, 512 + 768 + fielddef::kSize)), 38);
    EXPECT_EQ(DecodeFixed16(U(dat, 512 + 768 + fielddef::kPhysicalSize)), 39);
    EXPECT_EQ(dat[512 + 768 + fielddef::kSubType], 50);
    EXPECT_EQ(dat[512 + 14 * 768 + fielddef::kDataType], 3);
    EXPECT_EQ(DecodeFixed16(U(dat, 512 + 14 * 768 + fielddef::kPhysicalSize)), 8);
    // Names are stored as a length byte followed by the characters, and the table description in
    // the header has the same form.
    EXPECT_EQ(dat.substr(512 + 2, 3), std::string("\x02ID", 3));

    // An empty table: header, definitions, no records.
    EXPECT_EQ(dat.size(), 512u + 15 * 768);
    EXPECT_EQ(dat[preamble::kFormatVersion], 6);
    EXPECT_EQ(Hex(dat, preamble::kSignatureDigest, 16), kSignatureHex);
    EXPECT_EQ(DecodeFixed32(U(dat, header::kFirstFreeRecord)), 0u);
    // Physical records are numbered from 1, so the next one to be added to an empty table is 1 and
    // the free value 0 can mean "none" in the free list.
    EXPECT_EQ(DecodeFixed32(U(dat, header::kNextPhysicalRecord)), 1u);
    EXPECT_EQ(DecodeFixed32(U(dat, header::kRecordCount)), 0u);
    EXPECT_EQ(DecodeFixed16(U(dat, header::kBlobFieldCount)), 1);
    EXPECT_EQ(DecodeFixed32(U(dat, header::kBlobBlockSize)), 512u);
    EXPECT_EQ(DecodeFixed32(U(dat, header::kIndexPageSize)), 4096u);
    EXPECT_EQ(dat[header::kEncrypted], 0);
    EXPECT_EQ(dat.substr(header::kDescription, 10), "\x09Zeugnisse");
    // LastUpdated: the stored value plus 693594 is the date-time number.
    EXPECT_DOUBLE_EQ(DecodeDouble(U(dat, header::kLastUpdated)) + 693594, 39814.5);

    const std::string& blb = table.Bytes(TableFile::Blob);
    // A table with a BLOB field gets its BLOB file even without rows; it is then just the 512-byte
    // header, with block 1 as the next to be used.
    ASSERT_EQ(blb.size(), 512u);
    EXPECT_EQ(Hex(blb, preamble::kSignatureDigest, 16), kSignatureHex);
    EXPECT_EQ(DecodeFixed32(U(blb, blobfile::kNextBlock)), 1u);
}

// A string field of n characters takes n + 2 bytes: the null flag, the text and a closing zero.
// The case that ends at 100 matters because 100 is a multiple of four but not of eight, and the
// one that ends at 104 shows that no padding is added to a size that already fits.
TEST(TableWriterLayout, RecordSizeRoundsUpToEight) {
    TableSpec spec;
    spec.fields = {StringField("A", 75)};  // 25 + 1 + 76 = 102 → 104
    EXPECT_EQ(BuildTable(spec, {}).RecordSize(), 104);
    spec.fields = {StringField("A", 73)};  // ends at exactly 100 → 104
    EXPECT_EQ(BuildTable(spec, {}).RecordSize(), 104);
    spec.fields = {StringField("A", 77)};  // ends at 104
    EXPECT_EQ(BuildTable(spec, {}).RecordSize(), 104);
}

// Day 1 is 1 January of year 1. The number of 30 December 1899 is the one the header test adds to
// LastUpdated to get a date-time number.
TEST(TableWriterValues, CalendarNumbers) {
    EXPECT_EQ(DayNumber(1, 1, 1), 1);
    EXPECT_EQ(DayNumber(1899, 12, 30), 693594);
    EXPECT_EQ(DayNumber(2009, 1, 1), 733408);
    // 28 February to 1 March spans two days because 2000 is divisible by 400 and so keeps its 29
    // February.
    EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);  // leap year
    EXPECT_EQ(TimeOfDayMs(12, 30, 0), 45000000);
    // A date-time is one count of milliseconds: 733408 * 86400000 + 43200000.
    EXPECT_EQ(DateTimeMs(733408, TimeOfDayMs(12, 0, 0)), 63366494400000.0);
}

struct EncodingCase {
    const char* what;
    FieldSpec field;
    Value value;
    // The length of this text also sets how many bytes are compared, so it must cover the whole
    // field if its padding is to be checked.
    std::string hex;  // null flag and value bytes
};

// Each case is written as the only field of the only row. Numbers are little-endian: day 733408 is
// 0x0B30E0 and is stored as e0 30 0b 00 after the flag. A BCD value begins with its digit count
// and then the scale, with 0x80 added for a negative number: -12.5 at scale 2 gives 04, 82 and the
// packed digits 12 50. A zero has no digits and loses its sign.
TEST(TableWriterValues, EncodingsInTheRecord) {
    const EncodingCase cases[] = {
        {"date 733408", DateField("F"), Value::Date(733408), "01e0300b00"},
        {"time 45000000", TimeField("F"), Value::Time(45000000), "0140a5ae02"},
        {"date-time", DateTimeField("F"), Value::DateTime(63366494400000.0), "010000d7b1d4d0cc42"},
        {"full string", StringField("F", 9), Value::Text("2009/2010"), "01323030392f3230313000"},
        {"trailing blanks go", StringField("F", 4), Value::Text("ab  "), "016162000000"},
        {"fixed char keeps blanks", FixedCharField("F", 4), Value::Text("ab  "), "016162202000"},
        {"empty text is null", StringField("F", 2), Value::Text(""), "00000000"},
        {"blank text is null", StringField("F", 2), Value::Text("  "), "00000000"},
        {"verbatim empty text", StringField("F", 2), Value::VerbatimText(""), "01000000"},
        {"umlaut as cp1252", StringField("F", 3), Value::Utf8Text("Süd"), "0153fc6400"},
        {"upper-case field",
         [] {
             FieldSpec f = StringField("F", 3);
             // Here 2 makes the writer store the text in upper case. The cp1252 byte FC becomes
             // DC, while DF stays as it is because cp1252 has no capital for it.
             f.char_case = 2;
             return f;
         }(),
         Value::Text("s\xFC\xDF"), "0153dcdf00"},
        {"null integer", IntegerField("F"), Value::Null(), "0000000000"},
        {"negative integer", IntegerField("F"), Value::Int(-2), "01feffffff"},
        {"small int", SmallIntField("F"), Value::Int(-2), "01feff"},
        {"word", WordField("F"), Value::Int(65535), "01ffff"},
        {"large int", LargeIntField("F"), Value::Int(-1), "01ffffffffffffffff"},
        {"boolean true", BooleanField("F"), Value::Bool(true), "010100"},
        {"boolean false", BooleanField("F"), Value::Bool(false), "010000"},
        {"boolean stored as 2", BooleanField("F"), Value::Int(2), "010200"},
        {"currency", CurrencyField("F"), Value::Float(1.5), "01000000000000f83f"},
        {"float from integer", FloatField("F"), Value::Int(1), "01000000000000f03f"},
        {"bytes zero-filled", BytesField("F", 4), Value::Text(std::string("\0\x01", 2)),
         "0100010000"},
        {"bcd -12.5 scale 2", BcdField("F", 2), Value::Bcd("-12.5"),
         "01"
         "04"
         "82"
         "1250" +
             std::string(60, '0')},
        {"bcd 0.05", BcdField("F", 2), Value::Bcd("0.05"),
         "01"
         "02"
         "02"
         "05" +
             std::string(62, '0')},
        {"bcd zero", BcdField("F", 1), Value::Bcd("-0"),
         "01"
         "00"
         "01" +
             std::string(64, '0')},
    };
    for (const EncodingCase& c : cases) {
        TableSpec spec;
        spec.fields = {c.field};
        Row row;
        row.values = {c.value};
        const WrittenTable table = BuildTable(spec, {row});
        const std::string& dat = table.Bytes(TableFile::Data);
        const std::string& expected = c.hex;
        // ValueOffset points at the null flag, not at the first value byte, which is why each
        // expected text starts with 00 or 01.
        EXPECT_EQ(Hex(dat, table.ValueOffset(0, "F"), expected.size() / 2), expected) << c.what;
    }
}

// Values that do not fit their field must raise std::invalid_argument; they are not cut off,
// rounded or converted.
TEST(TableWriterValues, MisfitsAreRefused) {
    const auto build = [](FieldSpec field, Value value) {
        TableSpec spec;
        spec.fields = {std::move(field)};
        Row row;
        row.values = {std::move(value)};
        BuildTable(spec, {row});
    };
    EXPECT_THROW(build(StringField("F", 3), Value::Text("abcd")), std::invalid_argument);
    EXPECT_THROW(build(IntegerField("F"), Value::Text("1")), std::invalid_argument);
    // A small integer ends at 32767, so 40000 would change its value if only the low 16 bits were
    // stored.
    EXPECT_THROW(build(SmallIntField("F"), Value::Int(40000)), std::invalid_argument);
    // 1.25 needs two decimals and the field has one, so storing it would lose a digit.
    EXPECT_THROW(build(BcdField("F", 1), Value::Bcd("1.25")), std::invalid_argument);
    // BCD text takes a decimal point; the German comma is refused.
    EXPECT_THROW(build(BcdField("F", 1), Value::Bcd("1,5")), std::invalid_argument);
    EXPECT_THROW(build(BlobField("F"), Value::Int(1)), std::invalid_argument);

    TableSpec spec;
    spec.fields = {IntegerField("A")};
    spec.primary.fields = {{"B"}};
    // The key names a field that the spec does not have, which is refused even when there are no
    // rows.
    EXPECT_THROW(BuildTable(spec, {}), std::invalid_argument);
    // The bad key has to go first, so that the next exception can come only from the unknown field
    // name in the row.
    spec.primary.fields = {};
    Row row;
    row.named = {{"B", Value::Int(1)}};
    EXPECT_THROW(BuildTable(spec, {row}), std::invalid_argument);
}

// Four rows in reversed physical order, rows 1 and 3 deleted: record IDs follow the rows,
// the free list runs through the deleted records, the counters count what was added.
TEST(TableWriterRecords, IdsFreeListAutoIncAndHash) {
    TableSpec spec;
    spec.fields = {AutoIncField("ID"), StringField("Name", 10)};
    // Row 0 takes 2147483647, the largest signed 32-bit number, and the count goes on at 1 from
    // row 1, which gives the IDs 2147483647, 1, 2 and 3.
    spec.last_record_id = 2147483646;  // the third row wraps to 1
    // A null in the auto-increment field takes the next number, so row 0 gets 11. The explicit 50
    // of row 1 lifts the counter, and rows 2 and 3 get 51 and 52.
    spec.last_auto_inc = 10;
    std::vector<Row> rows(4);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].values = {Value::Null(), Value::Text("R")};
    rows[1].values[0] = Value::Int(50);
    // Deleted rows keep their slot, their record ID and their auto-increment number; they are only
    // missing from the record count.
    rows[1].deleted = rows[3].deleted = true;
    const WrittenTable table = BuildTable(spec, rows, {PhysicalOrder::Reversed});
    const std::string& dat = table.Bytes(TableFile::Data);

    EXPECT_EQ(dat.size(), table.DataStart() + 4 * table.RecordSize());
    // Four slots are in use, deleted ones included, so the next record would be number 5, although
    // the count of live records is 2.
    EXPECT_EQ(DecodeFixed32(U(dat, header::kNextPhysicalRecord)), 5u);
    EXPECT_EQ(DecodeFixed32(U(dat, header::kRecordCount)), 2u);
    EXPECT_EQ(DecodeFixed32(U(dat, header::kLastRecordId)), 3u);  // the counter, not the maximum
    EXPECT_EQ(DecodeFixed32(U(dat, header::kLastAutoIncValue)), 52u);

    const uint32_t expected_ids[] = {2147483647, 1, 2, 3};
    const uint32_t expected_auto[] = {11, 50, 51, 52};
    for (size_t r = 0; r < 4; ++r) {
        // Rows are counted from 0 and physical records from 1, so in reversed order row 0 lies in
        // record 4 and row 3 in record 1.
        EXPECT_EQ(table.PhysicalRecordOfRow(r), 4 - r);
        const size_t rec = table.RecordOffset(table.PhysicalRecordOfRow(r));
        EXPECT_EQ(dat[rec + record::kStatus], rows[r].deleted ? 1 : 0) << r;
        EXPECT_EQ(DecodeFixed32(U(dat, rec + record::kRecordId)), expected_ids[r]) << r;
        // The added 1 skips the null flag in front of the value.
        EXPECT_EQ(DecodeFixed32(U(dat, table.ValueOffset(r, "ID") + 1)), expected_auto[r]);
        // The hash is the MD5 of everything from byte 25 to the end of the record, padding
        // included. The status, the ID, the free-list link and the hash itself lie before that and
        // do not enter it. This table has no BLOB field, so nothing is masked out.
        EXPECT_EQ(dat.substr(rec + record::kRecordHash, 16),
                  Md5Of(dat.substr(rec + 25, table.RecordSize() - 25)))
            << r;
    }
    // Free list: row 1 (physical 3) → row 3 (physical 1) → end.
    EXPECT_EQ(DecodeFixed32(U(dat, header::kFirstFreeRecord)), 3u);
    EXPECT_EQ(DecodeFixed32(U(dat, table.RecordOffset(3) + record::kNextFree)), 1u);
    EXPECT_EQ(DecodeFixed32(U(dat, table.RecordOffset(1) + record::kNextFree)), 0u);
    // Physical record 2 holds row 2, which is not deleted and so has no link in the free list.
    EXPECT_EQ(DecodeFixed32(U(dat, table.RecordOffset(2) + record::kNextFree)), 0u);
}

TEST(TableWriterRecords, ShuffledOrderIsARepeatablePermutation) {
    TableSpec spec;
    spec.fields = {IntegerField("N")};
    std::vector<Row> rows(20);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].values = {Value::Int(int64_t(i))};
    // The second value selects the shuffle: the same number must give the same file byte for byte,
    // and another number a different one.
    const WrittenTable a = BuildTable(spec, rows, {PhysicalOrder::Shuffled, 7});
    const WrittenTable b = BuildTable(spec, rows, {PhysicalOrder::Shuffled, 7});
    const WrittenTable c = BuildTable(spec, rows, {PhysicalOrder::Shuffled, 8});
    std::set<uint32_t> slots;
    bool moved = false;
    for (size_t r = 0; r < rows.size(); ++r) {
        slots.insert(a.PhysicalRecordOfRow(r));
        // Rules out a shuffle that leaves every row in its place, which the other checks of the
        // order would accept.
        moved = moved || a.PhysicalRecordOfRow(r) != r + 1;
        // ValueOffset takes the row number and finds the slot itself, so row r must read back as r
        // wherever it was put.
        EXPECT_EQ(DecodeFixed32(U(a.Bytes(TableFile::Data), a.ValueOffset(r, "N") + 1)), r);
        // Record IDs follow the order of the rows given, not their place in the file.
        EXPECT_EQ(a.RecordIdOfRow(r), r + 1);
    }
    // Twenty different numbers, counted from 1, of which the greatest is 20, can only be 1 to 20:
    // no slot is used twice or left empty.
    EXPECT_EQ(slots.size(), rows.size());
    EXPECT_EQ(*slots.rbegin(), rows.size());
    EXPECT_TRUE(moved);
    EXPECT_EQ(a.Bytes(TableFile::Data), b.Bytes(TableFile::Data));
    EXPECT_NE(a.Bytes(TableFile::Data), c.Bytes(TableFile::Data));
}

// With BLOB fields the hash covers only the visible non-BLOB fields' flags and values.
TEST(TableWriterRecords, HashMasksBlobAndHiddenFields) {
    TableSpec spec;
    FieldSpec hidden = IntegerField("H");
    // The hidden field holds a value of its own, so the hash would come out differently if the
    // field were not masked.
    hidden.hidden = true;
    spec.fields = {IntegerField("A"), BlobField("B"), hidden};
    Row row;
    row.values = {Value::Int(7), Value::Blob("x"), Value::Int(9)};
    const WrittenTable table = BuildTable(spec, {row});
    const std::string& dat = table.Bytes(TableFile::Data);
    const size_t rec = table.RecordOffset(1);
    // Masked fields count as zero bytes instead of being left out, so the hashed length stays that
    // of the record without its first 25 bytes. Only A's 5 bytes are filled in; the 9 bytes of B
    // and the 5 of H remain zero.
    std::string masked(table.RecordSize() - 25u, '\0');
    masked.replace(0, 5, dat.substr(rec + 25, 5));  // A: flag and 4 value bytes
    EXPECT_EQ(dat.substr(rec + record::kRecordHash, 16), Md5Of(masked));
}

TEST(TableWriterBlobs, ChainsSequencesAndCompression) {
    TableSpec spec;
    spec.fields = {IntegerField("N"), BlobField("Raw"), MemoField("Packed", 6)};
    // Each block starts with 18 bytes of its own data, which leaves 64 - 18 = 46.
    spec.blob_block_size = 64;  // 46 payload bytes per block
    // The counter is raised before it is used, so the three stored BLOBs get 101, 102 and 103.
    spec.blob_sequence = 100;
    const std::string one_block(46, 'a');
    // A value that just fills one block must not start a second, empty one.
    const std::string two_blocks = std::string(46, '\0') + "z";
    // The zero bytes in two_blocks' first block must survive as content, and this long run of one
    // letter is there to be compressed.
    const std::string text(3000, 'q');
    std::vector<Row> rows(3);
    rows[0].values = {Value::Int(1), Value::Blob(one_block), Value::Null()};
    rows[1].values = {Value::Int(2), Value::Blob(two_blocks), Value::Blob(text)};
    // An empty BLOB is stored as null: it takes no block and no sequence number, and its reference
    // is all zeros.
    rows[2].values = {Value::Int(3), Value::Blob(""), Value::Null()};
    const WrittenTable table = BuildTable(spec, rows);
    const std::string& dat = table.Bytes(TableFile::Data);
    const std::string& blb = table.Bytes(TableFile::Blob);

    ASSERT_EQ(table.BlobChain(0, "Raw"), std::vector<uint32_t>{1});
    ASSERT_EQ(table.BlobChain(1, "Raw"), (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(table.BlobChain(2, "Raw").empty());
    const size_t b1 = table.BlobBlockOffset(1), b2 = table.BlobBlockOffset(2),
                 b3 = table.BlobBlockOffset(3);
    EXPECT_EQ(b1, 512u);
    // The 18 bytes are the previous block, the next block, the bytes used in this block, the
    // sequence number and the length of the whole value. For this single block that is 0, 0, 46,
    // 101 and 46.
    EXPECT_EQ(Hex(blb, b1, 18),
              "00000000"
              "00000000"
              "2e00"
              "65000000"
              "2e000000");
    EXPECT_EQ(blb.substr(b1 + 18, 46), one_block);
    // The first of two blocks names block 3 as its successor. It uses 46 bytes itself but gives
    // the length of the whole value, 0x2f = 47.
    EXPECT_EQ(Hex(blb, b2, 18),
              "00000000"
              "03000000"
              "2e00"
              "66000000"
              "2f000000");
    // A continuation block points back to block 2 and has its own used count, here 1. Sequence
    // number and total length stand only in the first block and are zero here.
    EXPECT_EQ(Hex(blb, b3, 18),
              "02000000"
              "00000000"
              "0100"
              "00000000"
              "00000000");
    EXPECT_EQ(blb.substr(b2 + 18, 46) + blb.substr(b3 + 18, 1), two_blocks);

    // References: null flag 1, first block, the same sequence number as the first block.
    EXPECT_EQ(Hex(dat, table.ValueOffset(0, "Raw"), 9),
              "01"
              "01000000"
              "65000000");
    EXPECT_EQ(Hex(dat, table.ValueOffset(1, "Raw"), 9),
              "01"
              "02000000"
              "66000000");
    EXPECT_EQ(Hex(dat, table.ValueOffset(2, "Raw"), 9),
              "00"
              "0000000000000000");
    EXPECT_EQ(Hex(dat, table.ValueOffset(0, "Packed"), 9),
              "00"
              "0000000000000000");

    // The compressed memo: a zlib stream that inflates to the text.
    const std::vector<uint32_t>& packed = table.BlobChain(1, "Packed");
    ASSERT_FALSE(packed.empty());
    const size_t first = table.BlobBlockOffset(packed.front());
    // The numbers follow the order of writing: Raw of row 0 has 101, Raw of row 1 has 102 and this
    // memo comes third.
    EXPECT_EQ(DecodeFixed32(U(blb, first + blobfile::kBlockSequence)), 103u);
    // For a compressed field this is the length of the zlib stream, not that of the text.
    const uint32_t stored = DecodeFixed32(U(blb, first + blobfile::kBlockStoredLength));
    std::string stream;
    for (uint32_t block : packed) {
        const size_t at = table.BlobBlockOffset(block);
        // Only the used bytes of each block belong to the stream; taking whole payloads would add
        // the unused rest of the last block.
        stream += blb.substr(at + 18, DecodeFixed16(U(blb, at + blobfile::kBlockUsed)));
    }
    ASSERT_EQ(stream.size(), stored);
    // 0x78 is the usual first byte of a zlib stream: deflate with a 32 KB window.
    EXPECT_EQ(static_cast<uint8_t>(stream[0]), 0x78);
    // The ten spare bytes let a slightly longer result show up as a wrong text, where an exact
    // buffer would only make uncompress fail.
    std::string inflated(text.size() + 10, '\0');
    uLongf length = inflated.size();
    ASSERT_EQ(
        uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length, U(stream, 0), stream.size()),
        Z_OK);
    EXPECT_EQ(inflated.substr(0, length), text);

    // The data file's header keeps the last sequence number given out, whereas the BLOB file's
    // header names the next block, one past the last.
    EXPECT_EQ(DecodeFixed32(U(dat, header::kBlobSequence)), 103u);
    EXPECT_EQ(DecodeFixed32(U(blb, blobfile::kNextBlock)), table.BlobBlockCount() + 1);
    EXPECT_EQ(blb.size(), 512u + 64 * table.BlobBlockCount());
}

TEST(TableWriterIndex, DefinitionSlotsAndPages) {
    const WrittenTable table = BuildTable(ReportTableSpec(), {});
    const std::string& idx = table.Bytes(TableFile::Index);
    // The page area starts after the 512-byte header and 32 slots of 768 bytes: 512 + 24576 =
    // 25088. Four pages follow, one each for the primary index, the two secondary indexes and the
    // text index in slot 31.
    ASSERT_EQ(idx.size(), 25088u + 4 * 4096);
    EXPECT_EQ(Hex(idx, preamble::kSignatureDigest, 16), kSignatureHex);
    EXPECT_EQ(idx[indexfile::kSecondaryCount], 2);
    EXPECT_EQ(DecodeFixed32(U(idx, indexfile::kNextPage)), 5u);
    EXPECT_EQ(DecodeFixed32(U(idx, indexfile::kFirstFreePage)), 0u);

    const size_t primary = WrittenTable::IndexSlotOffset(0);
    EXPECT_EQ(primary, 512u);
    EXPECT_EQ(idx[primary], 0);  // no name
    // The key is ID and SchuelerID, each with a null flag and 4 bytes, so 5 + 5 = 10.
    EXPECT_EQ(DecodeFixed16(U(idx, primary + indexfile::kSlotKeyLength)), 10);
    EXPECT_EQ(idx[primary + indexfile::kSlotUnique], 1);
    EXPECT_EQ(idx[primary + indexfile::kSlotKeyFieldCount], 2);
    EXPECT_EQ(DecodeFixed16(U(idx, primary + indexfile::kSlotFieldNumbers)), 1);
    EXPECT_EQ(DecodeFixed16(U(idx, primary + indexfile::kSlotFieldNumbers + 2)), 3);
    // The key has two fields, and the places after them in the list of field numbers stay zero.
    EXPECT_EQ(DecodeFixed16(U(idx, primary + indexfile::kSlotFieldNumbers + 4)), 0);

    const size_t halbjahr = WrittenTable::IndexSlotOffset(2);
    EXPECT_EQ(idx.substr(halbjahr, 11), "\x0aixHalbjahr");
    EXPECT_EQ(idx[halbjahr + indexfile::kSlotUnique], 0);
    EXPECT_EQ(idx[halbjahr + indexfile::kSlotKeyFieldCount], 3);
    // Schuljahr takes 11 bytes in the key as in the record: the flag, 9 characters and the closing
    // zero. The two integers add 5 each.
    EXPECT_EQ(DecodeFixed16(U(idx, halbjahr + indexfile::kSlotKeyLength)), 11 + 5 + 5);

    const size_t text = WrittenTable::IndexSlotOffset(31);
    // Slot 31 is the last one: 512 + 31 * 768 = 24320, and the pages begin right after it.
    EXPECT_EQ(text, 24320u);
    EXPECT_EQ(idx.substr(text, 9), "\x08Sys Text");
    EXPECT_EQ(DecodeFixed16(U(idx, text + indexfile::kSlotKeyLength)), 68);
    EXPECT_EQ(idx[text + indexfile::kSlotKeyCompression], 3);
    EXPECT_NE(idx[text + indexfile::kSlotNoKeyStatistics], 0);

    // Every used slot names a page of the file; unused slots name none.
    for (size_t slot : {0, 1, 2, 31}) {
        const uint32_t page = DecodeFixed32(U(idx, indexfile::kRootPages + 4 * slot));
        EXPECT_GE(page, 1u);
        EXPECT_LE(page, 4u);
        // As long as the table has no rows, both page lists name the same single page for an
        // index.
        EXPECT_EQ(DecodeFixed32(U(idx, indexfile::kSecondPages + 4 * slot)), page);
    }
    EXPECT_EQ(DecodeFixed32(U(idx, indexfile::kRootPages + 4 * 3)), 0u);

    // The default primary index is the record ID (65535, key length 5).
    TableSpec plain;
    plain.fields = {IntegerField("A")};
    const std::string other = BuildTable(plain, {}).Bytes(TableFile::Index);
    EXPECT_EQ(DecodeFixed16(U(other, primary + indexfile::kSlotFieldNumbers)), 65535);
    EXPECT_EQ(DecodeFixed16(U(other, primary + indexfile::kSlotKeyLength)), 5);
}

TEST(TableWriterCipher, MatchesOpenSslBlowfishCbc) {
    // openssl enc -bf-cbc -K <md5("geheim")> -iv 0 -nopad
    EXPECT_EQ(Hex(PasswordCheck("geheim")), "00b0172d7d49701d49cd420498a8f877");
    std::string buffer = "Zeugnis-Daten";  // 13 bytes: one block, then 5 untouched
    // The buffer is changed in place and keeps its length. Only whole 8-byte blocks are encrypted,
    // and decrypting leaves the same tail alone, so the round trip gives the text back.
    EncryptBuffer("geheim", {reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()});
    EXPECT_EQ(Hex(buffer, 0, 8), "d9917ec6aa978455");
    EXPECT_EQ(buffer.substr(8), "Daten");
    DecryptBuffer("geheim", {reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()});
    EXPECT_EQ(buffer, "Zeugnis-Daten");
    // With fewer than 8 bytes there is no whole block, so the text stays readable as it is.
    std::string tiny = "kurz";
    EncryptBuffer("geheim", {reinterpret_cast<uint8_t*>(tiny.data()), tiny.size()});
    EXPECT_EQ(tiny, "kurz");
}

// An encrypted table decrypts, unit by unit, to the plain table with the same rows; only
// the header's password marks differ, and the data file's header stays plain.
TEST(TableWriterCipher, EncryptedTableIsThePlainTableUnitByUnit) {
    // Builds the same rows with and without a password, so that the plain table serves as the
    // expected result for each decrypted part.
    TableSpec spec = ReportTableSpec();
    spec.blob_block_size = 100;  // blocks of 100 bytes leave a 4-byte tail untouched
    const WrittenTable plain = BuildTable(spec, DemoReports());
    spec.password = "geheim";
    WrittenTable secret = BuildTable(spec, DemoReports());

    std::string header = secret.Bytes(TableFile::Data).substr(0, 512);
    EXPECT_EQ(header[header::kEncrypted], 1);
    EXPECT_EQ(Hex(header, header::kPasswordCheck, 16), "00b0172d7d49701d49cd420498a8f877");
    // The marks are 17 bytes from offset 172: the encrypted flag and the 16 check bytes. With them
    // put back, the raw header must equal the plain one, which proves that the header itself was
    // not encrypted.
    header.replace(header::kEncrypted, 17, plain.Bytes(TableFile::Data).substr(172, 17));
    EXPECT_EQ(header, plain.Bytes(TableFile::Data).substr(0, 512));

    for (TableFile file : {TableFile::Data, TableFile::Index, TableFile::Blob}) {
        std::string decrypted = secret.Plain(file);
        // The data file's password marks differ by design and have to be levelled before the whole
        // files can be compared.
        decrypted.replace(header::kEncrypted, 17, plain.Bytes(file).substr(header::kEncrypted, 17));
        EXPECT_EQ(decrypted, plain.Bytes(file)) << static_cast<int>(file);
        // Makes sure that the stored bytes after the header really are encrypted; otherwise the
        // comparison above would also hold for a writer that ignores the password.
        EXPECT_NE(secret.Bytes(file).substr(512, 64), plain.Bytes(file).substr(512, 64));
    }

    // Each record and each block is its own buffer starting from a zero chaining value.
    std::string record2 = secret.Bytes(TableFile::Data).substr(secret.RecordOffset(2), 152);
    // The record is decrypted alone, without record 1 before it, so this works only if the
    // chaining starts afresh. Its 152 bytes are 19 blocks of 8 and leave no tail.
    DecryptBuffer("geheim", {reinterpret_cast<uint8_t*>(record2.data()), record2.size()});
    EXPECT_EQ(record2, plain.Bytes(TableFile::Data).substr(plain.RecordOffset(2), 152));
    const size_t block2 = secret.BlobBlockOffset(2);
    // 100 bytes are 12 blocks of 8 and 4 more, so bytes 96 to 99 are the same in both files.
    EXPECT_EQ(secret.Bytes(TableFile::Blob).substr(block2 + 96, 4),
              plain.Bytes(TableFile::Blob).substr(block2 + 96, 4));

    // Patching goes through the encryption and leaves the rest of the unit as it was.
    SetBlobNextBlock(secret, 2, 2);
    std::string patched = secret.Plain(TableFile::Blob);
    EXPECT_EQ(DecodeFixed32(U(patched, block2 + blobfile::kBlockNext)), 2u);
    // The link to the next block lies 4 bytes into the block, behind the link to the previous one.
    // With these 4 bytes restored the whole file must match again, so the patch spoiled nothing
    // else when the block was encrypted anew.
    patched.replace(block2 + 4, 4, plain.Bytes(TableFile::Blob).substr(block2 + 4, 4));
    EXPECT_EQ(patched, plain.Bytes(TableFile::Blob));
    // Four bytes written at size - 2 would reach 2 bytes past the end, which is refused.
    EXPECT_THROW(secret.PatchU32(TableFile::Blob, patched.size() - 2, 0), std::out_of_range);
}

// Each damage helper changes exactly the plain bytes it names, in plain and encrypted tables.
TEST(TableWriterDamage, HelpersChangeOnlyTheirBytes) {
    // Describes one damage and where it must show. The functions are plain pointers, so the
    // lambdas in the table cannot capture anything and work only on the table they are given.
    struct Case {
        const char* what;
        TableFile file;
        void (*damage)(WrittenTable&);
        size_t (*offset)(const WrittenTable&);  // first changed plain byte
        // The bytes in this range must differ afterwards and those outside it must not, so the
        // damaging value has to be different from the one already stored.
        size_t length;
    };
    const Case cases[] = {
        {"format version of the index file", TableFile::Index,
         [](WrittenTable& t) { SetFormatVersion(t, TableFile::Index, 5); },
         [](const WrittenTable&) { return preamble::kFormatVersion; }, 1},
        {"signature of the BLOB file", TableFile::Blob,
         [](WrittenTable& t) { BreakSignature(t, TableFile::Blob); },
         [](const WrittenTable&) { return preamble::kSignatureDigest + 15; }, 1},
        {"sequence number of the first block", TableFile::Blob,
         [](WrittenTable& t) { SetBlobBlockSequence(t, 1, "Zeugnisdaten", 77); },
         [](const WrittenTable& t) {
             // In a block the sequence number lies at 10, after two links of 4 bytes and a used
             // count of 2, and the stored length follows at 14.
             return t.BlobBlockOffset(t.BlobChain(1, "Zeugnisdaten").front()) + 10;
         },
         4},
        {"stored length", TableFile::Blob,
         [](WrittenTable& t) { SetBlobStoredLength(t, 0, "Zeugnisdaten", 1000); },
         [](const WrittenTable& t) { return t.BlobBlockOffset(1) + 14; }, 4},
        {"reference in the record", TableFile::Data,
         [](WrittenTable& t) { SetBlobReference(t, 2, "Zeugnisdaten", -1); },
         [](const WrittenTable& t) { return t.ValueOffset(2, "Zeugnisdaten") + 1; }, 4},
    };
    for (const std::string password : {"", "geheim"}) {
        TableSpec spec = ReportTableSpec();
        spec.password = password;
        const WrittenTable good = BuildTable(spec, DemoReports());
        for (const Case& c : cases) {
            // The helpers change the table in place, so each case works on a fresh copy and the
            // good table remains the reference.
            WrittenTable bad = good;
            c.damage(bad);
            // Both tables are compared in decrypted form. In an encrypted file a single changed
            // byte also alters later bytes of its unit, so the raw files would differ in more
            // places.
            const std::string before = good.Plain(c.file), after = bad.Plain(c.file);
            ASSERT_EQ(before.size(), after.size());
            // The place is looked up in the good table, because the damage may have changed links
            // that the offset is worked out from.
            const size_t at = c.offset(good);
            EXPECT_NE(before.substr(at, c.length), after.substr(at, c.length)) << c.what;
            EXPECT_EQ(before.substr(0, at), after.substr(0, at)) << c.what;
            EXPECT_EQ(before.substr(at + c.length), after.substr(at + c.length)) << c.what;
        }
        WrittenTable bad = good;
        BreakPasswordCheck(bad);
        // The check bytes start at 173, right after the encrypted flag, and are compared raw
        // because the data file's header is stored unencrypted.
        EXPECT_NE(bad.Bytes(TableFile::Data).substr(173, 16),
                  good.Bytes(TableFile::Data).substr(173, 16));
    }
}

TEST(TableWriterFiles, NamesAndCaseOfTheWrittenFiles) {
    const std::filesystem::path folder =
        std::filesystem::path(QB6_BINARY_DIR) / "tests" / "tools" / "written";
    // Files left by an earlier run would make the checks for existing files pass, and a leftover
    // BLOB file would make the last check fail.
    std::filesystem::remove_all(folder);
    // The call returns the path of the data file. The extension case changes only the extension;
    // the table name keeps its spelling.
    const auto dat = WriteTable(folder, "QB6_Zeugnisse", ReportTableSpec(), DemoReports(), {},
                                ExtensionCase::Upper);
    EXPECT_EQ(dat, folder / "QB6_Zeugnisse.DAT");
    EXPECT_TRUE(std::filesystem::exists(folder / "QB6_Zeugnisse.IDX"));
    EXPECT_TRUE(std::filesystem::exists(folder / "QB6_Zeugnisse.BLB"));
    // The file on disk must have exactly the size of the table built in memory from the same spec
    // and rows.
    EXPECT_EQ(std::filesystem::file_size(dat),
              BuildTable(ReportTableSpec(), DemoReports()).Bytes(TableFile::Data).size());

    // Without the last two arguments the extensions are in lower case. This table is written as
    // two files, with no BLOB file beside them.
    WriteTable(folder, "QB6_Schueler", PupilTableSpec(), DemoPupils());
    EXPECT_TRUE(std::filesystem::exists(folder / "QB6_Schueler.dat"));
    EXPECT_TRUE(std::filesystem::exists(folder / "QB6_Schueler.idx"));
    EXPECT_FALSE(std::filesystem::exists(folder / "QB6_Schueler.blb"));
}

}  // namespace
}  // namespace qb6::tablewriter
