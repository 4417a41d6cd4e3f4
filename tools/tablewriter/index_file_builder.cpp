// The index file. The engine keeps its keys in B-tree pages; a reader builds the order from
// the records and the definitions, so each index gets one empty root page.

#include "tablewriter/index_file_builder.h"

#include <stdexcept>

#include "tablewriter/field_lookup.h"
#include "tablewriter/file_bytes.h"

namespace qb6::tablewriter {

namespace {

// Writes an index file that holds complete index definitions but no keys. BuildIndexFile resolves
// the key fields of the primary, secondary and full-text indexes through ResolveKey, writes each
// definition into its slot with PutIndexSlot and assigns it one zero-filled page. Pages are
// numbered from 1: first the primary index, then the secondary ones in their given order, last the
// full-text index. The page count goes back to the caller through a reference.
struct KeyInfo {
    std::vector<uint16_t> numbers;
    std::vector<uint8_t> descending;
    uint32_t key_length = 0;
};

// Looks up key fields by name and adds up their key length. The names must run parallel to
// spec.fields, since a position found in one is used in the other; an unknown name throws.
KeyInfo ResolveKey(const std::vector<KeyField>& keys, const TableSpec& spec,
                   const std::vector<std::string>& names) {
    if (keys.size() > 128) throw std::invalid_argument("more than 128 key fields");
    KeyInfo info;
    for (const KeyField& key : keys) {
        uint16_t number;
        uint32_t length;
        // The two record names are tested before the columns, so a column with such a name can't
        // be reached as a key.
        if (SameName(key.field, "RecordID")) {
            number = kKeyRecordId;
            length = 5;
        } else if (SameName(key.field, "RecordHash")) {
            number = kKeyRecordHash;
            length = 17;
        } else {
            const auto index = FindName(names, key.field);
            if (!index) throw std::invalid_argument("unknown key field '" + key.field + "'");
            // Field numbers in the file start at 1.
            number = static_cast<uint16_t>(*index + 1);
            const FieldSpec& field = spec.fields[*index];
            // Each key part is one byte longer than the field in the record; BCD is the exception
            // with 9 bytes in place of 35. For ixHalbjahr of the demo reports this adds up to 11 +
            // 5 + 5 = 21.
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
    // Directions and field numbers lie in two separate arrays, one byte and two bytes per key
    // field, both in key order.
    for (size_t i = 0; i < key.numbers.size(); ++i) {
        slot[indexfile::kSlotFieldDescending + i] = key.descending[i];
        EncodeFixed16(slot + indexfile::kSlotFieldNumbers + 2 * i, key.numbers[i]);
    }
    slot[indexfile::kSlotNoKeyStatistics] = no_key_statistics ? 1 : 0;
}

}  // namespace

std::string BuildIndexFile(const TableSpec& spec, const std::vector<std::string>& names,
                           uint32_t& page_count) {
    if (spec.secondary.size() > 30) throw std::invalid_argument("more than 30 secondary indexes");
    if (spec.index_page_size == 0) throw std::invalid_argument("index page size 0");
    const size_t secondary_count = spec.secondary.size();
    // One page for each secondary index plus one each for the primary and the full-text index; two
    // secondary indexes give 4 pages.
    page_count = static_cast<uint32_t>(secondary_count + 2);
    std::string file(kIndexPagesStart + size_t{page_count} * spec.index_page_size, '\0');

    PutPreamble(file, spec.change_count);
    EncodeFixed32(At(file, indexfile::kNextPage), page_count + 1);
    *At(file, indexfile::kSecondaryCount) = static_cast<uint8_t>(secondary_count);
    // As each index has a single page, both page tables name the same one.
    const auto set_pages = [&](size_t slot, uint32_t page) {
        EncodeFixed32(At(file, indexfile::kRootPages + 4 * slot), page);
        EncodeFixed32(At(file, indexfile::kSecondPages + 4 * slot), page);
    };

    std::vector<KeyField> primary_keys = spec.primary.fields;
    // Without a declared primary key the table is ordered by record ID.
    if (primary_keys.empty()) primary_keys.push_back({"RecordID", false});
    const KeyInfo primary = ResolveKey(primary_keys, spec, names);
    // The primary slot is always unnamed and unique, whatever the spec says about either.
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
        // Slot 0 and page 1 belong to the primary index, so secondary index j gets slot j + 1 and
        // page j + 2.
        set_pages(j + 1, static_cast<uint32_t>(j + 2));
    }

    std::vector<KeyField> text_keys;
    for (const std::string& field : spec.full_text_fields)
        text_keys.push_back({field, false});
    // Without full-text fields the key list is empty, but the slot and its page are still written.
    const KeyInfo text = ResolveKey(text_keys, spec, names);
    // The key length is fixed at 68 here; the sum from ResolveKey is not used.
    PutIndexSlot(At(file, WrittenTable::IndexSlotOffset(kFullTextSlot)), "Sys Text", text, 68,
                 false, false, false, 3, true);
    set_pages(kFullTextSlot, page_count);
    return file;
}

}  // namespace qb6::tablewriter
