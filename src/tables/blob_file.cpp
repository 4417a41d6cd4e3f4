#include "tables/blob_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/little_endian.h"
#include "tables/cipher.h"
#include "tables/data_file.h"
#include "tables/engine_error.h"

namespace qb6::tables {

namespace {

// How many bytes of consecutive blocks one read fetches at most.
constexpr uint64_t kReadAheadBytes = 64 * 1024;
constexpr size_t kInflateChunk = 64 * 1024;

}  // namespace

BlobFile::BlobFile(std::unique_ptr<RandomAccessFile> file, const PasswordEntry* password,
                   uint32_t block_size, std::string table)
    : file_(std::move(file)),
      password_(password),
      block_size_(block_size),
      table_(std::move(table)) {
    uint8_t header[kFileHeaderSize];
    if (file_->ReadAt(0, header, sizeof header) != sizeof header)
        throw MakeEngineError(kReadError, table_);
    if (password_) password_->DecryptBuffer(header, sizeof header);
    CheckPreamble(header, table_);
    first_free_ = static_cast<int32_t>(DecodeFixed32(header + blob_header::kFirstFreeBlock));
    highest_block_ =
        int64_t{static_cast<int32_t>(DecodeFixed32(header + blob_header::kNextBlock))} - 1;
}

BlobReference DecodeBlobReference(const uint8_t* value) {
    return {static_cast<int32_t>(DecodeFixed32(value + blob_reference::kFirstBlock)),
            static_cast<int32_t>(DecodeFixed32(value + blob_reference::kSequence))};
}

void BlobFile::Verify() const {
    if (first_free_ != 0 && (first_free_ < 1 || first_free_ > highest_block_))
        throw CorruptHeaderError(table_, "BLOB: erster freier Block " +
                                             std::to_string(first_free_) + ", höchstens " +
                                             std::to_string(highest_block_));
}

namespace {

int32_t BlockSequence(const std::vector<uint8_t>& block) {
    return static_cast<int32_t>(DecodeFixed32(block.data() + blob_block::kSequence));
}

}  // namespace

void BlobFile::ReadBlock(int64_t n, std::vector<uint8_t>& block) const {
    if (n < window_first_ || n >= window_first_ + window_count_) {
        // Chains are mostly written in ascending runs: fetch this block and some that follow.
        const uint64_t offset = kFileHeaderSize + uint64_t(n - 1) * block_size_;
        const uint64_t size = file_->Size();
        if (offset >= size || size - offset < block_size_)
            throw MakeEngineError(kReadError, table_);
        const int64_t available = static_cast<int64_t>((size - offset) / block_size_);
        const int64_t wanted = std::max<int64_t>(1, kReadAheadBytes / block_size_);
        const int64_t count = std::min({wanted, available, highest_block_ - n + 1});
        window_.resize(size_t(count) * block_size_);
        if (file_->ReadAt(offset, window_.data(), window_.size()) != window_.size()) {
            window_count_ = 0;
            throw MakeEngineError(kReadError, table_);
        }
        window_first_ = n;
        window_count_ = count;
    }
    const uint8_t* raw = window_.data() + size_t(n - window_first_) * block_size_;
    block.assign(raw, raw + block_size_);
    if (password_) password_->DecryptBuffer(block.data(), block.size());
}

std::string BlobFile::ReadStored(BlobReference reference, size_t max_size,
                                 const std::function<BlobReference()>& reread) const {
    if (reference.first_block < 0) throw MakeEngineError(kInvalidBlobOffset, table_);
    if (reference.first_block > highest_block_) throw MakeEngineError(kBlobBuffersCorrupt, table_);
    if (block_size_ <= kBlobBlockHeaderSize) throw MakeEngineError(kBlobBuffersCorrupt, table_);

    std::vector<uint8_t> block;
    ReadBlock(reference.first_block, block);
    if (BlockSequence(block) != reference.sequence) {
        // Another writer may have stored the value since the record was read: read the record
        // again and retry once.
        const BlobReference fresh = reread();
        if (fresh.first_block == 0) return {};
        if (fresh.first_block < 0) throw MakeEngineError(kInvalidBlobOffset, table_);
        if (fresh.first_block > highest_block_) throw MakeEngineError(kBlobBuffersCorrupt, table_);
        ReadBlock(fresh.first_block, block);
        if (BlockSequence(block) != fresh.sequence)
            throw MakeEngineError(kBlobBuffersCorrupt, table_);
    }

    const int64_t length =
        static_cast<int32_t>(DecodeFixed32(block.data() + blob_block::kStoredLength));
    if (length <= 0) {
        if (length < 0) throw MakeEngineError(kBlobEndReached, table_);
        return {};
    }
    const uint64_t payload_size = block_size_ - kBlobBlockHeaderSize;
    // A value never holds more bytes than the file's blocks can carry; a longer stored length
    // is a broken chain, which the walk below reports.
    const uint64_t blocks_in_file = (file_->Size() - kFileHeaderSize) / block_size_;
    const uint64_t capacity =
        std::min<uint64_t>(uint64_t(highest_block_), blocks_in_file) * payload_size;
    if (uint64_t(length) > max_size && uint64_t(length) <= capacity)
        throw MakeEngineError(kOutOfMemory, table_);
    std::string stored;
    stored.reserve(size_t(std::min<uint64_t>(uint64_t(length), capacity)));

    // A sound chain visits each block of the file at most once: more steps mean a loop.
    int64_t steps = 1;
    for (;;) {
        const uint64_t want = std::min<uint64_t>(payload_size, uint64_t(length) - stored.size());
        const uint64_t used = DecodeFixed16(block.data() + blob_block::kUsed);
        if (used < want) {
            stored.append(reinterpret_cast<const char*>(block.data()) + blob_block::kPayload,
                          size_t(std::min(used, payload_size)));
            break;
        }
        stored.append(reinterpret_cast<const char*>(block.data()) + blob_block::kPayload,
                      size_t(want));
        if (stored.size() == uint64_t(length)) break;
        const int64_t next = static_cast<int32_t>(DecodeFixed32(block.data() + blob_block::kNext));
        if (next == 0) break;
        if (next < 1 || next > highest_block_ || uint64_t(++steps) > blocks_in_file)
            throw MakeEngineError(kBlobBuffersCorrupt, table_);
        ReadBlock(next, block);
    }
    if (stored.size() != uint64_t(length)) throw MakeEngineError(kBlobEndReached, table_);
    return stored;
}

std::string BlobFile::ReadValue(BlobReference reference, uint8_t compression, size_t max_size,
                                const std::function<BlobReference()>& reread) const {
    if (reference.first_block == 0) return {};
    std::string stored = ReadStored(reference, max_size, reread);
    if (compression == 0 || stored.empty()) return stored;
    return InflateValue(stored, max_size);
}

namespace {

// A value that inflates past the limit is refused as a stream that cannot be inflated (the
// engine's 11016 would blame the machine's memory), with the limit as the reason.
EngineError InflatesPastLimit(size_t max_size) {
    const std::string limit = max_size % (size_t{1} << 20) == 0
                                  ? std::to_string(max_size >> 20) + " MiB"
                                  : std::to_string(max_size) + " Bytes";
    return EngineError(
        kUncompressError, MakeEngineError(kUncompressError, {}).Message(),
        "Der Wert ist entpackt größer als " + limit + ", die Grenze für einen Wert.");
}

}  // namespace

std::string InflateValue(const std::string& stored, size_t max_size) {
    // One pass through a fixed chunk; the pieces are kept until the stream ends, so that a
    // stream inflating past the limit is refused holding no more than the limit, and the value
    // is then allocated once at its exact size.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw MakeEngineError(kUncompressError, {});
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
    stream.avail_in = static_cast<uInt>(stored.size());
    const auto chunk = std::make_unique_for_overwrite<char[]>(kInflateChunk);
    std::vector<std::string> pieces;
    size_t size = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.get());
        stream.avail_out = static_cast<uInt>(kInflateChunk);
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t piece = kInflateChunk - stream.avail_out;
        if (piece > max_size - size) throw InflatesPastLimit(max_size);
        pieces.emplace_back(chunk.get(), piece);
        size += piece;
    }
    if (status != Z_STREAM_END) throw MakeEngineError(kUncompressError, {});
    if (pieces.size() == 1) return std::move(pieces.front());
    std::string value;
    value.reserve(size);
    for (const std::string& piece : pieces)
        value += piece;
    return value;
}

}  // namespace qb6::tables
