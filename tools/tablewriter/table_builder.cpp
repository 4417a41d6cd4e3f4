// Builds the three files of a table as the engine writes them for a table whose rows were
// added one after the other (and some of them deleted again).

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include "tablewriter/blob_store.h"
#include "tablewriter/field_lookup.h"
#include "tablewriter/file_bytes.h"
#include "tablewriter/index_file_builder.h"
#include "tablewriter/record_encoder.h"
#include "tablewriter/table_crypto.h"
#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

namespace {

// Builds a table in passes whose order matters. BuildTable lays out the record, encodes the rows
// in the order given while the counters advance, assigns physical slots, and links the deleted
// rows into the free list. Only then are the counters final, so the table header is written after
// that, followed by the field definitions and the records at their slots. The index and BLOB files
// come next. Encryption is last, since the steps before it write plain bytes. WriteTable adds the
// step to disk.
constexpr double kDelphiDayOffset = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30

// Both codes must match: the sub-type on a field of another native type does not make it
// auto-increment.
bool IsAutoInc(const FieldSpec& field) {
    return field.type == kTypeInteger && field.sub_type == kSubTypeAutoInc;
}

// Row index for each physical slot (slot k + 1 holds row order[k]).
std::vector<size_t> PhysicalOrderOf(size_t count, const WriteOptions& options) {
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    // With three rows the reversed order is {2, 1, 0}, so slot 1 holds row 2.
    if (options.order == PhysicalOrder::Reversed) std::reverse(order.begin(), order.end());
    if (options.order == PhysicalOrder::Shuffled) {
        // Fisher-Yates over mt19937, whose output the standard fixes: the same seed gives the
        // same order on every platform (std::shuffle would not).
        std::mt19937 random(options.shuffle_seed);
        // Stopping at 1 means that zero or one row draws no random number, and the modulus is
        // never 0.
        for (size_t i = count; i > 1; --i)
            std::swap(order[i - 1], order[random() % i]);
    }
    return order;
}

// The values of a row, one per field, positional values first, then the named ones.
std::vector<Value> ResolveRow(const Row& row, const std::vector<std::string>& names) {
    // The copy below trusts this check; more values than fields would be written past the end of
    // the vector.
    if (row.values.size() > names.size())
        throw std::invalid_argument("row has more values than the table has fields");
    // Value-initialised entries are of kind Null, which is how omitted fields become null.
    std::vector<Value> values(names.size());
    std::copy(row.values.begin(), row.values.end(), values.begin());
    for (const auto& [name, value] : row.named) {
        const auto index = FindName(names, name);
        if (!index) throw std::invalid_argument("row names an unknown field '" + name + "'");
        // A named value replaces a positional one, and of two entries for the same field the later
        // wins.
        values[*index] = value;
    }
    return values;
}

// `d` points at the start of a zero-filled definition; bytes not set here stay zero. `offset`
// counts from the start of the record, header included, and leads to the field's null flag.
void PutFieldDefinition(uint8_t* d, uint16_t field_no, const FieldSpec& field, uint16_t offset) {
    if (field.name.empty()) throw std::invalid_argument("field without a name");
    EncodeFixed16(d + fielddef::kFieldNo, field_no);
    PutShortString(d + fielddef::kName, 60, field.name, "field name");
    PutShortString(d + fielddef::kDescription, 100, field.description, "field description");
    d[fielddef::kDataType] = field.type;
    d[fielddef::kSubType] = field.sub_type;
    EncodeFixed16(d + fielddef::kSize, field.size);
    d[fielddef::kDecimals] = field.decimals;
    EncodeFixed16(d + fielddef::kPhysicalSize, PhysicalSize(field));
    d[fielddef::kDecimalsCopy] = field.decimals;
    EncodeFixed16(d + fielddef::kOffset, offset);
    d[fielddef::kRequired] = field.required ? 1 : 0;
    d[fielddef::kCharCase] = field.char_case;
    PutShortString(d + fielddef::kMinValue, 100, field.min_value, "minimum value");
    PutShortString(d + fielddef::kMaxValue, 100, field.max_value, "maximum value");
    PutShortString(d + fielddef::kDefaultValue, 100, field.default_value, "default value");
    d[fielddef::kCompression] = field.compression;
    d[fielddef::kHidden] = field.hidden ? 1 : 0;
}

// The record hash: MD5 over the field area; with BLOB fields only over the null flags and
// values of the visible non-BLOB fields, everything else taken as zero.
void PutRecordHash(std::string& rec, const TableSpec& spec, const std::vector<uint16_t>& offsets,
                   bool has_blob_fields) {
    // The hash leaves out the 25-byte record header. BuildTable can therefore set the deleted
    // status and the free-list link afterwards without making the hash stale. The field values,
    // however, must all be in place before the call.
    std::string hashed = rec.substr(kRecordHeaderSize);
    if (has_blob_fields) {
        // The masked copy keeps the full length, so skipped fields and the padding at the record's
        // end still enter the hash as zeros.
        std::string masked(hashed.size(), '\0');
        for (size_t f = 0; f < spec.fields.size(); ++f) {
            const FieldSpec& field = spec.fields[f];
            if (field.type == kTypeBlob || field.hidden) continue;
            // Field offsets count from the start of the record, whereas `hashed` begins behind its
            // header.
            const size_t from = offsets[f] - kRecordHeaderSize;
            std::memcpy(&masked[from], &hashed[from], PhysicalSize(field) + 1u);
        }
        hashed = std::move(masked);
    }
    const auto hash = Md5(hashed);
    std::memcpy(At(rec, record::kRecordHash), hash.data(), hash.size());
}

// Counters of the table header as adding the rows leaves them.
struct Counters {
    uint32_t first_free = 0;
    uint32_t live_count = 0;
    uint32_t last_record_id = 0;
    uint32_t last_auto_inc = 0;
    uint32_t blob_sequence = 0;
};

// Expects a zero-filled file image and final counters. What is not set, such as the encryption
// flag and check value of a plain table, stays zero.
void PutTableHeader(std::string& dat, const TableSpec& spec, const WrittenTable& table,
                    size_t physical_count, uint16_t blob_field_count, const Counters& counters) {
    PutPreamble(dat, spec.change_count);
    EncodeFixed32(At(dat, header::kFirstFreeRecord), counters.first_free);
    // Deleted records occupy slots too: three rows with one deleted give 4 here, but a record
    // count of 2.
    EncodeFixed32(At(dat, header::kNextPhysicalRecord), static_cast<uint32_t>(physical_count + 1));
    EncodeFixed32(At(dat, header::kLastRecordId), counters.last_record_id);
    EncodeFixed32(At(dat, header::kLastAutoIncValue), counters.last_auto_inc);
    EncodeFixed32(At(dat, header::kRecordCount), counters.live_count);
    EncodeFixed16(At(dat, header::kRecordSize), table.RecordSize());
    EncodeFixed16(At(dat, header::kFieldCount), table.FieldCount());
    EncodeFixed16(At(dat, header::kBlobFieldCount), blob_field_count);
    EncodeFixed32(At(dat, header::kBlobBlockSize), spec.blob_block_size);
    EncodeFixed32(At(dat, header::kBlobSequence), counters.blob_sequence);
    EncodeFixed32(At(dat, header::kIndexPageSize), spec.index_page_size);
    EncodeDouble(At(dat, header::kLastUpdated), spec.last_updated - kDelphiDayOffset);
    PutShortString(At(dat, header::kDescription), 100, spec.description, "table description");
    EncodeFixed32(At(dat, header::kLocaleId), spec.locale_id);
    EncodeFixed16(At(dat, header::kUserValue1), spec.user_value1);
    EncodeFixed16(At(dat, header::kUserValue2), spec.user_value2);
    if (!spec.password.empty()) {
        *At(dat, header::kEncrypted) = 1;
        const auto check = PasswordCheck(spec.password);
        std::memcpy(At(dat, header::kPasswordCheck), check.data(), check.size());
    }
}

}  // namespace

