// The written table: where things lie in its files, patching through the encryption, and
// writing the files into a folder.

#include <fstream>
#include <stdexcept>

#include "base/little_endian.h"
#include "tablewriter/field_lookup.h"
#include "tablewriter/table_crypto.h"
#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

// The const overload chooses the string. std::as_const is what selects that overload; without it
// this method would call itself endlessly. Casting const away is sound because this overload runs
// only on a non-const table.
std::string& WrittenTable::Bytes(TableFile file) {
    return const_cast<std::string&>(std::as_const(*this).Bytes(file));
}

const std::string& WrittenTable::Bytes(TableFile file) const {
    switch (file) {
        case TableFile::Data:
            return dat_;
        case TableFile::Index:
            return idx_;
        case TableFile::Blob:
            return blb_;
    }
    // Reached only when a value outside the enumerators was cast to TableFile.
    throw std::invalid_argument("unknown table file");
}

// Maps an offset to the stretch of bytes that is encrypted as one piece. EncryptUnits, Plain and
// Patch all take their boundaries from here, so they must keep agreeing with it. The layout comes
// from members, not from the file's bytes, so patching a header doesn't move any unit.
WrittenTable::Unit WrittenTable::UnitAt(TableFile file, size_t offset) const {
    // Starts with the header as the unit, which stands for offsets below kHeaderSize. The data
    // file's header stays readable even with a password; the other two headers are encrypted.
    Unit unit{0, kHeaderSize, file != TableFile::Data};
    if (offset >= kHeaderSize) {
        switch (file) {
            case TableFile::Data: {
                const size_t definitions = kFieldDefinitionSize * FieldCount();
                if (offset < kHeaderSize + definitions) {
                    unit = {kHeaderSize, definitions, true};
                } else {
                    // Rounds down to the start of the record. With 100-byte records, DataStart() +
                    // 250 gives k = 2, so the unit covers DataStart() + 200 up to, not including,
                    // DataStart() + 300.
                    const size_t k = (offset - DataStart()) / record_size_;
                    unit = {DataStart() + k * record_size_, record_size_, true};
                }
                break;
            }
            case TableFile::Index:
                if (offset < kIndexPagesStart) {
                    unit = {kHeaderSize, kIndexDefinitionAreaSize, true};
                } else {
                    const size_t n = (offset - kIndexPagesStart) / index_page_size_;
                    unit = {kIndexPagesStart + n * index_page_size_, index_page_size_, true};
                }
                break;
            case TableFile::Blob: {
                const size_t n = (offset - kHeaderSize) / blob_block_size_;
                unit = {kHeaderSize + n * blob_block_size_, blob_block_size_, true};
                break;
            }
        }
    }
    const size_t size = Bytes(file).size();
    // A unit cut short by the end of the file counts as unencrypted, and its length is clipped so
    // that callers stay inside the string.
    if (unit.start + unit.length > size) unit = {unit.start, size - unit.start, false};
    if (password_.empty()) unit.encrypted = false;
    return unit;
}

// Encrypts in place, unit by unit, so that Patch can later open one unit without touching its
// neighbours. It expects plain bytes: a second run would encrypt them again.
void WrittenTable::EncryptUnits(TableFile file) {
    const TableCipher cipher(password_);
    std::string& bytes = Bytes(file);
    for (size_t pos = 0; pos < bytes.size();) {
        const Unit unit = UnitAt(file, pos);
        if (unit.encrypted)
            cipher.Encrypt({reinterpret_cast<uint8_t*>(bytes.data()) + unit.start, unit.length});
        pos = unit.start + unit.length;
    }
}

// Works on a copy, so the stored bytes stay encrypted.
std::string WrittenTable::Plain(TableFile file) const {
    std::string plain = Bytes(file);
    if (password_.empty()) return plain;
    const TableCipher cipher(password_);
    for (size_t pos = 0; pos < plain.size();) {
        const Unit unit = UnitAt(file, pos);
        if (unit.encrypted)
            cipher.Decrypt({reinterpret_cast<uint8_t*>(plain.data()) + unit.start, unit.length});
        pos = unit.start + unit.length;
    }
    return plain;
}

// Overwrites bytes without changing the file's length. Each touched unit is decrypted whole,
// changed and encrypted again, so callers pass plain values and plain offsets.
void WrittenTable::Patch(TableFile file, size_t offset, std::span<const uint8_t> patch) {
    std::string& bytes = Bytes(file);
    // Subtracting after the first test avoids the wraparound that offset + patch.size() could
    // suffer.
    if (offset > bytes.size() || patch.size() > bytes.size() - offset)
        throw std::out_of_range("patch beyond the end of the file");
    const size_t end = offset + patch.size();
    // Without a password UnitAt marks no unit as encrypted, so the cipher built from "-" is never
    // applied.
    const TableCipher cipher(password_.empty() ? std::string_view("-") : password_);
    for (size_t pos = offset; pos < end;) {
        const Unit unit = UnitAt(file, pos);
        const std::span<uint8_t> buffer(reinterpret_cast<uint8_t*>(bytes.data()) + unit.start,
                                        unit.length);
        if (unit.encrypted) cipher.Decrypt(buffer);
        // A patch may cross units. With 100-byte records, 4 bytes at position 98 of a record put 2
        // in that record and, on the next pass, 2 at the start of the following one.
        const size_t stop = std::min(end, unit.start + unit.length);
        std::copy(patch.begin() + static_cast<std::ptrdiff_t>(pos - offset),
                  patch.begin() + static_cast<std::ptrdiff_t>(stop - offset),
                  buffer.begin() + static_cast<std::ptrdiff_t>(pos - unit.start));
        if (unit.encrypted) cipher.Encrypt(buffer);
        pos = stop;
    }
}

