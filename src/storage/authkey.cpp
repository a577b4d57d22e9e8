/*
 * Holds the local key and turns it, record by record, into an AES key and IGE vector.
 * createLocalKey stretches a passcode into 256 bytes and passes them to setKey; aesEncryptLocal
 * and aesDecryptLocal share aesLocal, which calls prepareAES and then aesIge. Deciphering works
 * only with the same key and message key that enciphered the record.
 */
#include "storage/authkey.h"

#include "core/logs.h"

#include "storage/aesige.h"

#include <QCryptographicHash>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace Local {
namespace {

// Hashes the parts as if they were joined, without building a joined copy of key bytes.
QByteArray sha1(std::initializer_list<QByteArray> parts) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QByteArray& part : parts) {
        hash.addData(part);
    }
    return hash.result();
}

bool aesLocal(const unsigned char* source, unsigned char* destination, int length, const AuthKey& key,
              const unsigned char* msgKey, bool encrypt) {
    unsigned char aesKey[32];
    unsigned char aesIv[32];
    // A negative length is refused before the cast to size_t, which would turn -1 into a huge
    // count.
    if (length < 0 || !prepareAES(key, msgKey, aesKey, aesIv)) {
        return false;
    }
    const bool ok = aesIge(source, destination, std::size_t(length), aesKey, 256, aesIv, encrypt);
    OPENSSL_cleanse(aesKey, sizeof(aesKey));
    OPENSSL_cleanse(aesIv, sizeof(aesIv));
    return ok;
}

}  // namespace

AuthKey::~AuthKey() {
    OPENSSL_cleanse(key_.data(), key_.size());
}

bool AuthKey::setKey(const QByteArray& bytes) {
    if (bytes.size() != kSize) {
        return false;
    }
    std::copy(bytes.cbegin(), bytes.cend(), key_.begin());
    keyId_ = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).mid(12, 8);
    created_ = true;
    return true;
}

// After this prepareAES refuses the key until setKey succeeds again.
void AuthKey::clear() {
    OPENSSL_cleanse(key_.data(), key_.size());
    keyId_.clear();
    created_ = false;
}

// Gives 256 zero bytes while no key is set, so created() has to be asked first.
QByteArray AuthKey::bytes() const {
    return QByteArray(reinterpret_cast<const char*>(key_.data()), kSize);
}

bool createLocalKey(const QByteArray& passcode, const QByteArray& salt, AuthKey* key) {
    const int iterations = passcode.isEmpty() ? 4 : 4000;
    QByteArray derived(AuthKey::kSize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC_SHA1(passcode.constData(), passcode.size(),
                               reinterpret_cast<const unsigned char*>(salt.constData()), salt.size(),
                               iterations, derived.size(),
                               reinterpret_cast<unsigned char*>(derived.data())) != 1) {
        return false;
    }
    // setKey copies the bytes, so the derived buffer can be wiped right after.
    const bool ok = key->setKey(derived);
    OPENSSL_cleanse(derived.data(), size_t(derived.size()));
    return ok;
}

bool prepareAES(const AuthKey& key, const unsigned char* msgKey, unsigned char* aesKey,
                unsigned char* aesIv) {
    if (!key.created()) {
        LOG_WARNING(QStringLiteral("QNP Auth key is used in %1 without being created")
                                 .arg(QStringLiteral("prepareAES(.., %1)").arg(0)));
        return false;
    }
    // A view of the key's bytes from one offset up to, not including, the other: k(8, 40) is 32
    // bytes. Nothing is copied, so a view must not outlive key.
    const auto k = [&key](int from, int to) {
        return QByteArray::fromRawData(reinterpret_cast<const char*>(key.data()) + from, to - from);
    };
    const QByteArray m = QByteArray::fromRawData(reinterpret_cast<const char*>(msgKey), 16);
    const QByteArray a = sha1({m, k(8, 40)});
    const QByteArray b = sha1({k(40, 56), m, k(56, 72)});
    const QByteArray c = sha1({k(72, 104), m});
    const QByteArray d = sha1({m, k(104, 136)});
    // The cuts fill the buffers exactly: 8 + 12 + 12 = 32 bytes of key and 12 + 8 + 4 + 8 = 32
    // bytes of vector. Changing an offset here or in the hashes above makes records already
    // written undecipherable.
    const QByteArray keyBytes = a.left(8) + b.mid(8, 12) + c.mid(4, 12);
    const QByteArray ivBytes = a.mid(8, 12) + b.left(8) + c.mid(16, 4) + d.left(8);
    std::copy(keyBytes.cbegin(), keyBytes.cend(), aesKey);
    std::copy(ivBytes.cbegin(), ivBytes.cend(), aesIv);
    return true;
}

bool aesEncryptLocal(const unsigned char* source, unsigned char* destination, int length,
                     const AuthKey& key, const unsigned char* msgKey) {
    return aesLocal(source, destination, length, key, msgKey, true);
}

bool aesDecryptLocal(const unsigned char* source, unsigned char* destination, int length,
                     const AuthKey& key, const unsigned char* msgKey) {
    return aesLocal(source, destination, length, key, msgKey, false);
}

}  // namespace Local
