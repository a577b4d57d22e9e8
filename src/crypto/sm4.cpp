#include "crypto/sm4.h"

#include "crypto/cbccipher.h"

#include <openssl/evp.h>

namespace {

constexpr int kKeyMaterialSize = 2 * kSm4BlockSize;

}  // namespace

bool sm4CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain,
                   QByteArray &cipher)
{
    return runCbcCipher(EVP_sm4_cbc(), CbcDirection::Encrypt, key, iv, plain, cipher);
}

bool sm4CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher,
                   QByteArray &plain)
{
    return runCbcCipher(EVP_sm4_cbc(), CbcDirection::Decrypt, key, iv, cipher, plain);
}

bool sm4CbcEncrypt(const SecretBytes &key, const SecretBytes &iv, const QByteArray &plain,
                   QByteArray &cipher)
{
    return runCbcCipher(EVP_sm4_cbc(), CbcDirection::Encrypt, key.constData(), key.size(),
                        iv.constData(), iv.size(), plain, cipher);
}

bool sm4CbcDecrypt(const SecretBytes &key, const SecretBytes &iv, const QByteArray &cipher,
                   QByteArray &plain)
{
    return runCbcCipher(EVP_sm4_cbc(), CbcDirection::Decrypt, key.constData(), key.size(),
                        iv.constData(), iv.size(), cipher, plain);
}

bool sm4EncryptWithKey(const QByteArray &input, QByteArray &output, const QByteArray &keyMaterial)
{
    return Sm4KeyedCipher(keyMaterial, true).run(input, output);
}

bool sm4DecryptWithKey(const QByteArray &input, QByteArray &output, const QByteArray &keyMaterial)
{
    return Sm4KeyedCipher(keyMaterial, false).run(input, output);
}

Sm4KeyedCipher::Sm4KeyedCipher(const QByteArray &keyMaterial, bool encrypt)
{
    if (keyMaterial.size() < kKeyMaterialSize)
        return;
    m_context = std::make_unique<CbcCipherContext>(EVP_sm4_cbc(),
                                                   encrypt ? CbcDirection::Encrypt : CbcDirection::Decrypt,
                                                   keyMaterial.constData(), kSm4BlockSize,
                                                   keyMaterial.constData() + kSm4BlockSize, kSm4BlockSize);
}

Sm4KeyedCipher::~Sm4KeyedCipher() = default;

bool Sm4KeyedCipher::isValid() const { return m_context && m_context->isValid(); }

bool Sm4KeyedCipher::run(const QByteArray &input, QByteArray &output)
{
    return isValid() && m_context->run(input, output);
}
