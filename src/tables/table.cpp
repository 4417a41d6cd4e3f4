/*
 * Opens a table from its data, index and BLOB files, checks them and moves a cursor over the
 * records. The TableImpl constructor works in a fixed order: the header gives the field count and
 * the encryption flag, the session supplies the password entry, and that entry decrypts field
 * definitions, index data and records. After verification BuildOrder loads the records and fills
 * order_ with the physical numbers of the live ones. First, Next and Prior only move pos_ within
 * order_ and set bof_ and eof_; CurrentRecord and BlobValue turn that position back into record
 * bytes.
 */
#include "tables/table.h"

#include <algorithm>
#include <cerrno>

#include "base/little_endian.h"
#include "tables/cipher.h"
#include "tables/data_file.h"
#include "tables/key_compare.h"
#include "tables/table_impl.h"

namespace qb6::tables {

namespace {

constexpr size_t kMaxTableNameLength = 60;

bool EndsWithDat(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == ".dat";
}

// The offset is compared first because the sizes are unsigned: with a size of 100 and an offset of
// 120 the subtraction would wrap to a huge number and pass. A short read throws the same error as
// a range beyond the end, so callers always get n bytes.
std::vector<uint8_t> ReadExactly(const RandomAccessFile& file, uint64_t offset, size_t n,
                                 const std::string& table) {
    // Check against the real length first, so that no file field sizes a buffer by itself.
    if (offset > file.Size() || file.Size() - offset < n) throw MakeEngineError(kReadError, table);
    std::vector<uint8_t> bytes(n);
    if (n != 0 && file.ReadAt(offset, bytes.data(), n) != n)
        throw MakeEngineError(kReadError, table);
    return bytes;
}

}  // namespace

TableFileNames FileNamesOf(const std::string& table_name) {
    // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, which keeps the
    // whole name.
    std::string name = table_name.substr(table_name.find_last_of("/\\") + 1);
    if (EndsWithDat(name)) name.resize(name.size() - 4);
    if (name.size() > kMaxTableNameLength) name.resize(kMaxTableNameLength);
    // The name can still end in ".dat" here: "a.dat.dat" gives the table name "a.dat" but the stem
    // "a", so the files are a.dat, a.idx and a.blb.
    const std::string stem = EndsWithDat(name) ? name.substr(0, name.size() - 4) : name;
    return {name, stem + ".dat", stem + ".idx", stem + ".blb"};
}

TableImpl::TableImpl(const TableStorage& storage, const std::string& table_name, Session& session,
                     const OpenOptions& options)
    : options_(options) {
    const TableFileNames names = FileNamesOf(table_name);
    name_ = names.table;

    int os_error = 0;
    data_ = storage.OpenFile(names.data, os_error);
    if (!data_) throw OsEngineError(os_error, name_);

    const std::vector<uint8_t> header = ReadExactly(*data_, 0, kFileHeaderSize, name_);
    CheckPreamble(header.data(), name_);
    header_ = ParseTableHeader(header.data());
    // The count sizes the next read and the parsing of the definitions, so it is bounded before
    // either uses it.
    if (header_.field_count > kMaxFieldCount)
        throw CorruptHeaderError(name_, "Feldanzahl " + std::to_string(header_.field_count) +
                                            ", höchstens " + std::to_string(kMaxFieldCount));

    // The check value comes from the header as stored, since no key is known yet. Each decryption
    // below depends on password_, so this step must precede the definitions, the index file and
    // the records. An unencrypted table leaves password_ null, which the later steps take as plain
    // data.
    if (header_.encrypted) {
        password_ = session.FindPassword(PasswordCheckOf(header.data()).data(), name_);
        if (!password_) throw MakeEngineError(kPasswordRequired, name_);
    }

    std::vector<uint8_t> definitions =
        ReadExactly(*data_, kFileHeaderSize, size_t{kFieldDefSize} * header_.field_count, name_);
    if (password_) password_->DecryptBuffer(definitions.data(), definitions.size());
    defs_ = ParseFieldDefs(definitions.data(), header_.field_count);

    const std::optional<IndexFile> index = ReadIndexFile(storage, names.index);

    if (header_.blob_field_count != 0) {
        auto blob = storage.OpenFile(names.blob, os_error);
        if (!blob) throw OsEngineError(os_error, name_);
        // The BLOB reader gets a bare pointer; the shared ownership in password_ keeps the entry
        // alive even if the session removes that password later.
        blob_ = std::make_unique<BlobFile>(std::move(blob), password_.get(),
                                           header_.blob_block_size, name_);
    }

    // Must run before BuildOrder, which sizes its buffer from the header's counts and indexes
    // defs_ with field numbers from the index file without checking them again.
    VerifyDataFile(header_, defs_, data_->Size(), name_);
    if (index) {
        VerifyIndexFile(*index, header_, defs_, name_);
        index_defs_ = index->IndexDefs();
    }
    if (blob_) blob_->Verify();

    // fields_ points into defs_, so defs_ must not grow or be replaced from here on.
    for (const FieldDef& def : defs_)
        if (!def.hidden && def.Type() != FieldType::kUnknown) fields_.push_back(&def);
    data_start_ = kFileHeaderSize + uint64_t{kFieldDefSize} * header_.field_count;
    BuildOrder();
}

std::optional<IndexFile> TableImpl::ReadIndexFile(const TableStorage& storage,
                                                  const std::string& file_name) {
    // A missing or unreadable index file leaves the table without index definitions; the
    // folder is never written to.
    int os_error = 0;
    const auto file = storage.OpenFile(file_name, os_error);
    if (!file) {
        // Only a file that does not exist, or one too short for header and definitions, counts as
        // having no index. Other open errors, a bad preamble or too many secondary indexes make
        // the whole opening fail.
        if (os_error == ENOENT) return std::nullopt;
        throw OsEngineError(os_error, name_);
    }
    IndexFile index;
    if (file->Size() < kFileHeaderSize + kIndexDefinitionAreaSize) return std::nullopt;
    index.header = ReadExactly(*file, 0, kFileHeaderSize, name_);
    // Unlike the data file's header, this one is encrypted too, so the preamble can be checked
    // only after decryption.
    if (password_) password_->DecryptBuffer(index.header.data(), index.header.size());
    CheckPreamble(index.header.data(), name_);
    if (index.SecondaryCount() > kMaxSecondaryIndexes)
        throw CorruptHeaderError(name_, std::to_string(index.SecondaryCount()) +
                                            " Zweitindizes, höchstens " +
                                            std::to_string(kMaxSecondaryIndexes));
    index.definitions = ReadExactly(*file, kFileHeaderSize, kIndexDefinitionAreaSize, name_);
    if (password_) password_->DecryptBuffer(index.definitions.data(), index.definitions.size());
    return index;
}

// Turns an index definition into the form CompareKeys takes. Field numbers start at 1, so field 3
// is defs_[2]; the two special key numbers stand for no field and keep a null def.
KeyOrder TableImpl::OrderOf(const IndexDef& index) const {
    KeyOrder order;
    order.case_insensitive = index.case_insensitive;
    order.locale_id = header_.locale_id;
    for (const IndexKeyField& key : index.fields) {
        KeyPart part{nullptr, key.field_no, key.descending};
        if (key.field_no != kKeyRecordId && key.field_no != kKeyRecordHash)
            part.def = &defs_[key.field_no - 1];  // verified: field numbers are positions
        order.parts.push_back(part);
    }
    return order;
}

// Reads all records in one block, then decrypts each as a unit of its own, which must happen
// before the deleted mark can be tested. Of three records with the middle one deleted, order_
// becomes {0, 2}; without an index it stays in that physical order.
void TableImpl::BuildOrder() {
    const uint32_t count = header_.PhysicalRecordCount();
    const size_t size = header_.record_size;
    // The verification tied the record count to the file's real length.
    records_ = ReadExactly(*data_, data_start_, size_t(count) * size, name_);
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t* record = records_.data() + size_t(k) * size;
        if (password_) password_->DecryptBuffer(record, size);
        if (!IsDeletedRecord(record)) order_.push_back(k);
    }
    if (index_defs_.empty()) return;
    const KeyOrder key = OrderOf(index_defs_.front());
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        const uint8_t* ra = Record(a);
        const uint8_t* rb = Record(b);
        const int c = CompareKeys(key, ra, rb);
        // Equal keys fall back to the record ID and then to the physical number. No two entries
        // ever tie, so the result is the same each time although std::sort is not stable.
        if (c != 0) return c < 0;
        const int32_t ia = RecordIdOf(ra);
        const int32_t ib = RecordIdOf(rb);
        return ia != ib ? ia < ib : a < b;
    });
}

