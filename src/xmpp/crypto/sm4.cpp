/*
 * Encrypts and decrypts byte arrays with SM4 in CBC mode through OpenSSL's EVP interface. Every
 * public function ends in runSm4Cbc, which checks sizes, runs the cipher and reports failure as
 * false. The WithKey pair first splits one block of key material into key and IV.
 */
#include "xmpp/crypto/sm4.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kKeyMaterialSize = 2 * kSm4BlockSize;

// Lets unique_ptr free the context on each of the early returns below.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};

bool runSm4Cbc(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in,
               QByteArray &out)
{
    if (key.size() != kSm4BlockSize || iv.size() != kSm4BlockSize)
        return false;
    // Padded CBC output is a whole number of blocks and never empty. Encryption takes any length,
    // including zero.
    if (!encrypt && (in.isEmpty() || in.size() % kSm4BlockSize != 0))
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context)
        return false;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(context.get(), EVP_sm4_cbc(), nullptr, keyBytes, ivBytes,
                          encrypt ? 1 : 0) != 1)
        return false;

    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes in give 32 out, within
    // the 36 reserved.
    QByteArray result(in.size() + kSm4BlockSize, Qt::Uninitialized);
    auto *resultBytes = reinterpret_cast<unsigned char *>(result.data());
    int written = 0;
    if (EVP_CipherUpdate(context.get(), resultBytes, &written,
                         reinterpret_cast<const unsigned char *>(in.constData()), in.size())
        != 1)
        return false;
    int finalWritten = 0;
    // Writes the padded last block when encrypting and checks the padding when decrypting, so a
    // wrong key often fails here.
    if (EVP_CipherFinal_ex(context.get(), resultBytes + written, &finalWritten) != 1)
        return false;
    result.truncate(written + finalWritten);
    // Assigned only after success; on failure the caller's out keeps its earlier value.
    out = result;
    return true;
}

}  // namespace

bool sm4CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain,
                   QByteArray &cipher)
{
    return runSm4Cbc(true, key, iv, plain, cipher);
}

bool sm4CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher,
                   QByteArray &plain)
{
    return runSm4Cbc(false, key, iv, cipher, plain);
}

// The first 16 bytes are the key and the next 16 the IV; anything longer is ignored. The output
// doesn't carry the IV, so decryption needs the same 32 bytes.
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
