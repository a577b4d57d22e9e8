#include "crypto/cbccipher.h"

#include <openssl/evp.h>

#include <memory>

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

bool runCbcCipher(const EVP_CIPHER *cipher, CbcDirection direction, const QByteArray &key,
                  const QByteArray &iv, const QByteArray &in, QByteArray &out)
{
    return runCbcCipher(cipher, direction, key.constData(), key.size(), iv.constData(), iv.size(), in, out);
}

bool runCbcCipher(const EVP_CIPHER *cipher, CbcDirection direction, const char *key, int keySize,
                  const char *iv, int ivSize, const QByteArray &in, QByteArray &out)
{
    const int blockSize = EVP_CIPHER_get_block_size(cipher);
    if (keySize != EVP_CIPHER_get_key_length(cipher) || ivSize != EVP_CIPHER_get_iv_length(cipher))
        return false;
    const bool encrypt = direction == CbcDirection::Encrypt;
    if (!encrypt && (in.isEmpty() || in.size() % blockSize != 0))
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_CipherInit_ex(context.get(), cipher, nullptr,
                             reinterpret_cast<const unsigned char *>(key),
                             reinterpret_cast<const unsigned char *>(iv), encrypt ? 1 : 0)
               != 1)
        return false;
    QByteArray result(in.size() + blockSize, Qt::Uninitialized);
    auto *resultBytes = reinterpret_cast<unsigned char *>(result.data());
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), resultBytes, &written,
                         reinterpret_cast<const unsigned char *>(in.constData()), in.size())
            != 1
        || EVP_CipherFinal_ex(context.get(), resultBytes + written, &finalWritten) != 1)
        return false;
    result.truncate(written + finalWritten);
    out = result;
    return true;
}
