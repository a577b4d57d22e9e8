/*
 * Encrypts or decrypts whole byte arrays through an OpenSSL cipher context. The one-shot functions
 * build a temporary CbcCipherContext and run it once, so both ways of use share the same checks.
 * The constructor sets up the key once, and each run rewinds to the stored IV before processing
 * its input.
 */
#include "crypto/cbccipher.h"

#include <openssl/evp.h>

bool runCbcCipher(const EVP_CIPHER *cipher, CbcDirection direction, const QByteArray &key,
                  const QByteArray &iv, const QByteArray &in, QByteArray &out)
{
    return runCbcCipher(cipher, direction, key.constData(), key.size(), iv.constData(), iv.size(), in, out);
}

bool runCbcCipher(const EVP_CIPHER *cipher, CbcDirection direction, const char *key, int keySize,
                  const char *iv, int ivSize, const QByteArray &in, QByteArray &out)
{
    CbcCipherContext context(cipher, direction, key, keySize, iv, ivSize);
    // A failed setup ends here, before out is touched.
    return context.isValid() && context.run(in, out);
}

CbcCipherContext::CbcCipherContext(const EVP_CIPHER *cipher, CbcDirection direction, const char *key,
                                   int keySize, const char *iv, int ivSize)
    : m_encrypt(direction == CbcDirection::Encrypt),
      m_blockSize(EVP_CIPHER_get_block_size(cipher)),
      m_iv(iv, ivSize)
{
    // The lengths are checked first because EVP receives bare pointers and would read as many
    // bytes as the cipher needs. Returning early leaves m_context null, which is what isValid
    // reports.
    if (keySize != EVP_CIPHER_get_key_length(cipher) || ivSize != EVP_CIPHER_get_iv_length(cipher))
        return;
    m_context = EVP_CIPHER_CTX_new();
    if (m_context
        && EVP_CipherInit_ex(m_context, cipher, nullptr, reinterpret_cast<const unsigned char *>(key),
                             reinterpret_cast<const unsigned char *>(iv), m_encrypt ? 1 : 0)
               != 1) {
        // Freed and nulled, so a context that failed to initialise is not mistaken for a usable
        // one.
        EVP_CIPHER_CTX_free(m_context);
        m_context = nullptr;
    }
}

// Freeing a null context is a no-op, so an invalid object needs no check.
CbcCipherContext::~CbcCipherContext() { EVP_CIPHER_CTX_free(m_context); }

bool CbcCipherContext::run(const QByteArray &in, QByteArray &out)
{
    // Encryption accepts empty input, since padding alone still makes one block.
    if (!m_context || (!m_encrypt && (in.isEmpty() || in.size() % m_blockSize != 0)))
        return false;
    // Back to the IV, keeping the cipher, key and direction.
    if (EVP_CipherInit_ex(m_context, nullptr, nullptr, nullptr,
                          reinterpret_cast<const unsigned char *>(m_iv.constData()), -1)
        != 1)
        return false;
    // Padding adds between one byte and a whole block: with 16-byte blocks, 16 bytes of input
    // encrypt to 32, and 20 also to 32. One extra block is therefore enough room.
    QByteArray result(in.size() + m_blockSize, Qt::Uninitialized);
    auto *resultBytes = reinterpret_cast<unsigned char *>(result.data());
    int written = 0;
    int finalWritten = 0;
    // Update may hold back the last block; Final writes it after the first part, and on decryption
    // fails when the padding is wrong.
    if (EVP_CipherUpdate(m_context, resultBytes, &written,
                         reinterpret_cast<const unsigned char *>(in.constData()), in.size())
            != 1
        || EVP_CipherFinal_ex(m_context, resultBytes + written, &finalWritten) != 1)
        return false;
    result.truncate(written + finalWritten);
    // Assigned only after success, so in and out may be the same array.
    out = result;
    return true;
}
