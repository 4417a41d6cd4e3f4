#pragma once
// The BLOB file: a 512-byte header, then blocks of BlobBlockSize bytes. A value is a chain of
// blocks (previous, next, used, sequence, stored length, payload), zlib-compressed when its
// field has a compression level.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tables/table_files.h"

namespace qb6::tables {

class PasswordEntry;

// The BLOB file header after the common preamble.
namespace blob_header {
inline constexpr size_t kFirstFreeBlock = 25;
inline constexpr size_t kNextBlock = 29;
}  // namespace blob_header

// A block: its header, then the payload.
namespace blob_block {
inline constexpr size_t kPrevious = 0;
inline constexpr size_t kNext = 4;
inline constexpr size_t kUsed = 8;           // 16-bit
inline constexpr size_t kSequence = 10;      // the chain's first block only
inline constexpr size_t kStoredLength = 14;  // the chain's first block only
inline constexpr size_t kPayload = 18;
}  // namespace blob_block
inline constexpr uint32_t kBlobBlockHeaderSize = blob_block::kPayload;

// A record's BLOB reference: the first block of the chain and the sequence number that block
// must carry; 8 bytes behind the field's null flag.
struct BlobReference {
    int32_t first_block = 0;
    int32_t sequence = 0;
};
namespace blob_reference {
inline constexpr size_t kFirstBlock = 0;
inline constexpr size_t kSequence = 4;
}  // namespace blob_reference
BlobReference DecodeBlobReference(const uint8_t* value);

class BlobFile {
  public:
    // Reads and checks the header (preamble, decrypted first in an encrypted table).
    BlobFile(std::unique_ptr<RandomAccessFile> file, const PasswordEntry* password,
             uint32_t block_size, std::string table);

    // The free-block head must be 0 or a block of the file; 8961 otherwise.
    void Verify() const;

    // Reads the value's bytes whole, inflating a compressed field's stream. On a sequence
    // mismatch `reread` is asked once for the reference read afresh from the data file (it
    // throws 8708 when the record is gone). A value past `max_size` bytes fails with 11016.
    std::string ReadValue(BlobReference reference, uint8_t compression, size_t max_size,
                          const std::function<BlobReference()>& reread) const;

  private:
    std::string ReadStored(BlobReference reference, size_t max_size,
                           const std::function<BlobReference()>& reread) const;
    // Block n (1-based), decrypted, in `block`; reads ahead into `window_` when the next blocks
    // follow on disk.
    void ReadBlock(int64_t n, std::vector<uint8_t>& block) const;

    std::unique_ptr<RandomAccessFile> file_;
    const PasswordEntry* password_;
    uint32_t block_size_;
    std::string table_;
    int64_t first_free_ = 0;
    int64_t highest_block_ = 0;
    mutable std::vector<uint8_t> window_;  // raw (still encrypted) consecutive blocks
    mutable int64_t window_first_ = 0;
    mutable int64_t window_count_ = 0;
};

// Inflates a zlib stream whole. A stream that inflates past `max_size` bytes fails with 15002,
// its reason naming the limit, before more than a fixed chunk is held besides the input; the result
// is allocated once, at its exact size.
std::string InflateValue(const std::string& stored, size_t max_size);

}  // namespace qb6::tables
