/*
 * Computes SM3 digests, and HMAC and HKDF on top of them. The public MAC and HKDF functions make
 * an output buffer of the final size, let hmacInto or hkdfInto fill it, and turn a false result
 * into an empty one. The overloads share that code and differ in whether keys and results sit in
 * plain arrays or in SecretBytes, which wipe themselves. The MACs on a thread reuse one digest
 * context, so each must finish before the next begins, as hkdfInto does when it chains them.
 */
#include "crypto/sm3.h"

#include "crypto/evp_digest.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace {

char kDigestName[] = "SM3";

QByteArray digestOf(const char *data, int size) { return evpDigestOf(EVP_sm3(), kSm3DigestSize, data, size); }

}  // namespace

QByteArray sm3Hash(const QByteArray &data) { return digestOf(data.constData(), data.size()); }

QByteArray sm3Hash(const SecretBytes &data) { return digestOf(data.constData(), data.size()); }

namespace {

constexpr int kSm3BlockSize = 64;

struct DigestFree {
    void operator()(EVP_MD *digest) const { EVP_MD_free(digest); }
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// HMAC (RFC 2104) on one digest context per thread: a message's keys take
// several MACs of short inputs, where fetching the algorithm and making and
// copying contexts (as EVP's MAC does for every key) costs more than the
// hashing itself.
bool hmacInto(const char *key, int keySize, const char *data, int dataSize, const char *more,
              int moreSize, char *out)
{
    // Fetched once and shared by all threads, which only read it; the context below changes with
    // every call and is therefore one per thread.
    static const std::unique_ptr<EVP_MD, DigestFree> sm3(EVP_MD_fetch(nullptr, kDigestName, nullptr));
    thread_local const std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!sm3 || !context || keySize <= 0)
        return false;
    EVP_MD_CTX *digest = context.get();
    // The zeros are the padding HMAC needs after a key shorter than the block.
    unsigned char block[kSm3BlockSize] = {};
    unsigned char inner[kSm3DigestSize];
    unsigned int written = 0;
    bool done = true;
    // A key of 65 bytes or more is replaced by its 32-byte digest, followed by 32 zeros; one of
    // exactly 64 bytes is used as it stands.
    if (keySize > kSm3BlockSize)
        done = EVP_Digest(key, size_t(keySize), block, &written, sm3.get(), nullptr) == 1;
    else
        std::copy(key, key + keySize, block);
    for (unsigned char &byte : block)
        byte ^= 0x36;
    // Each init resets the reused context, so nothing from an earlier or failed MAC carries over.
    // Failures are gathered in done instead of returning, so that the wiping at the end is always
    // reached.
    done = done && EVP_DigestInit_ex2(digest, sm3.get(), nullptr) == 1
        && EVP_DigestUpdate(digest, block, sizeof block) == 1
        && EVP_DigestUpdate(digest, data, size_t(dataSize)) == 1
        && (moreSize == 0 || EVP_DigestUpdate(digest, more, size_t(moreSize)) == 1)
        && EVP_DigestFinal_ex(digest, inner, &written) == 1;
    // Takes the inner pad off and puts the outer one on in one step. A key byte 0x01 became 0x37
    // above and becomes 0x5d here, which is 0x01 ^ 0x5c.
    for (unsigned char &byte : block)
        byte ^= 0x36 ^ 0x5c;
    done = done && EVP_DigestInit_ex2(digest, sm3.get(), nullptr) == 1
        && EVP_DigestUpdate(digest, block, sizeof block) == 1
        && EVP_DigestUpdate(digest, inner, sizeof inner) == 1
        && EVP_DigestFinal_ex(digest, reinterpret_cast<unsigned char *>(out), &written) == 1
        && written == kSm3DigestSize;
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(inner, sizeof inner);
    return done;
}

bool hmacInto(const char *key, int keySize, const char *data, int dataSize, char *out)
{
    return hmacInto(key, keySize, data, dataSize, nullptr, 0, out);
}

bool hmacInto(const char *key, int keySize, const QByteArray &data, char *out)
{
    return hmacInto(key, keySize, data.constData(), data.size(), out);
}

// RFC 5869 on the MAC above: extract, then expand block by block.
bool hkdfInto(const char *inputKey, int inputSize, const QByteArray &salt, const QByteArray &info,
              int length, char *out)
{
    // The block counter is a single byte, which caps the output at 255 blocks of 32, or 8160
    // bytes.
    if (length <= 0 || length > 255 * kSm3DigestSize || inputSize <= 0)
        return false;
    // hmacInto refuses an empty key, so the default salt has to be real zero bytes.
    const QByteArray saltOrZeros = salt.isEmpty() ? QByteArray(kSm3DigestSize, '\0') : salt;
    SecretBytes pseudoRandomKey = SecretBytes::ofSize(kSm3DigestSize);
    // In the extract step the salt is the MAC key and the input key is the message, not the other
    // way round.
    if (!hmacInto(saltOrZeros.constData(), saltOrZeros.size(), inputKey, inputSize, pseudoRandomKey.data()))
        return false;
    // Room for the longest input: the previous digest, info and the counter byte. The first round
    // has no previous digest and starts at offset 0.
    SecretBytes block = SecretBytes::ofSize(kSm3DigestSize + info.size() + 1);
    int previous = 0;
    // For a length of 80 the rounds take 32, 32 and 16 bytes, with counters 1, 2 and 3.
    for (int counter = 1, done = 0; done < length; ++counter) {
        // T(n) = MAC(PRK, T(n-1) | info | n), T(0) empty
        char *input = block.data();
        // Copied anew in each round: info moves from offset 0 to 32 after the first, and the
        // digest stored at the front has overwritten its old place.
        std::copy(info.cbegin(), info.cend(), input + previous);
        input[previous + info.size()] = char(counter);
        char digest[kSm3DigestSize];
        if (!hmacInto(pseudoRandomKey.constData(), pseudoRandomKey.size(), input,
                      previous + info.size() + 1, digest)) {
            OPENSSL_cleanse(digest, sizeof digest);
            return false;
        }
        const int take = std::min(kSm3DigestSize, length - done);
        std::copy(digest, digest + take, out + done);
        // The whole digest feeds the next round, whatever part of it went to the output.
        std::copy(digest, digest + kSm3DigestSize, input);
        OPENSSL_cleanse(digest, sizeof digest);
        previous = kSm3DigestSize;
        done += take;
    }
    return true;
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

QByteArray hmacSm3(const SecretBytes &key, const QByteArray &first, const QByteArray &second)
{
    QByteArray tag(kSm3DigestSize, Qt::Uninitialized);
    // Gives the same tag as one MAC over the joined bytes, so the boundary between first and
    // second is not authenticated: "ab" with "c" matches "a" with "bc".
    return hmacInto(key.constData(), key.size(), first.constData(), first.size(), second.constData(),
                    second.size(), tag.data())
        ? tag
        : QByteArray();
}

SecretBytes hmacSm3Secret(const SecretBytes &key, const QByteArray &first, const QByteArray &second)
{
    SecretBytes tag = SecretBytes::ofSize(kSm3DigestSize);
    return hmacInto(key.constData(), key.size(), first.constData(), first.size(), second.constData(),
                    second.size(), tag.data())
        ? tag
        : SecretBytes();
}

SecretBytes hmacSm3Secret(const SecretBytes &key, const QByteArray &data)
{
    SecretBytes tag = SecretBytes::ofSize(kSm3DigestSize);
    return hmacInto(key.constData(), key.size(), data, tag.data()) ? tag : SecretBytes();
}

QByteArray hkdfSm3(const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info,
                   int length)
{
    // Tested here as well as in hkdfInto, so that a refused length never reaches the allocation.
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
    // On failure this buffer, perhaps partly filled with key bytes, is wiped as it goes out of
    // scope.
    SecretBytes output = SecretBytes::ofSize(length);
    return hkdfInto(inputKey.constData(), inputKey.size(), salt, info, length, output.data())
        ? output
        : SecretBytes();
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The emptiness test is needed because comparing zero bytes reports equality. Differing sizes
    // return at once, so only the contents are compared in constant time, not the length.
    return !a.isEmpty() && a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
