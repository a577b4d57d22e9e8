/*
 * Builds IGE chaining on OpenSSL's plain ECB cipher, one 16-byte block at a time: each block is
 * XORed with the previous output, run through the cipher, then XORed with the previous input. One
 * loop serves both directions; only the cipher's direction and the order in which the two halves
 * of iv are loaded differ.
 */
#include "storage/aesige.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace Local {
namespace {

const EVP_CIPHER* ecbCipher(int keyBits) {
    switch (keyBits) {
    case 128: return EVP_aes_128_ecb();
    case 192: return EVP_aes_192_ecb();
    case 256: return EVP_aes_256_ecb();
    default: return nullptr;
    }
}

}  // namespace

bool aesIge(const unsigned char* input, unsigned char* output, std::size_t length,
            const unsigned char* key, int keyBits, const unsigned char* iv, bool encrypt) {
    constexpr std::size_t kBlock = 16;
    const EVP_CIPHER* cipher = ecbCipher(keyBits);
    if (!cipher || length % kBlock != 0) {
        return false;
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    // Padding must be off: with it on, deciphering holds back the last block, so the first update
    // would write 0 bytes and the check in the loop would fail.
    if (!context || EVP_CipherInit_ex(context.get(), cipher, nullptr, key, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        return false;
    }
    // Encryption chains on (previous ciphertext, previous plaintext);
    // decryption on (previous plaintext, previous ciphertext).
    unsigned char previousOut[kBlock];
    unsigned char previousIn[kBlock];
    std::memcpy(previousOut, encrypt ? iv : iv + kBlock, kBlock);
    std::memcpy(previousIn, encrypt ? iv + kBlock : iv, kBlock);
    unsigned char block[kBlock];
    unsigned char current[kBlock];
    for (std::size_t offset = 0; offset < length; offset += kBlock) {
        // Copied before output is written, since both may be one buffer and the next round still
        // needs this input as previousIn.
        std::memcpy(current, input + offset, kBlock);
        for (std::size_t i = 0; i < kBlock; ++i) {
            block[i] = current[i] ^ previousOut[i];
        }
        int written = 0;
        if (EVP_CipherUpdate(context.get(), block, &written, block, int(kBlock)) != 1 ||
            written != int(kBlock)) {
            return false;
        }
        for (std::size_t i = 0; i < kBlock; ++i) {
            block[i] ^= previousIn[i];
        }
        std::memcpy(output + offset, block, kBlock);
        std::memcpy(previousOut, block, kBlock);
        std::memcpy(previousIn, current, kBlock);
    }
    return true;
}

}  // namespace Local
