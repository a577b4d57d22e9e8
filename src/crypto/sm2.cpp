// EVP offers no key exchange for keys typed SM2, and the EC type refuses
// the SM2 curve, so the agreement uses OpenSSL's EC_KEY interface, deprecated
// but present throughout OpenSSL 3.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "crypto/sm2.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdh.h>
#include <openssl/obj_mac.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>

namespace {

// One deleter for every OpenSSL type held here; the overload is picked by pointer type. BIGNUMs go
// through BN_clear_free because they hold private scalars, which are wiped before the memory is
// released.
struct OpensslFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    void operator()(OSSL_PARAM_BLD *builder) const { OSSL_PARAM_BLD_free(builder); }
    void operator()(OSSL_PARAM *params) const { OSSL_PARAM_free(params); }
    void operator()(BIGNUM *number) const { BN_clear_free(number); }
    void operator()(EC_KEY *key) const { EC_KEY_free(key); }
    void operator()(EC_POINT *point) const { EC_POINT_free(point); }
};

using Key = std::unique_ptr<EVP_PKEY, OpensslFree>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, OpensslFree>;

char kCurveName[] = "SM2";
char kDistinguishingId[] = "1234567812345678";

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

// Builds an OpenSSL key from raw bytes, the way in for validation, signing and verifying. An empty
// private key asks for a public-only key, so a caller that needs the private half must refuse an
// empty one itself. Null means a wrong size, a wrong prefix, a point off the curve or an OpenSSL
// failure.
Key importKey(const QByteArray &publicKey, const SecretBytes &privateKey)
{
    // The size is tested first, so at(0) always has a byte to read. Only the uncompressed form
    // passes: a 33-byte compressed point fails on size, and 65 bytes that start with anything but
    // 0x04 fail on the prefix.
    if (publicKey.size() != kSm2PublicKeySize || publicKey.at(0) != '\x04')
        return nullptr;
    if (!privateKey.isEmpty() && privateKey.size() != kSm2PrivateKeySize)
        return nullptr;
    std::unique_ptr<OSSL_PARAM_BLD, OpensslFree> builder(OSSL_PARAM_BLD_new());
    // Declared out here rather than in the branch below: the builder keeps only a pointer to the
    // number until OSSL_PARAM_BLD_to_param reads it.
    std::unique_ptr<BIGNUM, OpensslFree> scalar;
    // A length of 0 makes OpenSSL measure the curve name itself.
    if (!builder
        || !OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, kCurveName, 0)
        || !OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY,
                                             publicKey.constData(), size_t(publicKey.size())))
        return nullptr;
    if (!privateKey.isEmpty()) {
        // A number from BN_secure_new also makes the builder put its copy of the scalar in
        // OpenSSL's secure heap, where one is set up.
        scalar.reset(BN_secure_new());
        if (scalar
            && !BN_bin2bn(reinterpret_cast<const unsigned char *>(privateKey.constData()),
                          privateKey.size(), scalar.get()))
            return nullptr;
        if (!scalar || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()))
            return nullptr;
    }
    std::unique_ptr<OSSL_PARAM, OpensslFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
    KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr));
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1)
        return nullptr;
    EVP_PKEY *raw = nullptr;
    // The selection must match what was pushed: asking for a key pair without a private scalar
    // would not describe the parameters built above.
    const int selection = privateKey.isEmpty() ? EVP_PKEY_PUBLIC_KEY : EVP_PKEY_KEYPAIR;
    if (EVP_PKEY_fromdata(context.get(), &raw, selection, params.get()) != 1)
        return nullptr;
    Key key(raw);
    // fromdata does not check that the point lies on the curve. The quick
    // check skips the multiplication by the order, which the curve's
    // cofactor of 1 makes needless.
    KeyContext check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!check || EVP_PKEY_public_check_quick(check.get()) != 1)
        return nullptr;
    return key;
}

// A digest context whose key context carries the distinguishing identifier,
// which must be set before the digest starts. The digest context borrows the
// key context, so both live together.
struct SignatureContext {
    // Members are destroyed in reverse order, so the digest context goes first and never outlives
    // the key context it borrows. Keep this order.
    KeyContext keyContext;
    std::unique_ptr<EVP_MD_CTX, OpensslFree> digestContext;

    bool start(EVP_PKEY *key, bool signing)
    {
        keyContext.reset(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
        digestContext.reset(EVP_MD_CTX_new());
        // The size less one drops the terminating NUL, leaving the 16 characters of the
        // identifier. It is hashed into each signature, so signer and verifier must use the same
        // one.
        if (!keyContext || !digestContext
            || EVP_PKEY_CTX_set1_id(keyContext.get(), kDistinguishingId,
                                    sizeof(kDistinguishingId) - 1)
                   != 1)
            return false;
        // Attached before the init call, so that the digest starts on this context and its
        // identifier instead of making a key context of its own.
        EVP_MD_CTX_set_pkey_ctx(digestContext.get(), keyContext.get());
        const int started = signing
            ? EVP_DigestSignInit(digestContext.get(), nullptr, EVP_sm3(), nullptr, key)
            : EVP_DigestVerifyInit(digestContext.get(), nullptr, EVP_sm3(), nullptr, key);
        return started == 1;
    }
};

}  // namespace

