#include "crypto/sm3.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>

namespace {

struct MacFree {
    void operator()(EVP_MAC *mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX *context) const { EVP_MAC_CTX_free(context); }
    void operator()(EVP_KDF *kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX *context) const { EVP_KDF_CTX_free(context); }
};

char kDigestName[] = "SM3";

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

}  // namespace

QByteArray sm3Hash(const QByteArray &data)
{
    QByteArray digest(kSm3DigestSize, Qt::Uninitialized);
    unsigned int written = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()),
                   reinterpret_cast<unsigned char *>(digest.data()), &written, EVP_sm3(), nullptr)
            != 1
        || written != kSm3DigestSize)
        return QByteArray();
    return digest;
}

QByteArray hmacSm3(const QByteArray &key, const QByteArray &data)
{
    // Fetching is costly next to one MAC of a short message; a fetched
    // algorithm may be shared by threads.
    static const std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac)
        return QByteArray();
    std::unique_ptr<EVP_MAC_CTX, MacFree> context(EVP_MAC_CTX_new(mac.get()));
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, kDigestName, 0),
        OSSL_PARAM_construct_end(),
    };
    // OpenSSL refuses a null key pointer even for an empty key.
    const unsigned char emptyKey = 0;
    if (!context
        || EVP_MAC_init(context.get(), key.isEmpty() ? &emptyKey : bytes(key), size_t(key.size()),
                        params)
               != 1
        || EVP_MAC_update(context.get(), bytes(data), size_t(data.size())) != 1)
        return QByteArray();
    QByteArray tag(kSm3DigestSize, Qt::Uninitialized);
    size_t written = 0;
    if (EVP_MAC_final(context.get(), reinterpret_cast<unsigned char *>(tag.data()), &written,
                      size_t(tag.size()))
            != 1
        || written != kSm3DigestSize)
        return QByteArray();
    return tag;
}

QByteArray hkdfSm3(const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info,
                   int length)
{
    if (length <= 0 || length > 255 * kSm3DigestSize || inputKey.isEmpty())
        return QByteArray();
    std::unique_ptr<EVP_KDF, MacFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    if (!kdf)
        return QByteArray();
    std::unique_ptr<EVP_KDF_CTX, MacFree> context(EVP_KDF_CTX_new(kdf.get()));
    if (!context)
        return QByteArray();
    const QByteArray saltOrZeros = salt.isEmpty() ? QByteArray(kSm3DigestSize, '\0') : salt;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, kDigestName, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char *>(inputKey.constData()),
                                          size_t(inputKey.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                          const_cast<char *>(saltOrZeros.constData()),
                                          size_t(saltOrZeros.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char *>(info.constData()),
                                          size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray output(length, Qt::Uninitialized);
    if (EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char *>(output.data()),
                       size_t(length), params)
        != 1)
        return QByteArray();
    return output;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
