#pragma once

#include "crypto/secretbytes.h"

#include <QByteArray>

#include <memory>

class CbcCipherContext;

// SM4 in CBC mode with PKCS#7 padding. Keys and IVs are 16 bytes each; any
// other length is refused. On failure the output is left unchanged.

constexpr int kSm4BlockSize = 16;

bool sm4CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain,
                   QByteArray &cipher);
bool sm4CbcEncrypt(const SecretBytes &key, const SecretBytes &iv, const QByteArray &plain,
                   QByteArray &cipher);

// Fails on a wrong length, a bad padding or (usually) a wrong key: the whole
// padding is checked, so a failure never yields bytes that look deciphered.
bool sm4CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher,
                   QByteArray &plain);
bool sm4CbcDecrypt(const SecretBytes &key, const SecretBytes &iv, const QByteArray &cipher,
                   QByteArray &plain);

// Storage form: bytes 0..15 of the key material are the key, bytes 16..31 the
// IV; the result is the ciphertext alone. Key material shorter than 32 bytes
// is refused.
bool sm4EncryptWithKey(const QByteArray &input, QByteArray &output, const QByteArray &keyMaterial);
bool sm4DecryptWithKey(const QByteArray &input, QByteArray &output, const QByteArray &keyMaterial);

// The storage form under one key material for many values, set up once:
// each run gives what sm4EncryptWithKey (or sm4DecryptWithKey) gives.
// Invalid for key material shorter than 32 bytes. One thread at a time.
class Sm4KeyedCipher
{
public:
    Sm4KeyedCipher(const QByteArray &keyMaterial, bool encrypt);
    ~Sm4KeyedCipher();

    bool isValid() const;
    bool run(const QByteArray &input, QByteArray &output);

private:
    std::unique_ptr<CbcCipherContext> m_context;
};
