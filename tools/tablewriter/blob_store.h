#pragma once
// The BLOB file as values are added: each value becomes a chain of fresh blocks whose first
// block carries the next BLOB sequence number and the stored length.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

// The bytes a field stores for a value: a zlib stream at the field's compression level, or
// the value itself when the field is not compressed.
std::string StoredBlobBytes(const FieldSpec& field, const std::string& value);

class BlobStore {
  public:
    BlobStore(uint32_t block_size, uint32_t last_sequence);

    struct Chain {
        uint32_t sequence;
        std::vector<uint32_t> blocks;
    };
    // Stores non-empty bytes as a new chain.
    Chain Add(std::string_view stored);

    uint32_t LastSequence() const { return sequence_; }
    uint32_t BlockCount() const { return static_cast<uint32_t>(blocks_.size() / block_size_); }
    // The plain BLOB file: header and blocks.
    std::string File(int32_t change_count) const;

  private:
    size_t block_size_;
    uint32_t sequence_;
    std::string blocks_;
};

}  // namespace qb6::tablewriter
