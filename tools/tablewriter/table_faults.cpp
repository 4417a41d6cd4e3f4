// Deliberate damage to a written table, for tests of a reader's checks.

#include <stdexcept>

#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

namespace {

// Overwrites single fields of a finished table through its patch methods, which take plain values
// and restore the encryption of the touched unit. The BLOB setters for sequence and stored length
// find their block through the value's chain and throw if it has none.
uint32_t FirstBlock(const WrittenTable& table, size_t row, std::string_view field) {
    const std::vector<uint32_t>& chain = table.BlobChain(row, field);
    if (chain.empty()) throw std::invalid_argument("the value has no BLOB chain");
    return chain.front();
}

}  // namespace

void SetFormatVersion(WrittenTable& table, TableFile file, uint8_t version) {
    table.PatchU8(file, preamble::kFormatVersion, version);
}

void BreakSignature(WrittenTable& table, TableFile file) {
    const std::string plain = table.Plain(file);
    // Flipping one bit of the digest's last byte guarantees a difference, whatever its value; a
    // second call restores it.
    table.PatchU8(file, preamble::kSignatureDigest + 15,
                  static_cast<uint8_t>(plain.at(preamble::kSignatureDigest + 15) ^ 0x01));
}

void BreakPasswordCheck(WrittenTable& table) {
    const std::string& bytes = table.Bytes(TableFile::Data);
    table.PatchU8(TableFile::Data, header::kPasswordCheck,
                  static_cast<uint8_t>(bytes.at(header::kPasswordCheck) ^ 0x80));
}

void SetBlobBlockSequence(WrittenTable& table, size_t row, std::string_view field, int32_t seq) {
    const uint32_t block = FirstBlock(table, row, field);
    // The cast keeps the bit pattern, so negative numbers reach the file as well.
    table.PatchU32(TableFile::Blob, table.BlobBlockOffset(block) + blobfile::kBlockSequence,
                   static_cast<uint32_t>(seq));
}

void SetBlobStoredLength(WrittenTable& table, size_t row, std::string_view field, int32_t length) {
    const uint32_t block = FirstBlock(table, row, field);
    table.PatchU32(TableFile::Blob, table.BlobBlockOffset(block) + blobfile::kBlockStoredLength,
                   static_cast<uint32_t>(length));
}

// Takes the block number directly, so blocks in the middle of a chain can be reached too.
void SetBlobNextBlock(WrittenTable& table, uint32_t block, int32_t next) {
    table.PatchU32(TableFile::Blob, table.BlobBlockOffset(block) + blobfile::kBlockNext,
                   static_cast<uint32_t>(next));
}

void SetBlobReference(WrittenTable& table, size_t row, std::string_view field,
                      int32_t first_block) {
    // The 1 skips the null flag, which stays as it was, like the sequence number behind the block
    // number.
    table.PatchU32(TableFile::Data, table.ValueOffset(row, field) + 1,
                   static_cast<uint32_t>(first_block));
}

}  // namespace qb6::tablewriter
