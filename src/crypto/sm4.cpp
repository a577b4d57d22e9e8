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
    if (keyMaterial.size() < kKeyMaterialSize)
        return false;
    return sm4CbcEncrypt(keyMaterial.left(kSm4BlockSize),
                         keyMaterial.mid(kSm4BlockSize, kSm4BlockSize), input, output);
}

bool sm4DecryptWithKey(const QByteArray &input, QByteArray &output, const QByteArray &keyMaterial)
{
    if (keyMaterial.size() < kKeyMaterialSize)
        return false;
    return sm4CbcDecrypt(keyMaterial.left(kSm4BlockSize),
                         keyMaterial.mid(kSm4BlockSize, kSm4BlockSize), input, output);
}
