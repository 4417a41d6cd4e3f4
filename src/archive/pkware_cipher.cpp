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
        Update(keys_, static_cast<uint8_t>(c));
}

// The keys are advanced in a local copy: bytes written through `data` may alias any object, so
// keys kept in the member would go back to memory on every byte.
void PkwareCipher::Decrypt(uint8_t* data, size_t size) {
    Keys keys = keys_;
    for (size_t i = 0; i < size; ++i) {
        data[i] ^= StreamByte(keys);
        Update(keys, data[i]);
    }
    keys_ = keys;
}

void PkwareCipher::Encrypt(uint8_t* data, size_t size) {
    Keys keys = keys_;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t plain = data[i];
        data[i] ^= StreamByte(keys);
        Update(keys, plain);
    }
    keys_ = keys;
}

uint8_t PkwareCipher::StreamByte(const Keys& keys) {
    const uint32_t temp = (keys.k2 | 2) & 0xffff;
    return static_cast<uint8_t>((temp * (temp ^ 1)) >> 8);
}

void PkwareCipher::Update(Keys& keys, uint8_t plain) {
    keys.k0 = CrcStep(keys.k0, plain);
    keys.k1 = (keys.k1 + (keys.k0 & 0xff)) * 134775813 + 1;
    keys.k2 = CrcStep(keys.k2, static_cast<uint8_t>(keys.k1 >> 24));
}

}  // namespace qb6::archive