void WrittenTable::PatchU8(TableFile file, size_t offset, uint8_t v) {
    Patch(file, offset, {&v, 1});
}

void WrittenTable::PatchU16(TableFile file, size_t offset, uint16_t v) {
    uint8_t bytes[2];
    EncodeFixed16(bytes, v);
    Patch(file, offset, bytes);
}

void WrittenTable::PatchU32(TableFile file, size_t offset, uint32_t v) {
    uint8_t bytes[4];
    EncodeFixed32(bytes, v);
    Patch(file, offset, bytes);
}

// Only shortens; a larger length changes nothing. If the cut falls inside an encrypted unit, the
// rest stays as ciphertext, and Plain then returns it undecrypted.
void WrittenTable::Truncate(TableFile file, size_t length) {
    std::string& bytes = Bytes(file);
    if (length < bytes.size()) bytes.resize(length);
}

size_t WrittenTable::FieldDefinitionOffset(uint16_t field_no) const {
    if (field_no == 0) throw std::out_of_range("field numbers start at 1");
    return kHeaderSize + (field_no - 1u) * kFieldDefinitionSize;
}

// The result is relative to the start of a record; ValueOffset adds the record's position.
uint16_t WrittenTable::FieldOffset(std::string_view field) const {
    const auto index = FindName(field_names_, field);
    if (!index) throw std::invalid_argument("unknown field '" + std::string(field) + "'");
    return field_offsets_[*index];
}

size_t WrittenTable::DataStart() const {
    return kHeaderSize + kFieldDefinitionSize * FieldCount();
}

size_t WrittenTable::RecordOffset(uint32_t physical) const {
    if (physical == 0) throw std::out_of_range("physical record numbers start at 1");
    // Widening record_size_ to size_t keeps the product from being computed in 32 bits where
    // size_t is larger.
    return DataStart() + (physical - 1u) * size_t{record_size_};
}

// Rows count from 0, physical records from 1. A row that doesn't exist makes at() throw
// std::out_of_range.
uint32_t WrittenTable::PhysicalRecordOfRow(size_t row) const {
    return physical_of_row_.at(row);
}

uint32_t WrittenTable::RecordIdOfRow(size_t row) const {
    return record_id_of_row_.at(row);
}

size_t WrittenTable::ValueOffset(size_t row, std::string_view field) const {
    return RecordOffset(PhysicalRecordOfRow(row)) + FieldOffset(field);
}

size_t WrittenTable::BlobBlockOffset(uint32_t block) const {
    if (block == 0) throw std::out_of_range("block numbers start at 1");
    return kHeaderSize + (block - 1u) * size_t{blob_block_size_};
}

const std::vector<uint32_t>& WrittenTable::BlobChain(size_t row, std::string_view field) const {
    // Static, so that the reference returned for a value with no chain stays valid after the call.
    static const std::vector<uint32_t> kNone;
    const auto index = FindName(field_names_, field);
    if (!index) throw std::invalid_argument("unknown field '" + std::string(field) + "'");
    const auto found = blob_chains_.find({row, *index});
    return found == blob_chains_.end() ? kNone : found->second;
}

// Slots count from 0, unlike blocks and pages, which count from 1.
size_t WrittenTable::IndexSlotOffset(size_t slot) {
    if (slot >= kIndexSlotCount) throw std::out_of_range("index slots are 0 to 31");
    return kHeaderSize + slot * kIndexSlotSize;
}

size_t WrittenTable::IndexPageOffset(uint32_t page) const {
    if (page == 0) throw std::out_of_range("page numbers start at 1");
    return kIndexPagesStart + (page - 1u) * size_t{index_page_size_};
}

// Writes the bytes as stored, encrypted units included, and returns the path of the data file.
// Files of the same name are replaced. A failure throws, leaving files already written in place.
std::filesystem::path WrittenTable::WriteTo(const std::filesystem::path& folder,
                                            std::string_view base_name,
                                            ExtensionCase extension_case) const {
    std::filesystem::create_directories(folder);
    const bool upper = extension_case == ExtensionCase::Upper;
    const auto write = [&](TableFile file, const char* lower_ext, const char* upper_ext) {
        const std::filesystem::path path =
            folder / (std::string(base_name) + (upper ? upper_ext : lower_ext));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string& bytes = Bytes(file);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the test brings out errors in buffered data, which the destructor would
        // swallow. A failed open is caught here too.
        if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
        return path;
    };
    const std::filesystem::path dat = write(TableFile::Data, ".dat", ".DAT");
    write(TableFile::Index, ".idx", ".IDX");
    if (HasBlobFile()) write(TableFile::Blob, ".blb", ".BLB");
    return dat;
}

}  // namespace qb6::tablewriter
