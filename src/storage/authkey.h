#pragma once

#include <QByteArray>
#include <array>

namespace Local {

// A 256-byte local key. Its bytes never leave memory in the clear.
class AuthKey {
public:
    static constexpr int kSize = 256;

    AuthKey() = default;
    ~AuthKey();
    AuthKey(const AuthKey&) = default;
    AuthKey& operator=(const AuthKey&) = default;

    // Takes exactly kSize bytes; false (key unchanged) for any other size.
    bool setKey(const QByteArray& bytes);
    // Forgets the key and wipes its bytes.
    void clear();

    bool created() const { return created_; }
    const unsigned char* data() const { return key_.data(); }
    QByteArray bytes() const;
    // Bytes 12 to 19 of the key's SHA-1.
    QByteArray keyId() const { return keyId_; }

private:
    std::array<unsigned char, kSize> key_{};
    QByteArray keyId_;
    bool created_ = false;
};

// PBKDF2-HMAC-SHA1 of the passcode and the 32-byte salt (4000 iterations for
// a passcode, 4 for an empty one), 256 bytes long, set into key.
bool createLocalKey(const QByteArray& passcode, const QByteArray& salt, AuthKey* key);

// The AES-256 key and the 32-byte IGE vector for one record from the key and
// the record's 16-byte message key. False, with a log line, when the key was
// never created.
bool prepareAES(const AuthKey& key, const unsigned char* msgKey, unsigned char* aesKey,
                unsigned char* aesIv);

// AES-256-IGE over length bytes (a multiple of 16) under the prepared key.
bool aesEncryptLocal(const unsigned char* source, unsigned char* destination, int length,
                     const AuthKey& key, const unsigned char* msgKey);
bool aesDecryptLocal(const unsigned char* source, unsigned char* destination, int length,
                     const AuthKey& key, const unsigned char* msgKey);

}  // namespace Local
