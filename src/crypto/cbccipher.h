#pragma once

#include "crypto/secretbytes.h"

#include <QByteArray>

#include <openssl/types.h>

// One pass of a block cipher in CBC mode with PKCS#7 padding through EVP.
// The key and IV must have the cipher's lengths; decryption refuses input
// that is empty or not whole blocks, and checks the whole padding. On
// failure the output is left unchanged.
enum class CbcDirection { Encrypt, Decrypt };

bool runCbcCipher(const EVP_CIPHER *cipher, CbcDirection direction, const QByteArray &key,
                  const QByteArray &iv, const QByteArray &in, QByteArray &out);
// The same with the key and IV as bytes and sizes (held by SecretBytes).
bool runCbcCipher(const EVP_CIPHER *cipher, CbcDirection direction, const char *key, int keySize,
                  const char *iv, int ivSize, const QByteArray &in, QByteArray &out);

// A cipher, direction, key and IV set up once for many passes: each run is a
// pass of its own from the IV and gives what runCbcCipher gives, without the
// provider look-up and key schedule of every pass. Invalid for a key or IV
// of the wrong length. One thread at a time.
class CbcCipherContext
{
public:
    CbcCipherContext(const EVP_CIPHER *cipher, CbcDirection direction, const char *key, int keySize, const char *iv,
                     int ivSize);
    ~CbcCipherContext();
    CbcCipherContext(const CbcCipherContext &) = delete;
    CbcCipherContext &operator=(const CbcCipherContext &) = delete;

    bool isValid() const { return m_context != nullptr; }
    bool run(const QByteArray &in, QByteArray &out);

private:
    EVP_CIPHER_CTX *m_context = nullptr;
    bool m_encrypt = true;
    int m_blockSize = 0;
    SecretBytes m_iv;
};