WrittenTable BuildTable(const TableSpec& spec, const std::vector<Row>& rows,
                        const WriteOptions& options) {
    if (spec.fields.size() > 65535) throw std::invalid_argument("more than 65535 fields");

    WrittenTable table;
    table.password_ = spec.password;
    table.blob_block_size_ = spec.blob_block_size;
    table.index_page_size_ = spec.index_page_size;

    // Record layout: the fields follow the 25-byte record header without gaps.
    size_t running = kRecordHeaderSize;
    // Each offset is taken before the field's own length is added. The narrowing to 16 bits holds
    // because the previous round has already limited `running`.
    for (const FieldSpec& field : spec.fields) {
        table.field_names_.push_back(field.name);
        table.field_offsets_.push_back(static_cast<uint16_t>(running));
        running += PhysicalSize(field) + 1u;
        // 65528 is the largest multiple of 8 that fits in 16 bits. A length of 65529 would round
        // up to 65536 and be stored as record size 0.
        if (running > 65528) throw std::invalid_argument("record longer than 65528 bytes");
        if (field.type == kTypeBlob) ++table.blob_field_count_;
    }
    // Rounds up to a multiple of 8: 30 becomes 32, and 32 stays 32.
    table.record_size_ = static_cast<uint16_t>((running + 7) / 8 * 8);
    const size_t field_count = spec.fields.size();

    // Rows in the order they were added: record IDs, auto-increment values, BLOB chains.
    Counters counters;
    counters.last_record_id = spec.last_record_id;
    counters.last_auto_inc = spec.last_auto_inc;
    BlobStore blobs(spec.blob_block_size, spec.blob_sequence);
    // Zero-filled records give the padding, the live status 0 and the end mark of the free list
    // without further writes.
    std::vector<std::string> records(rows.size(), std::string(table.record_size_, '\0'));
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        std::vector<Value> values = ResolveRow(row, table.field_names_);
        // An explicit record ID raises the counter so that later rows do not repeat it.
        counters.last_record_id = NextCounter(counters.last_record_id);
        // The counter advances even when the row brings its own ID. After 4, an explicit 10 makes
        // the next row 11; an explicit 2 leaves the counter at 5, and the next row gets 6.
        const uint32_t record_id = row.record_id.value_or(counters.last_record_id);
        counters.last_record_id = std::max(counters.last_record_id, record_id);
        table.record_id_of_row_.push_back(record_id);

        std::string& rec = records[r];
        EncodeFixed32(At(rec, record::kRecordId), record_id);
        for (size_t f = 0; f < field_count; ++f) {
            const FieldSpec& field = spec.fields[f];
            Value& value = values[f];
            const std::span<uint8_t> slot(At(rec, table.field_offsets_[f]),
                                          PhysicalSize(field) + 1u);
            // The generated number replaces the null in `values`, so the encoding below stores it
            // like a given one. A deleted row uses up a number as well.
            if (IsAutoInc(field) && value.kind == Value::Kind::Null) {
                counters.last_auto_inc = NextCounter(counters.last_auto_inc);
                value = Value::Int(counters.last_auto_inc);
            } else if (IsAutoInc(field) && value.kind == Value::Kind::Integer &&
                       value.integer > 0) {
                // A given number lifts the counter: after 7, an explicit 20 makes the next
                // generated value 21. The limit is applied before narrowing, so a huge value
                // cannot wrap to a small one; zero and negative values leave the counter alone.
                counters.last_auto_inc =
                    std::max(counters.last_auto_inc,
                             static_cast<uint32_t>(std::min<int64_t>(value.integer, kMaxCounter)));
            }
            if (field.type != kTypeBlob) {
                EncodeFieldValue(field, value, slot);
                continue;
            }
            if (value.kind != Value::Kind::Null && value.kind != Value::Kind::Bytes)
                throw std::invalid_argument("field '" + field.name + "': expects BLOB bytes");
            // A deleted record's BLOB blocks are given back by the engine: none are written.
            const std::string stored =
                row.deleted ? std::string() : StoredBlobBytes(field, value.bytes);
            // Null, empty and deleted values take neither a block nor a sequence number, so the
            // next stored BLOB continues the count without a gap.
            if (stored.empty()) {
                EncodeBlobReference(slot, 0, 0);
                continue;
            }
            BlobStore::Chain chain = blobs.Add(stored);
            // Must come before the move below, which empties `chain.blocks`.
            EncodeBlobReference(slot, static_cast<int32_t>(chain.blocks.front()),
                                static_cast<int32_t>(chain.sequence));
            table.blob_chains_[{r, f}] = std::move(chain.blocks);
        }
        // Runs once the last field is encoded, since it reads the finished field area.
        PutRecordHash(rec, spec, table.field_offsets_, table.blob_field_count_ > 0);
    }
    counters.blob_sequence = blobs.LastSequence();
    table.blob_block_count_ = blobs.BlockCount();

    // Physical slots, and the free list through the deleted records in row order.
    const std::vector<size_t> order = PhysicalOrderOf(rows.size(), options);
    // Inverts `order`: slots 1, 2, 3 holding rows 1, 2, 0 give the rows 0, 1, 2 the physical
    // numbers 3, 1, 2.
    table.physical_of_row_.assign(rows.size(), 0);
    for (size_t k = 0; k < order.size(); ++k)
        table.physical_of_row_[order[k]] = static_cast<uint32_t>(k + 1);
    // The pointer stays valid because `records` is not resized any more.
    std::string* previous_deleted = nullptr;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].deleted) {
            ++counters.live_count;
            continue;
        }
        *At(records[r], record::kStatus) = 1;
        // The header names the first deleted record, and each one names the next. With the second
        // and fourth row deleted in given order, the header holds 2, record 2 holds 4, and record
        // 4 keeps 0 as the end.
        if (previous_deleted) {
            EncodeFixed32(At(*previous_deleted, record::kNextFree), table.physical_of_row_[r]);
        } else {
            counters.first_free = table.physical_of_row_[r];
        }
        previous_deleted = &records[r];
    }

    std::string& dat = table.dat_;
    dat.assign(table.DataStart() + size_t{table.record_size_} * rows.size(), '\0');
    // Needs the live count and free-list head from the loop above, and the BLOB sequence read
    // after the last Add.
    PutTableHeader(dat, spec, table, rows.size(), table.blob_field_count_, counters);
    for (size_t f = 0; f < field_count; ++f) {
        const auto field_no = static_cast<uint16_t>(f + 1);
        PutFieldDefinition(At(dat, table.FieldDefinitionOffset(field_no)), field_no, spec.fields[f],
                           table.field_offsets_[f]);
    }
    // Records were encoded in row order; only this copy puts them at their physical slots.
    for (size_t r = 0; r < rows.size(); ++r)
        std::memcpy(At(dat, table.RecordOffset(table.physical_of_row_[r])), records[r].data(),
                    table.record_size_);

    // Also sets the table's index page count through the last argument.
    table.idx_ = BuildIndexFile(spec, table.field_names_, table.index_page_count_);
    if (table.blob_field_count_ > 0) table.blb_ = blobs.File(spec.change_count);
    // From here on the bytes are ciphertext, so later changes must go through Patch, which
    // decrypts and encrypts the units it touches.
    if (!spec.password.empty()) {
        for (TableFile file : {TableFile::Data, TableFile::Index, TableFile::Blob})
            table.EncryptUnits(file);
    }
    return table;
}

// The whole table is built in memory first, so a spec or row that BuildTable rejects throws before
// WriteTo is called.
std::filesystem::path WriteTable(const std::filesystem::path& folder, std::string_view base_name,
                                 const TableSpec& spec, const std::vector<Row>& rows,
                                 const WriteOptions& options, ExtensionCase extension_case) {
    return BuildTable(spec, rows, options).WriteTo(folder, base_name, extension_case);
}

}  // namespace qb6::tablewriter
