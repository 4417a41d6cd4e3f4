// Builds the three files of a table as the engine writes them for a table whose rows were
// added one after the other (and some of them deleted again).

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include <zlib.h>

#include "base/little_endian.h"
#include "tablewriter/field_lookup.h"
#include "tablewriter/record_encoder.h"
#include "tablewriter/table_crypto.h"
#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

namespace {

constexpr uint8_t kFormatVersion4 = 6;  // table format "4.00"
constexpr uint32_t kMaxCounter = 2147483647;
constexpr double kDelphiDayOffset = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30

uint8_t* At(std::string& bytes, size_t offset) {
    return reinterpret_cast<uint8_t*>(bytes.data()) + offset;
}

void PutShortString(uint8_t* p, size_t capacity, std::string_view text, const char* what) {
    if (text.size() > capacity)
        throw std::invalid_argument(std::string(what) + " longer than " + std::to_string(capacity) +
                                    " characters");
    p[0] = static_cast<uint8_t>(text.size());
    std::memcpy(p + 1, text.data(), text.size());
}

void PutPreamble(std::string& file, int32_t change_count) {
    EncodeFixed32(At(file, preamble::kChangeCount), static_cast<uint32_t>(change_count));
    *At(file, preamble::kFormatVersion) = kFormatVersion4;
    const auto digest = SignatureDigest();
    std::memcpy(At(file, preamble::kSignatureDigest), digest.data(), digest.size());
}

uint32_t NextCounter(uint32_t last) {
    return last >= kMaxCounter ? 1 : last + 1;
}

bool IsAutoInc(const FieldSpec& field) {
    return field.type == kTypeInteger && field.sub_type == kSubTypeAutoInc;
}

// Row index for each physical slot (slot k + 1 holds row order[k]).
std::vector<size_t> PhysicalOrderOf(size_t count, const WriteOptions& options) {
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    if (options.order == PhysicalOrder::Reversed) std::reverse(order.begin(), order.end());
    if (options.order == PhysicalOrder::Shuffled) {
        // Fisher-Yates over mt19937, whose output the standard fixes: the same seed gives the
        // same order on every platform (std::shuffle would not).
        std::mt19937 random(options.shuffle_seed);
        for (size_t i = count; i > 1; --i)
            std::swap(order[i - 1], order[random() % i]);
    }
    return order;
}

// The values of a row, one per field, positional values first, then the named ones.
std::vector<Value> ResolveRow(const Row& row, const std::vector<std::string>& names) {
    if (row.values.size() > names.size())
        throw std::invalid_argument("row has more values than the table has fields");
    std::vector<Value> values(names.size());
    std::copy(row.values.begin(), row.values.end(), values.begin());
    for (const auto& [name, value] : row.named) {
        const auto index = FindName(names, name);
        if (!index) throw std::invalid_argument("row names an unknown field '" + name + "'");
        values[*index] = value;
    }
    return values;
}

std::string StoredBlobBytes(const FieldSpec& field, const std::string& data) {
    if (field.compression == 0 || data.empty()) return data;
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::string stream(length, '\0');
    // compress2 makes a zlib stream with window bits 15, memory level 8, default strategy.
    const int level = std::min<int>(field.compression, 9);
    if (compress2(At(stream, 0), &length, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    stream.resize(length);
    return stream;
}

struct KeyInfo {
    std::vector<uint16_t> numbers;
    std::vector<uint8_t> descending;
    uint32_t key_length = 0;
};

KeyInfo ResolveKey(const std::vector<KeyField>& keys, const TableSpec& spec,
                   const std::vector<std::string>& names) {
    if (keys.size() > 128) throw std::invalid_argument("more than 128 key fields");
    KeyInfo info;
    for (const KeyField& key : keys) {
        uint16_t number;
        uint32_t length;
        if (SameName(key.field, "RecordID")) {
            number = kKeyRecordId;
            length = 5;
        } else if (SameName(key.field, "RecordHash")) {
            number = kKeyRecordHash;
            length = 17;
        } else {
            const auto index = FindName(names, key.field);
            if (!index) throw std::invalid_argument("unknown key field '" + key.field + "'");
            number = static_cast<uint16_t>(*index + 1);
            const FieldSpec& field = spec.fields[*index];
            length = field.type == kTypeBcd ? 9u : PhysicalSize(field) + 1u;
        }
        info.numbers.push_back(number);
        info.descending.push_back(key.descending ? 1 : 0);
        info.key_length += length;
    }
    return info;
}

void PutIndexSlot(uint8_t* slot, std::string_view name, const KeyInfo& key, uint16_t key_length,
                  bool descending, bool case_insensitive, bool unique, uint8_t compression,
                  bool no_key_statistics) {
    PutShortString(slot + indexfile::kSlotName, 60, name, "index name");
    EncodeFixed16(slot + indexfile::kSlotKeyLength, key_length);
    slot[indexfile::kSlotDescending] = descending ? 1 : 0;
    slot[indexfile::kSlotCaseInsensitive] = case_insensitive ? 1 : 0;
    slot[indexfile::kSlotUnique] = unique ? 1 : 0;
    slot[indexfile::kSlotKeyCompression] = compression;
    slot[indexfile::kSlotKeyFieldCount] = static_cast<uint8_t>(key.numbers.size());
    for (size_t i = 0; i < key.numbers.size(); ++i) {
        slot[indexfile::kSlotFieldDescending + i] = key.descending[i];
        EncodeFixed16(slot + indexfile::kSlotFieldNumbers + 2 * i, key.numbers[i]);
    }
    slot[indexfile::kSlotNoKeyStatistics] = no_key_statistics ? 1 : 0;
}

// The index file: header, the 32 definition slots, and one empty page per index (the
// B-tree root; a reader builds the order from the records).
std::string BuildIndexFile(const TableSpec& spec, const std::vector<std::string>& names,
                           uint32_t& page_count) {
    if (spec.secondary.size() > 30) throw std::invalid_argument("more than 30 secondary indexes");
    if (spec.index_page_size == 0) throw std::invalid_argument("index page size 0");
    const size_t secondary_count = spec.secondary.size();
    page_count = static_cast<uint32_t>(secondary_count + 2);
    std::string file(kIndexPagesStart + size_t{page_count} * spec.index_page_size, '\0');

    PutPreamble(file, spec.change_count);
    EncodeFixed32(At(file, indexfile::kNextPage), page_count + 1);
    *At(file, indexfile::kSecondaryCount) = static_cast<uint8_t>(secondary_count);
    const auto set_pages = [&](size_t slot, uint32_t page) {
        EncodeFixed32(At(file, indexfile::kRootPages + 4 * slot), page);
        EncodeFixed32(At(file, indexfile::kSecondPages + 4 * slot), page);
    };

    std::vector<KeyField> primary_keys = spec.primary.fields;
    if (primary_keys.empty()) primary_keys.push_back({"RecordID", false});
    const KeyInfo primary = ResolveKey(primary_keys, spec, names);
    PutIndexSlot(At(file, WrittenTable::IndexSlotOffset(0)), "", primary,
                 static_cast<uint16_t>(primary.key_length), spec.primary.descending,
                 spec.primary.case_insensitive, true, spec.primary.key_compression, false);
    set_pages(0, 1);

    for (size_t j = 0; j < secondary_count; ++j) {
        const IndexSpec& index = spec.secondary[j];
        const KeyInfo key = ResolveKey(index.fields, spec, names);
        PutIndexSlot(At(file, WrittenTable::IndexSlotOffset(j + 1)), index.name, key,
                     static_cast<uint16_t>(key.key_length), index.descending,
                     index.case_insensitive, index.unique, index.key_compression, false);
        set_pages(j + 1, static_cast<uint32_t>(j + 2));
    }

    std::vector<KeyField> text_keys;
    for (const std::string& field : spec.full_text_fields)
        text_keys.push_back({field, false});
    const KeyInfo text = ResolveKey(text_keys, spec, names);
    PutIndexSlot(At(file, WrittenTable::IndexSlotOffset(kFullTextSlot)), "Sys Text", text, 68,
                 false, false, false, 3, true);
    set_pages(kFullTextSlot, page_count);
    return file;
}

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

}  // namespace

WrittenTable BuildTable(const TableSpec& spec, const std::vector<Row>& rows,
                        const WriteOptions& options) {
    if (spec.fields.size() > 65535) throw std::invalid_argument("more than 65535 fields");
    if (spec.blob_block_size <= kBlobBlockHeaderSize)
        throw std::invalid_argument("BLOB block size must exceed the block header");

    WrittenTable table;
    table.password_ = spec.password;
    table.blob_block_size_ = spec.blob_block_size;
    table.index_page_size_ = spec.index_page_size;

    // Record layout: the fields follow the 25-byte record header without gaps.
    size_t running = kRecordHeaderSize;
    for (const FieldSpec& field : spec.fields) {
        table.field_names_.push_back(field.name);
        table.field_offsets_.push_back(static_cast<uint16_t>(running));
        running += PhysicalSize(field) + 1u;
        if (running > 65528) throw std::invalid_argument("record longer than 65528 bytes");
        if (field.type == kTypeBlob) ++table.blob_field_count_;
    }
    table.record_size_ = static_cast<uint16_t>((running + 7) / 8 * 8);
    const size_t record_size = table.record_size_;
    const size_t field_count = spec.fields.size();

    // Rows in the order they were added: record IDs, auto-increment values, BLOB chains.
    uint32_t last_record_id = spec.last_record_id;
    uint32_t last_auto_inc = spec.last_auto_inc;
    uint32_t blob_sequence = spec.blob_sequence;
    std::string blob_blocks;  // plain blocks, one after the other
    const size_t block_size = spec.blob_block_size;
    const size_t payload_size = block_size - kBlobBlockHeaderSize;

    std::vector<std::string> records(rows.size(), std::string(record_size, '\0'));
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        std::vector<Value> values = ResolveRow(row, table.field_names_);
        // An explicit record ID raises the counter so that later rows do not repeat it.
        last_record_id = NextCounter(last_record_id);
        const uint32_t record_id = row.record_id.value_or(last_record_id);
        last_record_id = std::max(last_record_id, record_id);
        table.record_id_of_row_.push_back(record_id);

        std::string& rec = records[r];
        EncodeFixed32(At(rec, record::kRecordId), record_id);
        for (size_t f = 0; f < field_count; ++f) {
            const FieldSpec& field = spec.fields[f];
            Value& value = values[f];
            const std::span<uint8_t> slot(At(rec, table.field_offsets_[f]),
                                          PhysicalSize(field) + 1u);
            if (IsAutoInc(field)) {
                if (value.kind == Value::Kind::Null) {
                    last_auto_inc = NextCounter(last_auto_inc);
                    value = Value::Int(last_auto_inc);
                } else if (value.kind == Value::Kind::Integer && value.integer > 0) {
                    last_auto_inc = std::max(last_auto_inc, static_cast<uint32_t>(std::min<int64_t>(
                                                                value.integer, kMaxCounter)));
                }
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
            if (stored.empty()) {
                EncodeBlobReference(slot, 0, 0);
                continue;
            }
            if (stored.size() > 2147483647u) throw std::invalid_argument("BLOB too long");
            blob_sequence = NextCounter(blob_sequence);
            const size_t block_count = (stored.size() + payload_size - 1) / payload_size;
            const auto first = static_cast<uint32_t>(blob_blocks.size() / block_size + 1);
            std::vector<uint32_t>& chain = table.blob_chains_[{r, f}];
            blob_blocks.resize(blob_blocks.size() + block_count * block_size, '\0');
            for (size_t b = 0; b < block_count; ++b) {
                const auto number = static_cast<uint32_t>(first + b);
                uint8_t* block = At(blob_blocks, (number - 1) * block_size);
                const size_t used = std::min(payload_size, stored.size() - b * payload_size);
                EncodeFixed32(block + blobfile::kBlockPrevious, b == 0 ? 0 : number - 1);
                EncodeFixed32(block + blobfile::kBlockNext, b + 1 == block_count ? 0 : number + 1);
                EncodeFixed16(block + blobfile::kBlockUsed, static_cast<uint16_t>(used));
                if (b == 0) {
                    EncodeFixed32(block + blobfile::kBlockSequence, blob_sequence);
                    EncodeFixed32(block + blobfile::kBlockStoredLength,
                                  static_cast<uint32_t>(stored.size()));
                }
                std::memcpy(block + blobfile::kBlockPayload, stored.data() + b * payload_size,
                            used);
                chain.push_back(number);
            }
            EncodeBlobReference(slot, static_cast<int32_t>(first),
                                static_cast<int32_t>(blob_sequence));
        }

        // The record hash: over the field area; with BLOB fields only over the null flags and
        // values of the visible non-BLOB fields (everything else taken as zero).
        std::string hashed = rec.substr(kRecordHeaderSize);
        if (table.blob_field_count_ > 0) {
            std::string masked(hashed.size(), '\0');
            for (size_t f = 0; f < field_count; ++f) {
                const FieldSpec& field = spec.fields[f];
                if (field.type == kTypeBlob || field.hidden) continue;
                const size_t from = table.field_offsets_[f] - kRecordHeaderSize;
                std::memcpy(&masked[from], &hashed[from], PhysicalSize(field) + 1u);
            }
            hashed = std::move(masked);
        }
        const auto hash = Md5(hashed);
        std::memcpy(At(rec, record::kRecordHash), hash.data(), hash.size());
    }
    table.blob_block_count_ = static_cast<uint32_t>(blob_blocks.size() / block_size);

    // Physical slots, and the free list through the deleted records in row order.
    const std::vector<size_t> order = PhysicalOrderOf(rows.size(), options);
    table.physical_of_row_.assign(rows.size(), 0);
    for (size_t k = 0; k < order.size(); ++k)
        table.physical_of_row_[order[k]] = static_cast<uint32_t>(k + 1);
    uint32_t first_free = 0;
    uint32_t live_count = 0;
    size_t previous_deleted = rows.size();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].deleted) {
            ++live_count;
            continue;
        }
        *At(records[r], record::kStatus) = 1;
        if (previous_deleted == rows.size()) {
            first_free = table.physical_of_row_[r];
        } else {
            EncodeFixed32(At(records[previous_deleted], record::kNextFree),
                          table.physical_of_row_[r]);
        }
        previous_deleted = r;
    }

    // The data file.
    const size_t definitions_size = kFieldDefinitionSize * field_count;
    std::string& dat = table.dat_;
    dat.assign(kHeaderSize + definitions_size + record_size * rows.size(), '\0');
    PutPreamble(dat, spec.change_count);
    EncodeFixed32(At(dat, header::kFirstFreeRecord), first_free);
    EncodeFixed32(At(dat, header::kNextPhysicalRecord), static_cast<uint32_t>(rows.size() + 1));
    EncodeFixed32(At(dat, header::kLastRecordId), last_record_id);
    EncodeFixed32(At(dat, header::kLastAutoIncValue), last_auto_inc);
    EncodeFixed32(At(dat, header::kRecordCount), live_count);
    EncodeFixed16(At(dat, header::kRecordSize), table.record_size_);
    EncodeFixed16(At(dat, header::kFieldCount), static_cast<uint16_t>(field_count));
    EncodeFixed16(At(dat, header::kBlobFieldCount), table.blob_field_count_);
    EncodeFixed32(At(dat, header::kBlobBlockSize), spec.blob_block_size);
    EncodeFixed32(At(dat, header::kBlobSequence), blob_sequence);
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
    for (size_t f = 0; f < field_count; ++f)
        PutFieldDefinition(At(dat, table.FieldDefinitionOffset(static_cast<uint16_t>(f + 1))),
                           static_cast<uint16_t>(f + 1), spec.fields[f], table.field_offsets_[f]);
    for (size_t r = 0; r < rows.size(); ++r)
        std::memcpy(At(dat, table.RecordOffset(table.physical_of_row_[r])), records[r].data(),
                    record_size);

    table.idx_ = BuildIndexFile(spec, table.field_names_, table.index_page_count_);

    if (table.blob_field_count_ > 0) {
        std::string& blb = table.blb_;
        blb.assign(kHeaderSize, '\0');
        PutPreamble(blb, spec.change_count);
        EncodeFixed32(At(blb, blobfile::kNextBlock), table.blob_block_count_ + 1);
        blb += blob_blocks;
    }

    if (!spec.password.empty()) {
        for (TableFile file : {TableFile::Data, TableFile::Index, TableFile::Blob})
            table.EncryptUnits(file);
    }
    return table;
}

std::filesystem::path WriteTable(const std::filesystem::path& folder, std::string_view base_name,
                                 const TableSpec& spec, const std::vector<Row>& rows,
                                 const WriteOptions& options, ExtensionCase extension_case) {
    return BuildTable(spec, rows, options).WriteTo(folder, base_name, extension_case);
}

}  // namespace qb6::tablewriter
