#pragma once
// The table cipher: Blowfish keyed with the MD5 digest of the password, in CBC mode with a
// zero chaining value at the start of every buffer. Keying is costly, so a table keeps one.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include <nettle/blowfish.h>

namespace qb6::tablewriter {

std::array<uint8_t, 16> Md5(std::string_view bytes);

class TableCipher {
  public:
    explicit TableCipher(std::string_view password);

    // Whole 8-byte blocks from the start are processed; the last n mod 8 bytes stay.
    void Encrypt(std::span<uint8_t> buffer) const;
    void Decrypt(std::span<uint8_t> buffer) const;

  private:
    blowfish_ctx context_{};
};

}  // namespace qb6::tablewriter
