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

QByteArray sm3Hash(const QByteArray &data) { return sm3Hash(SecretBytes(data)); }

QByteArray sm3Hash(const SecretBytes &data)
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

namespace {

// The MAC of data under key into out (kSm3DigestSize bytes).
bool hmacInto(const char *key, int keySize, const QByteArray &data, char *out)
{
    // Fetching is costly next to one MAC of a short message; a fetched
    // algorithm may be shared by threads.
    static const std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac || keySize <= 0)
        return false;
    std::unique_ptr<EVP_MAC_CTX, MacFree> context(EVP_MAC_CTX_new(mac.get()));
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, kDigestName, 0),
        OSSL_PARAM_construct_end(),
    };
    size_t written = 0;
    return context
        && EVP_MAC_init(context.get(), reinterpret_cast<const unsigned char *>(key), size_t(keySize),
                        params)
               == 1
        && EVP_MAC_update(context.get(), bytes(data), size_t(data.size())) == 1
        && EVP_MAC_final(context.get(), reinterpret_cast<unsigned char *>(out), &written,
                         size_t(kSm3DigestSize))
               == 1
        && written == kSm3DigestSize;
}

bool hkdfInto(const char *inputKey, int inputSize, const QByteArray &salt, const QByteArray &info,
              int length, char *out)
{
    if (length <= 0 || length > 255 * kSm3DigestSize || inputSize <= 0)
        return false;
    static const std::unique_ptr<EVP_KDF, MacFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    if (!kdf)
        return false;
    std::unique_ptr<EVP_KDF_CTX, MacFree> context(EVP_KDF_CTX_new(kdf.get()));
    if (!context)
        return false;
    const QByteArray saltOrZeros = salt.isEmpty() ? QByteArray(kSm3DigestSize, '\0') : salt;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, kDigestName, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char *>(inputKey),
                                          size_t(inputSize)),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                          const_cast<char *>(saltOrZeros.constData()),
                                          size_t(saltOrZeros.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char *>(info.constData()),
                                          size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    return EVP_KDF_derive(context.get(), reinterpret_cast<unsigned char *>(out), size_t(length), params)
        == 1;
}

}  // namespace

QByteArray hmacSm3(const QByteArray &key, const QByteArray &data)
{
    QByteArray tag(kSm3DigestSize, Qt::Uninitialized);
    return hmacInto(key.constData(), key.size(), data, tag.data()) ? tag : QByteArray();
}

QByteArray hmacSm3(const SecretBytes &key, const QByteArray &data)
{
    QByteArray tag(kSm3DigestSize, Qt::Uninitialized);
    return hmacInto(key.constData(), key.size(), data, tag.data()) ? tag : QByteArray();
}

SecretBytes hmacSm3Secret(const SecretBytes &key, const QByteArray &data)
{
    SecretBytes tag = SecretBytes::ofSize(kSm3DigestSize);
    return hmacInto(key.constData(), key.size(), data, tag.data()) ? tag : SecretBytes();
}

QByteArray hkdfSm3(const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info,
                   int length)
{
    if (length <= 0 || length > 255 * kSm3DigestSize)
        return QByteArray();
    QByteArray output(length, Qt::Uninitialized);
    return hkdfInto(inputKey.constData(), inputKey.size(), salt, info, length, output.data())
        ? output
        : QByteArray();
}

SecretBytes hkdfSm3(const SecretBytes &inputKey, const QByteArray &salt, const QByteArray &info,
                    int length)
{
    if (length <= 0 || length > 255 * kSm3DigestSize)
        return SecretBytes();
    SecretBytes output = SecretBytes::ofSize(length);
    return hkdfInto(inputKey.constData(), inputKey.size(), salt, info, length, output.data())
        ? output
        : SecretBytes();
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    return !a.isEmpty() && a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