Sm2KeyPair sm2GenerateKeyPair()
{
    KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr));
    EVP_PKEY *raw = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1
        || EVP_PKEY_keygen(context.get(), &raw) != 1)
        return Sm2KeyPair();
    Key key(raw);
    QByteArray publicKey(kSm2PublicKeySize, Qt::Uninitialized);
    size_t publicSize = 0;
    BIGNUM *scalarRaw = nullptr;
    // The private scalar is fetched last, so a failure in the earlier steps leaves no allocated
    // number behind. OpenSSL allocates it because scalarRaw is null, and the caller then owns it.
    if (EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY,
                                        reinterpret_cast<unsigned char *>(publicKey.data()),
                                        size_t(publicKey.size()), &publicSize)
            != 1
        || publicSize != size_t(kSm2PublicKeySize)
        || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &scalarRaw) != 1)
        return Sm2KeyPair();
    std::unique_ptr<BIGNUM, OpensslFree> scalar(scalarRaw);
    SecretBytes privateKey = SecretBytes::ofSize(kSm2PrivateKeySize);
    // Pads on the left with zeros to the fixed width. A scalar that fits in 31 bytes comes out as
    // 0x00 and those 31 bytes, where an unpadded export would be too short for importKey.
    if (BN_bn2binpad(scalar.get(), reinterpret_cast<unsigned char *>(privateKey.data()),
                     privateKey.size())
        != kSm2PrivateKeySize)
        return Sm2KeyPair();
    return Sm2KeyPair{privateKey, publicKey};
}

bool sm2IsValidPublicKey(const QByteArray &publicKey)
{
    // The empty private key selects a public-only import, which already includes the curve check.
    return importKey(publicKey, SecretBytes()) != nullptr;
}

bool sm2IsValidKeyPair(const Sm2KeyPair &pair)
{
    // importKey would take an empty private key as a public-only import, so the size is required
    // here first.
    if (pair.privateKey.size() != kSm2PrivateKeySize)
        return false;
    Key key = importKey(pair.publicKey, pair.privateKey);
    KeyContext check(key ? EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr) : nullptr);
    return check && EVP_PKEY_pairwise_check(check.get()) == 1;
}

QByteArray sm2Sign(const Sm2KeyPair &pair, const QByteArray &message)
{
    // Without this, an empty private key would import as a public-only key.
    if (pair.privateKey.isEmpty())
        return QByteArray();
    Key key = importKey(pair.publicKey, pair.privateKey);
    // A scalar outside 1 .. n - 2 cannot sign: for n - 1 no (1 + d) inverse
    // exists, and OpenSSL would draw nonces for ever.
    KeyContext check(key ? EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr) : nullptr);
    SignatureContext signer;
    if (!check || EVP_PKEY_private_check(check.get()) != 1 || !signer.start(key.get(), true))
        return QByteArray();
    EVP_MD_CTX *context = signer.digestContext.get();
    size_t size = 0;
    // With no buffer this call only reports the largest size. A DER signature is a sequence of two
    // integers of up to 33 bytes each, the extra byte a leading zero when the top bit is set: 2 +
    // 2 * (2 + 33) = 72 bytes at most.
    if (EVP_DigestSign(context, nullptr, &size, bytes(message), size_t(message.size())) != 1)
        return QByteArray();
    QByteArray signature(int(size), Qt::Uninitialized);
    if (EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                       bytes(message), size_t(message.size()))
        != 1)
        return QByteArray();
    // The second call sets size to the bytes really written, often fewer than the maximum, and the
    // unused tail must not travel with the signature.
    signature.truncate(int(size));
    return signature;
}

bool sm2Verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    if (signature.isEmpty())
        return false;
    Key key = importKey(publicKey, SecretBytes());
    SignatureContext verifier;
    if (!key || !verifier.start(key.get(), false))
        return false;
    EVP_MD_CTX *context = verifier.digestContext.get();
    // Only 1 means a match. A mismatch gives 0 and other errors can give a negative value, which
    // would count as true if the result were used as a bool.
    return EVP_DigestVerify(context, bytes(signature), size_t(signature.size()),
                            bytes(message), size_t(message.size()))
        == 1;
}

SecretBytes sm2Agree(const Sm2KeyPair &own, const QByteArray &peerPublicKey)
{
    // The peer's point is checked before the private scalar is used with it, since multiplying a
    // point off the curve can leak the scalar. The own public key takes no part and is not looked
    // at.
    if (own.privateKey.size() != kSm2PrivateKeySize || !sm2IsValidPublicKey(peerPublicKey))
        return SecretBytes();
    std::unique_ptr<EC_KEY, OpensslFree> key(EC_KEY_new_by_curve_name(NID_sm2));
    std::unique_ptr<BIGNUM, OpensslFree> scalar(BN_secure_new());
    if (scalar
        && !BN_bin2bn(reinterpret_cast<const unsigned char *>(own.privateKey.constData()),
                      own.privateKey.size(), scalar.get()))
        return SecretBytes();
    // A zero scalar would lead to the point at infinity, which has no X coordinate to share.
    if (!key || !scalar || BN_is_zero(scalar.get())
        || EC_KEY_set_private_key(key.get(), scalar.get()) != 1)
        return SecretBytes();
    // Borrowed from key, so it is not freed here and is valid only while key lives.
    const EC_GROUP *group = EC_KEY_get0_group(key.get());
    std::unique_ptr<EC_POINT, OpensslFree> peer(EC_POINT_new(group));
    if (!peer
        || EC_POINT_oct2point(group, peer.get(), bytes(peerPublicKey), size_t(peerPublicKey.size()),
                              nullptr)
               != 1)
        return SecretBytes();
    SecretBytes secret = SecretBytes::ofSize(kSm2SharedSecretSize);
    // With no derivation function given, the raw X coordinate is copied out, padded to the field's
    // 32 bytes. The return value is the number of bytes written, so anything but 32 is a failure.
    if (ECDH_compute_key(secret.data(), size_t(secret.size()), peer.get(), key.get(), nullptr)
        != kSm2SharedSecretSize)
        return SecretBytes();
    return secret;
}
