#pragma once
// Traditional PKWARE encryption of ZIP members (APPNOTE 6.1): three 32-bit keys, set up from the
// password and then advanced by every plain byte, give the byte each data byte is XORed with.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qb6::archive {

class PkwareCipher {
  public:
    explicit PkwareCipher(std::string_view password);

    // Each call goes on where the previous one ended: first the 12-byte encryption header, then
    // the member data.
    void Decrypt(uint8_t* data, size_t size);
    void Encrypt(uint8_t* data, size_t size);

  private:
    struct Keys {
        uint32_t k0 = 0x12345678;
        uint32_t k1 = 0x23456789;
        uint32_t k2 = 0x34567890;
    };
    static uint8_t StreamByte(const Keys& keys);
    static void Update(Keys& keys, uint8_t plain);

    Keys keys_;
};

}  // namespace qb6::archive
