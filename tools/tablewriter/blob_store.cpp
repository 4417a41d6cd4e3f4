// BLOB chains: blocks of BlobBlockSize bytes, an 18-byte block header each, every block but
// the last full.

#include "tablewriter/blob_store.h"

#include <algorithm>
#include <stdexcept>

#include <zlib.h>

#include "tablewriter/file_bytes.h"

namespace qb6::tablewriter {

// Turns field values into the chained blocks of a BLOB file. A value first passes StoredBlobBytes,
// which compresses it at the field's level, and Add then cuts the result into fresh blocks at the
// end of one growing byte string, which File puts behind a header. Block numbers start at 1 and
// follow from the position in that string, so blocks are not moved or reused. An empty value stays
// empty even in a compressed field, and Add rejects it.
std::string StoredBlobBytes(const FieldSpec& field, const std::string& value) {
    if (field.compression == 0 || value.empty()) return value;
    uLongf length = compressBound(static_cast<uLong>(value.size()));
    std::string stream(length, '\0');
    // compress2 makes a zlib stream with window bits 15, memory level 8, default strategy.
    const int level = std::min<int>(field.compression, 9);
    if (compress2(At(stream, 0), &length, reinterpret_cast<const Bytef*>(value.data()),
                  static_cast<uLong>(value.size()), level) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    // compress2 has replaced the worst-case bound in length with the real stream size; the rest is
    // cut off.
    stream.resize(length);
    return stream;
}

BlobStore::BlobStore(uint32_t block_size, uint32_t last_sequence)
    : block_size_(block_size), sequence_(last_sequence) {
    if (block_size <= kBlobBlockHeaderSize)
        throw std::invalid_argument("BLOB block size must exceed the block header");
    // The number of bytes used in a block is stored in 16 bits.
    if (block_size - kBlobBlockHeaderSize > 65535)
        throw std::invalid_argument("BLOB block payload above 65535 bytes");
}

BlobStore::Chain BlobStore::Add(std::string_view stored) {
    if (stored.empty() || stored.size() > kMaxCounter)
        throw std::invalid_argument("a BLOB chain holds 1 to 2147483647 bytes");
    const size_t payload = block_size_ - kBlobBlockHeaderSize;
    // Rounds up: with 512-byte blocks the payload is 494 bytes, so 494 bytes take one block and
    // 495 take two.
    const size_t count = (stored.size() + payload - 1) / payload;
    const uint32_t first = BlockCount() + 1;
    sequence_ = NextCounter(sequence_);
    Chain chain{sequence_, {}};
    blocks_.resize(blocks_.size() + count * block_size_, '\0');
    for (size_t b = 0; b < count; ++b) {
        const auto number = static_cast<uint32_t>(first + b);
        uint8_t* block = At(blocks_, (number - 1) * block_size_);
        const size_t used = std::min(payload, stored.size() - b * payload);
        // Neighbours are linked by block number; 0 marks either end of the chain, which is why
        // numbering starts at 1.
        EncodeFixed32(block + blobfile::kBlockPrevious, b == 0 ? 0 : number - 1);
        EncodeFixed32(block + blobfile::kBlockNext, b + 1 == count ? 0 : number + 1);
        EncodeFixed16(block + blobfile::kBlockUsed, static_cast<uint16_t>(used));
        // In later blocks these two fields keep the zeros from the resize above.
        if (b == 0) {
            EncodeFixed32(block + blobfile::kBlockSequence, sequence_);
            EncodeFixed32(block + blobfile::kBlockStoredLength,
                          static_cast<uint32_t>(stored.size()));
        }
        std::memcpy(block + blobfile::kBlockPayload, stored.data() + b * payload, used);
        chain.blocks.push_back(number);
    }
    return chain;
}

std::string BlobStore::File(int32_t change_count) const {
    std::string file(kHeaderSize, '\0');
    PutPreamble(file, change_count);
    EncodeFixed32(At(file, blobfile::kNextBlock), BlockCount() + 1);
    return file + blocks_;
}

}  // namespace qb6::tablewriter
