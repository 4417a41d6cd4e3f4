#pragma once
// An open table and its cursor: the live records in the order of the primary index, the flags
// BOF and EOF, record numbers, field access by name and Locate. Read-only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tables/engine_error.h"
#include "tables/session.h"
#include "tables/table_files.h"
#include "tables/table_types.h"

namespace qb6::tables {

// The largest BLOB value read by default. Stored report documents take about 100 KB; this leaves
// a wide margin and bounds what a hostile table can make the reader hold.
inline constexpr size_t kDefaultMaxBlobSize = size_t{32} << 20;

struct OpenOptions {
    // The component's name, put with ": " before the dataset layer's messages (may be empty).
    std::string component_name;
    // A BLOB value that would grow past this many bytes fails instead of exhausting memory.
    size_t max_blob_size = kDefaultMaxBlobSize;
};

// A value searched by Locate: null, or a value converted to the field's type as assigning
// it to the field would.
using LocateValue = std::variant<std::monostate, bool, int64_t, double, std::string>;

struct LocateOptions {
    bool case_insensitive = false;
    bool partial_key = false;
};

class TableImpl;

// A field of the cursor's current record. Valid while its table is open; it always reads the
// record the cursor stands on when it is asked.
class Field {
  public:
    const FieldDef& Def() const { return *def_; }
    const std::string& Name() const { return def_->name; }
    FieldType DataType() const { return def_->Type(); }

    bool IsNull() const;
    // Text as the table holds it: Windows-1252 bytes; a BLOB field's whole value.
    std::string AsString() const;
    int32_t AsInteger() const;
    double AsDateTime() const;  // date-time number

  private:
    friend class Table;
    Field(const TableImpl* table, const FieldDef* def) : table_(table), def_(def) {}
    const TableImpl* table_;
    const FieldDef* def_;
};

class Table {
  public:
    // Opens the table `table_name` (".dat" optional, any folder part dropped) of `folder`. All or
    // nothing: throws EngineError and leaves nothing open. The cursor stands on the first record
    // with BOF set.
    static Table Open(const std::string& folder, const std::string& table_name, Session& session,
                      const OpenOptions& options = {});
    static Table Open(const TableStorage& storage, const std::string& table_name, Session& session,
                      const OpenOptions& options = {});

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();

    const std::string& Name() const;  // the name N of the table's files
    const TableHeader& Header() const;
    const std::vector<FieldDef>& FieldDefs() const;
    // By number (1 … FieldCount) or name (without regard to case); else EngineError 9985.
    const FieldDef& FieldDefByNumber(int field_no) const;
    const FieldDef& FieldDefByName(std::string_view name) const;
    // The fields offered to the dataset layer: not hidden, in FieldNo order.
    const std::vector<const FieldDef*>& Fields() const;
    // Empty when the index file is missing or unreadable; the records are then visited in
    // physical order.
    const std::vector<IndexDef>& IndexDefs() const;

    void First();
    void Next();
    void Prior();
    bool Bof() const;
    bool Eof() const;
    int RecNo() const;  // 1 … number of live records, 0 in an empty table
    int RecordCount() const;

    // Throws DatasetError "Das Feld '%s' wurde nicht gefunden" for a name the table lacks.
    Field FieldByName(std::string_view name) const;

    // Field names separated by ";", one value per field.
    bool Locate(std::string_view field_names, const std::vector<LocateValue>& values,
                LocateOptions options = {});

  private:
    explicit Table(std::unique_ptr<TableImpl> impl);
    std::unique_ptr<TableImpl> impl_;
};

}  // namespace qb6::tables
