#pragma once
// Table encryption: Blowfish in CBC mode keyed with the MD5 digest of the password. Every
// encrypted unit (a record, a block, a header) is its own CBC message starting from a zero
// chaining value; the last n mod 8 bytes of a unit are stored as they are.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nettle/blowfish.h>

namespace qb6::tables {

using Digest = std::array<uint8_t, 16>;

Digest Md5(std::string_view bytes);

// A password of the session list with its digest and keyed cipher. Never logged or shown.
class PasswordEntry {
  public:
    explicit PasswordEntry(std::string_view password);
    ~PasswordEntry();
    PasswordEntry(const PasswordEntry&) = delete;
    PasswordEntry& operator=(const PasswordEntry&) = delete;

    bool Matches(std::string_view password) const { return password_ == password; }
    const Digest& PasswordDigest() const { return digest_; }

    void DecryptBuffer(uint8_t* data, size_t n) const;
    void EncryptBuffer(uint8_t* data, size_t n) const;

    // True when `check` (16 bytes) decrypts to this password's digest.
    bool Fits(const uint8_t* check) const;

  private:
    std::string password_;
    Digest digest_;
    blowfish_ctx cipher_;
};

}  // namespace qb6::tables
