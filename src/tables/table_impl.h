#pragma once
// The state behind a Table: its files, definitions, the live records in key order and the
// cursor. Internal to the table reader.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tables/blob_file.h"
#include "tables/index_file.h"
#include "tables/key_compare.h"
#include "tables/table.h"

namespace qb6::tables {

class PasswordEntry;

// The names of a table's three files, from the name the caller gives.
struct TableFileNames {
    std::string table;  // N, the name in messages
    std::string data, index, blob;
};
TableFileNames FileNamesOf(const std::string& table_name);

class TableImpl {
  public:
    TableImpl(const TableStorage& storage, const std::string& table_name, Session& session,
              const OpenOptions& options);

    // The decrypted record the cursor stands on, null in an empty table.
    const uint8_t* CurrentRecord() const;
    std::string BlobValue(const FieldDef& def) const;
    const FieldDef* FindOffered(std::string_view name) const;
    std::string Prefixed(const std::string& message) const;

    // Position in order_ of the record a search finds, or nullopt.
    std::optional<size_t> Find(const std::vector<const FieldDef*>& fields,
                               const std::vector<uint8_t>& probe, LocateOptions options) const;

    std::string name_;
    OpenOptions options_;
    std::unique_ptr<RandomAccessFile> data_;
    std::shared_ptr<const PasswordEntry> password_;
    TableHeader header_;
    std::vector<FieldDef> defs_;
    std::vector<const FieldDef*> fields_;
    std::vector<IndexDef> index_defs_;
    std::unique_ptr<BlobFile> blob_;
    uint64_t data_start_ = 0;

    // All physical records, decrypted; the live ones' numbers (0-based) in key order.
    std::vector<uint8_t> records_;
    std::vector<uint32_t> order_;

    size_t pos_ = 0;
    bool bof_ = true;
    bool eof_ = true;

  private:
    std::optional<IndexFile> ReadIndexFile(const TableStorage& storage,
                                           const std::string& file_name);
    void BuildOrder();
    KeyOrder OrderOf(const IndexDef& index) const;
    const uint8_t* Record(uint32_t physical) const {
        return records_.data() + size_t(physical) * header_.record_size;
    }
};

// Encodes a searched value as the field would store it, into `record` at the field's offset.
// False when no stored value can equal it (a number outside the field's range).
bool EncodeLocateValue(const FieldDef& def, const LocateValue& value, uint8_t* record);

}  // namespace qb6::tables
