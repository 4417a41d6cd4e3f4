#pragma once
// Fixed-width little-endian decoding. Callers check that the bytes lie inside their buffer.

#include <cstdint>
#include <cstring>
#include <string>

namespace qb6 {

inline uint16_t DecodeFixed16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t DecodeFixed32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t DecodeFixed64(const uint8_t* p) {
    return static_cast<uint64_t>(DecodeFixed32(p)) |
           (static_cast<uint64_t>(DecodeFixed32(p + 4)) << 32);
}

inline double DecodeDouble(const uint8_t* p) {
    uint64_t bits = DecodeFixed64(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void EncodeFixed16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void EncodeFixed32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void EncodeFixed64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void EncodeDouble(uint8_t* p, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    EncodeFixed64(p, bits);
}

// A ShortString of capacity n: one length byte, then n bytes of which the first
// min(length, n) are the text. `p` must point at n + 1 readable bytes.
inline std::string DecodeShortString(const uint8_t* p, size_t capacity) {
    size_t length = p[0] < capacity ? p[0] : capacity;
    return std::string(reinterpret_cast<const char*>(p + 1), length);
}

}  // namespace qb6
