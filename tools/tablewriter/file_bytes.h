#pragma once
// Small helpers for filling the byte images of the table files.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/little_endian.h"
#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

inline constexpr uint8_t kFormatVersion4 = 6;  // table format "4.00"
inline constexpr uint32_t kMaxCounter = 2147483647;

inline uint8_t* At(std::string& bytes, size_t offset) {
    return reinterpret_cast<uint8_t*>(bytes.data()) + offset;
}

// A ShortString of capacity n: a length byte and the text; the rest stays zero.
inline void PutShortString(uint8_t* p, size_t capacity, std::string_view text, const char* what) {
    if (text.size() > capacity)
        throw std::invalid_argument(std::string(what) + " longer than " + std::to_string(capacity) +
                                    " characters");
    p[0] = static_cast<uint8_t>(text.size());
    std::memcpy(p + 1, text.data(), text.size());
}

// The 25 bytes that begin all three files.
inline void PutPreamble(std::string& file, int32_t change_count) {
    EncodeFixed32(At(file, preamble::kChangeCount), static_cast<uint32_t>(change_count));
    *At(file, preamble::kFormatVersion) = kFormatVersion4;
    const auto digest = SignatureDigest();
    std::memcpy(At(file, preamble::kSignatureDigest), digest.data(), digest.size());
}

// Record IDs, auto-increment values and BLOB sequence numbers: after 2147483647 comes 1.
inline uint32_t NextCounter(uint32_t last) {
    return last >= kMaxCounter ? 1 : last + 1;
}

}  // namespace qb6::tablewriter