// Needs no range check: pos_ starts at 0 and the cursor moves keep it below order_.size(), even at
// EOF.
const uint8_t* TableImpl::CurrentRecord() const {
    return order_.empty() ? nullptr : Record(order_[pos_]);
}

std::string TableImpl::BlobValue(const FieldDef& def) const {
    const uint8_t* record = CurrentRecord();
    if (!record) return {};
    const BlobReference reference = DecodeBlobReference(record + def.offset + 1);
    // Block 0 means that no value is stored, which gives an empty string just as an empty table
    // does.
    if (reference.first_block == 0) return {};
    // A table whose header counts no BLOB fields has no BLOB file to hold the chain.
    if (!blob_) throw MakeEngineError(kBlobBuffersCorrupt, name_);
    const uint32_t physical = order_[pos_];
    const auto reread = [&]() {
        // From the file, not from the records read at opening: another writer may have
        // stored the value since.
        std::vector<uint8_t> plain =
            ReadExactly(*data_, data_start_ + uint64_t(physical) * header_.record_size,
                        header_.record_size, name_);
        if (password_) password_->DecryptBuffer(plain.data(), plain.size());
        // The slot may meanwhile hold another record, so the reference counts only if the record
        // is still live and has the ID seen at opening.
        if (IsDeletedRecord(plain.data()) || RecordIdOf(plain.data()) != RecordIdOf(record))
            throw MakeEngineError(kRecordChanged, name_);
        return DecodeBlobReference(plain.data() + def.offset + 1);
    };
    return blob_->ReadValue(reference, def.compression, options_.max_blob_size, reread);
}

