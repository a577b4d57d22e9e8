#pragma once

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
