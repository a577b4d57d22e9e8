#pragma once

#include "crypto/secretbytes.h"

#include <QByteArray>

#include <cstdint>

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

// A key and IV set up once (the key schedule is made here) for many values,
// each a CBC pass of its own from the IV. It holds no state between passes,
// so threads may share it. Invalid for key material shorter than 32 bytes
// (the storage form) or a key or IV of another length.
class Sm4KeyedCipher
{
public:
    explicit Sm4KeyedCipher(const QByteArray &keyMaterial);
    Sm4KeyedCipher(const char *key, int keySize, const char *iv, int ivSize);
    ~Sm4KeyedCipher();
    Sm4KeyedCipher(const Sm4KeyedCipher &) = delete;
    Sm4KeyedCipher &operator=(const Sm4KeyedCipher &) = delete;

    bool isValid() const { return m_valid; }

    bool encrypt(const QByteArray &plain, QByteArray &cipher) const;
    bool decrypt(const QByteArray &cipher, QByteArray &plain) const;

    // The same on caller-owned buffers, for callers that reuse them.
    static int encryptedSize(int plainSize) { return (plainSize / kSm4BlockSize + 1) * kSm4BlockSize; }
    // Writes encryptedSize(size) bytes to out.
    bool encrypt(const char *plain, int size, char *out) const;
    // Each value as encrypt gives it, several at a time side by side: a CBC
    // pass is one block after the other, passes of different values are not.
    struct Value {
        const char *plain;
        int size;
        char *out;  // room for encryptedSize(size) bytes
    };
    // Tables keeps to the four table lanes even where vector lanes exist,
    // so a machine with them can check the tables on large batches too.
    enum class Lanes { Fastest, Tables };
    bool encryptAll(const Value *values, int count, Lanes lanes = Lanes::Fastest) const;
    // Writes at most size bytes to out; the plain length goes to *plainSize.
    bool decrypt(const char *cipher, int size, char *out, int *plainSize) const;

private:
    void setUp(const char *key, const char *iv);

    std::uint32_t m_roundKeys[32] = {};
    unsigned char m_iv[kSm4BlockSize] = {};
    bool m_valid = false;
};