// Searches only the offered fields, so a hidden one is not found here, while FieldDefByName
// searches all definitions.
const FieldDef* TableImpl::FindOffered(std::string_view name) const {
    for (const FieldDef* def : fields_) {
        if (def->name.size() != name.size()) continue;
        bool equal = true;
        for (size_t i = 0; i < name.size() && equal; ++i)
            equal = AnsiUpper(static_cast<uint8_t>(def->name[i])) ==
                    AnsiUpper(static_cast<uint8_t>(name[i]));
        if (equal) return def;
    }
    return nullptr;
}

std::string TableImpl::Prefixed(const std::string& message) const {
    return options_.component_name.empty() ? message : options_.component_name + ": " + message;
}

// ---- Table ----

Table::Table(std::unique_ptr<TableImpl> impl) : impl_(std::move(impl)) {}
// These are defaulted here because unique_ptr needs the complete TableImpl to destroy it, and
// table.h only declares that class.
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

Table Table::Open(const std::string& folder, const std::string& table_name, Session& session,
                  const OpenOptions& options) {
    // A temporary is enough: the constructor uses the storage only while it runs, and the opened
    // files do not refer back to it.
    return Open(FolderStorage(folder), table_name, session, options);
}

Table Table::Open(const TableStorage& storage, const std::string& table_name, Session& session,
                  const OpenOptions& options) {
    Table table(std::make_unique<TableImpl>(storage, table_name, session, options));
    table.First();
    return table;
}

const std::string& Table::Name() const {
    return impl_->name_;
}
const TableHeader& Table::Header() const {
    return impl_->header_;
}
const std::vector<FieldDef>& Table::FieldDefs() const {
    return impl_->defs_;
}
const std::vector<const FieldDef*>& Table::Fields() const {
    return impl_->fields_;
}
const std::vector<IndexDef>& Table::IndexDefs() const {
    return impl_->index_defs_;
}

const FieldDef& Table::FieldDefByNumber(int field_no) const {
    if (field_no < 1 || size_t(field_no) > impl_->defs_.size())
        throw MakeEngineError(kInvalidFieldNumber, impl_->name_, std::to_string(field_no));
    return impl_->defs_[size_t(field_no) - 1];
}

const FieldDef& Table::FieldDefByName(std::string_view name) const {
    const std::string key = NameKey(std::string(name));
    for (const FieldDef& def : impl_->defs_)
        if (NameKey(def.name) == key) return def;
    throw MakeEngineError(kInvalidFieldNumber, impl_->name_, std::string(name));
}

// An empty table ends up with both flags set, and pos_ is then not used.
void Table::First() {
    TableImpl& t = *impl_;
    t.bof_ = true;
    t.eof_ = true;
    if (!t.order_.empty()) {
        t.pos_ = 0;
        t.eof_ = false;
    }
}

// Reaching the end sets eof_ but leaves pos_ on the last record. With two records, First gives
// position 0, Next gives 1, and another Next only sets eof_; Prior then clears it and goes to 0.
void Table::Next() {
    TableImpl& t = *impl_;
    if (t.eof_) return;
    t.bof_ = false;
    if (t.pos_ + 1 < t.order_.size())
        ++t.pos_;
    else
        t.eof_ = true;
}

void Table::Prior() {
    TableImpl& t = *impl_;
    if (t.bof_) return;
    t.eof_ = false;
    if (t.pos_ > 0)
        --t.pos_;
    else
        t.bof_ = true;
}

bool Table::Bof() const {
    // A moved-from table has no impl_ and reports both ends, so a loop over it stops at once.
    return !impl_ || impl_->bof_;
}
bool Table::Eof() const {
    return !impl_ || impl_->eof_;
}
int Table::RecNo() const {
    return impl_->order_.empty() ? 0 : int(impl_->pos_ + 1);
}
int Table::RecordCount() const {
    return static_cast<int>(impl_->header_.record_count);
}

Field Table::FieldByName(std::string_view name) const {
    const FieldDef* def = impl_->FindOffered(name);
    if (!def)
        throw DatasetError(
            impl_->Prefixed("Das Feld '" + std::string(name) + "' wurde nicht gefunden"));
    // The Field points to the heap-allocated TableImpl, so it stays valid when the Table is moved,
    // but not after it is destroyed.
    return Field(impl_.get(), def);
}

}  // namespace qb6::tables
