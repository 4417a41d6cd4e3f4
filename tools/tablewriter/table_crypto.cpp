// MD5, the engine's signature digest, the password check value and buffer encryption.

#include "tablewriter/table_crypto.h"

#include <nettle/cbc.h>
#include <nettle/md5.h>

#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

// Computes MD5 digests and runs the table cipher on top of them: the password's digest is the key,
// and encrypted with that key it is also the check value. The free functions key a new cipher on
// each call, so code with many buffers should hold one TableCipher.
std::array<uint8_t, 16> Md5(std::string_view bytes) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    std::array<uint8_t, 16> digest;
    md5_digest(&context, digest.size(), digest.data());
    return digest;
}

TableCipher::TableCipher(std::string_view password) {
    const std::array<uint8_t, 16> key = Md5(password);
    // A zero result only flags a weak key; the key schedule is set up either way.
    blowfish_set_key(&context_, key.size(), key.data());
}

void TableCipher::Encrypt(std::span<uint8_t> buffer) const {
    // Rounds down to whole blocks: of 20 bytes 16 are encrypted, and a buffer under 8 bytes stays
    // unchanged.
    const size_t whole = buffer.size() / BLOWFISH_BLOCK_SIZE * BLOWFISH_BLOCK_SIZE;
    if (whole == 0) return;
    // Nettle updates the chaining value during the call, so it is a fresh local each time; kept as
    // a member, it would tie one buffer to the one before.
    uint8_t iv[BLOWFISH_BLOCK_SIZE] = {};
    cbc_encrypt(&context_, reinterpret_cast<nettle_cipher_func*>(blowfish_encrypt),
                BLOWFISH_BLOCK_SIZE, iv, whole, buffer.data(), buffer.data());
}

void TableCipher::Decrypt(std::span<uint8_t> buffer) const {
    const size_t whole = buffer.size() / BLOWFISH_BLOCK_SIZE * BLOWFISH_BLOCK_SIZE;
    if (whole == 0) return;
    uint8_t iv[BLOWFISH_BLOCK_SIZE] = {};
    cbc_decrypt(&context_, reinterpret_cast<nettle_cipher_func*>(blowfish_decrypt),
                BLOWFISH_BLOCK_SIZE, iv, whole, buffer.data(), buffer.data());
}

std::array<uint8_t, 16> SignatureDigest() {
    return Md5("DBISAM_SIG");
}

// The digest is exactly two cipher blocks, so no byte stays unencrypted.
std::array<uint8_t, 16> PasswordCheck(std::string_view password) {
    std::array<uint8_t, 16> check = Md5(password);
    TableCipher(password).Encrypt(check);
    return check;
}

void EncryptBuffer(std::string_view password, std::span<uint8_t> buffer) {
    TableCipher(password).Encrypt(buffer);
}

void DecryptBuffer(std::string_view password, std::span<uint8_t> buffer) {
    TableCipher(password).Decrypt(buffer);
}

}  // namespace qb6::tablewriter
