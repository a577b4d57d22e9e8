#pragma once

#include <cstddef>

// AES in infinite garble extension mode (as OpenSSL's AES_ige_encrypt).
namespace Local {

// Enciphers or deciphers length bytes (a multiple of 16) from input to output
// (they may be the same buffer). iv holds 32 bytes: the previous ciphertext
// block, then the previous plaintext block. keyBits is 128, 192 or 256.
// False when the length or the key size is wrong or the cipher fails.
bool aesIge(const unsigned char* input, unsigned char* output, std::size_t length,
            const unsigned char* key, int keyBits, const unsigned char* iv, bool encrypt);

}  // namespace Local
