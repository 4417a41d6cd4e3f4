#include "archive/pkware_cipher.h"

#include <array>

namespace qb6::archive {
namespace {

// The byte-wise CRC-32 table (polynomial 0xEDB88320), built at compile time: the key updates
// take one CRC step per byte, which a call into zlib per byte would make the cost of decrypting.
constexpr std::array<uint32_t, 256> kCrcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// APPNOTE's crc32(): one step of the CRC register, without the initial and final inversion.
uint32_t CrcStep(uint32_t crc, uint8_t byte) {
    return kCrcTable[(crc ^ byte) & 0xff] ^ (crc >> 8);
}

}  // namespace

PkwareCipher::PkwareCipher(std::string_view password) {
    for (char c : password)
        Update(static_cast<uint8_t>(c));
}

void PkwareCipher::Decrypt(uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        data[i] ^= StreamByte();
        Update(data[i]);
    }
}

void PkwareCipher::Encrypt(uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t plain = data[i];
        data[i] ^= StreamByte();
        Update(plain);
    }
}

uint8_t PkwareCipher::StreamByte() const {
    const uint32_t temp = (keys_[2] | 2) & 0xffff;
    return static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
}

void PkwareCipher::Update(uint8_t plain) {
    keys_[0] = CrcStep(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813 + 1;
    keys_[2] = CrcStep(keys_[2], static_cast<uint8_t>(keys_[1] >> 24));
}

}  // namespace qb6::archive
