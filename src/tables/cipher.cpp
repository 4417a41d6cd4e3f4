/*
 * Turns a password into an MD5 digest, keys Blowfish with it and runs CBC in place over table
 * bytes. Both buffer methods work on a const entry, because each call starts from its own zero
 * chaining value and keeps nothing for the next.
 */
#include "tables/cipher.h"

#include <cstring>

#include <nettle/cbc.h>
#include <nettle/md5.h>

namespace qb6::tables {

Digest Md5(std::string_view bytes) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    Digest digest;
    md5_digest(&ctx, digest.size(), digest.data());
    return digest;
}

PasswordEntry::PasswordEntry(std::string_view password)
    : password_(password), digest_(Md5(password)) {
    // A zero result only flags a weak key; the key schedule is complete either way.
    blowfish_set_key(&cipher_, digest_.size(), digest_.data());
}

PasswordEntry::~PasswordEntry() {
    // Leave no trace of the password in freed memory.
    volatile char* p = password_.data();
    for (size_t i = 0; i < password_.size(); ++i)
        p[i] = 0;
}

// `data` must start where the encrypted unit starts, since chaining begins at zero there. Only
// whole 8-byte blocks change: for n = 25, 24 bytes are decrypted and the last stays as it is.
void PasswordEntry::DecryptBuffer(uint8_t* data, size_t n) const {
    uint8_t iv[BLOWFISH_BLOCK_SIZE] = {};
    const size_t whole = n - n % BLOWFISH_BLOCK_SIZE;
    if (whole == 0) return;
    cbc_decrypt(&cipher_, reinterpret_cast<nettle_cipher_func*>(blowfish_decrypt),
                BLOWFISH_BLOCK_SIZE, iv, whole, data, data);
}

void PasswordEntry::EncryptBuffer(uint8_t* data, size_t n) const {
    uint8_t iv[BLOWFISH_BLOCK_SIZE] = {};
    const size_t whole = n - n % BLOWFISH_BLOCK_SIZE;
    if (whole == 0) return;
    cbc_encrypt(&cipher_, reinterpret_cast<nettle_cipher_func*>(blowfish_encrypt),
                BLOWFISH_BLOCK_SIZE, iv, whole, data, data);
}

// Decrypts a copy, so the caller's bytes stay encrypted and the next password can be tried on
// them.
bool PasswordEntry::Fits(const uint8_t* check) const {
    uint8_t plain[16];
    std::memcpy(plain, check, sizeof plain);
    DecryptBuffer(plain, sizeof plain);
    return std::memcmp(plain, digest_.data(), sizeof plain) == 0;
}

}  // namespace qb6::tables
