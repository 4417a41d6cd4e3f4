#pragma once
// A bounded little-endian cursor over the bytes of one metafile record. A read past the end
// yields zero and marks the reader failed, so a record's parameters are read first and checked
// once: a failed reader means the record lies about its size.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/little_endian.h"

namespace qb6::metafile {

class ByteReader {
  public:
    ByteReader() = default;
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    size_t Remaining() const { return size_ - pos_; }
    size_t Position() const { return pos_; }
    const uint8_t* Here() const { return data_ + pos_; }

    // True when `count` items of `item_size` bytes each are left.
    bool Has(uint64_t count, uint64_t item_size) const {
        return item_size == 0 || count <= Remaining() / item_size;
    }

    void Skip(size_t n) {
        if (!Take(n)) return;
        pos_ += n;
    }
    // The next `n` bytes as a reader of their own; the cursor moves past them.
    ByteReader Sub(size_t n) {
        if (!Take(n)) return ByteReader(data_, 0);
        ByteReader sub(data_ + pos_, n);
        pos_ += n;
        return sub;
    }
    // A reader of the bytes from `offset` (from the start of this reader) to its end.
    ByteReader At(size_t offset, size_t n) const {
        if (offset > size_ || n > size_ - offset) {
            ByteReader bad(data_, 0);
            bad.ok_ = false;
            return bad;
        }
        return ByteReader(data_ + offset, n);
    }

    uint8_t U8() { return Take(1) ? data_[pos_++] : 0; }
    uint16_t U16() {
        if (!Take(2)) return 0;
        const uint16_t v = DecodeFixed16(data_ + pos_);
        pos_ += 2;
        return v;
    }
    int16_t S16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        if (!Take(4)) return 0;
        const uint32_t v = DecodeFixed32(data_ + pos_);
        pos_ += 4;
        return v;
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

  private:
    bool Take(size_t n) {
        if (n > size_ - pos_) {
            ok_ = false;
            pos_ = size_;
            return false;
        }
        return true;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace qb6::metafile
