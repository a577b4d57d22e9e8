#include "storage_fixture.h"

#include "storage/aesige.h"
#include "storage/authkey.h"
#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/filewritedescriptor.h"
#include "storage/localkeys.h"
#include "storage/randombytes.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QtEndian>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>

using namespace Local;

namespace {

// PBKDF2-HMAC-SHA1 written out from its definition, to check the key
// derivation against something other than the library it calls.
QByteArray referencePbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        char index[4];
        qToBigEndian(block, index);
        QByteArray u = QMessageAuthenticationCode::hash(salt + QByteArray(index, 4), password,
                                                        QCryptographicHash::Sha1);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = QMessageAuthenticationCode::hash(u, password, QCryptographicHash::Sha1);
            for (int j = 0; j < t.size(); ++j) {
                t[j] = char(t[j] ^ u[j]);
            }
        }
        out += t;
    }
    return out.left(length);
}

QByteArray sha1(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

AuthKey keyFromSeed(char seed) {
    QByteArray bytes(AuthKey::kSize, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(seed + i * 7);
    }
    AuthKey key;
    key.setKey(bytes);
    return key;
}

QByteArray encryptRecord(const QByteArray& content, const AuthKey& key) {
    EncryptedDescriptor record(content.size());
    record.stream.writeRawData(content.constData(), content.size());
    QByteArray stored;
    EXPECT_TRUE(prepareEncrypted(record, key, &stored));
    return stored;
}

}  // namespace

TEST(LocalKeyTest, ReferencePbkdf2MatchesRfc6070) {
    EXPECT_EQ(referencePbkdf2("password", "salt", 1, 20).toHex(), "0c60c80f961f0e71f3a9b524af6012062fe037a6");
    EXPECT_EQ(referencePbkdf2("password", "salt", 2, 20).toHex(), "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
    EXPECT_EQ(referencePbkdf2("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25).toHex(),
              "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
}

TEST(LocalKeyTest, PasscodeKeysUse4000IterationsAndEmptyOnes4) {
    const QByteArray salt = fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    AuthKey key;
    ASSERT_TRUE(createLocalKey("passcode", salt, &key));
    EXPECT_EQ(key.bytes(), referencePbkdf2("passcode", salt, 4000, 256));
    ASSERT_TRUE(createLocalKey(QByteArray(), salt, &key));
    EXPECT_EQ(key.bytes(), referencePbkdf2(QByteArray(), salt, 4, 256));
    EXPECT_EQ(key.keyId(), sha1(key.bytes()).mid(12, 8));
    EXPECT_EQ(sha1("abc").toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(LocalKeyTest, AesIgeMatchesTheStandardVectorsAndOpenSsl) {
    struct Vector { const char* key; const char* iv; const char* plain; const char* cipher; };
    const Vector vectors[] = {
        {"000102030405060708090a0b0c0d0e0f",
         "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "0000000000000000000000000000000000000000000000000000000000000000",
         "1a8519a6557be652e9da8e43da4ef4453cf456b4ca488aa383c79c98b34797cb"},
        {"5468697320697320616e20696d706c65",
         "6d656e746174696f6e206f6620494745206d6f646520666f72204f70656e5353",
         "99706487a1cde613bc6de0b6f24b1c7aa448c8b9c3403e3467a8cad89340f53b",
         "4c2e204c6574277320686f70652042656e20676f74206974207269676874210a"},
    };
    for (const Vector& v : vectors) {
        const QByteArray key = fromHex(v.key), iv = fromHex(v.iv), plain = fromHex(v.plain);
        QByteArray out(plain.size(), '\0');
        const auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
        ASSERT_TRUE(aesIge(u(plain), reinterpret_cast<unsigned char*>(out.data()), size_t(plain.size()), u(key),
                           128, u(iv), true));
        EXPECT_EQ(out.toHex().toStdString(), std::string(v.cipher));
        ASSERT_TRUE(aesIge(u(out), reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), u(key), 128,
                           u(iv), false));
        EXPECT_EQ(out, plain);
    }

    // AES-256 against OpenSSL's own IGE routine, both ways.
    const QByteArray key = randomBytes(32), iv = randomBytes(32), plain = randomBytes(16 * 37);
    for (const bool encrypt : {true, false}) {
        AES_KEY schedule;
        if (encrypt) {
            AES_set_encrypt_key(reinterpret_cast<const unsigned char*>(key.constData()), 256, &schedule);
        } else {
            AES_set_decrypt_key(reinterpret_cast<const unsigned char*>(key.constData()), 256, &schedule);
        }
        QByteArray expected(plain.size(), '\0'), actual(plain.size(), '\0');
        QByteArray ivCopy = iv;
        AES_ige_encrypt(reinterpret_cast<const unsigned char*>(plain.constData()),
                        reinterpret_cast<unsigned char*>(expected.data()), size_t(plain.size()), &schedule,
                        reinterpret_cast<unsigned char*>(ivCopy.data()), encrypt ? AES_ENCRYPT : AES_DECRYPT);
        ASSERT_TRUE(aesIge(reinterpret_cast<const unsigned char*>(plain.constData()),
                           reinterpret_cast<unsigned char*>(actual.data()), size_t(plain.size()),
                           reinterpret_cast<const unsigned char*>(key.constData()), 256,
                           reinterpret_cast<const unsigned char*>(iv.constData()), encrypt));
        EXPECT_EQ(actual, expected) << encrypt;
    }
}

TEST(LocalKeyTest, AesKeyAndVectorComeFromFourDigestsOfKeySlices) {
    const AuthKey key = keyFromSeed(3);
    const QByteArray m = fromHex("00112233445566778899aabbccddeeff");
    const QByteArray k = key.bytes();
    const QByteArray a = sha1(m + k.mid(8, 32)), b = sha1(k.mid(40, 16) + m + k.mid(56, 16)),
                     c = sha1(k.mid(72, 32) + m), d = sha1(m + k.mid(104, 32));
    unsigned char aesKey[32], aesIv[32];
    ASSERT_TRUE(prepareAES(key, reinterpret_cast<const unsigned char*>(m.constData()), aesKey, aesIv));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(aesKey), 32), a.left(8) + b.mid(8, 12) + c.mid(4, 12));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(aesIv), 32), a.mid(8, 12) + b.left(8) + c.mid(16, 4) + d.left(8));

    AuthKey unset;
    EXPECT_FALSE(prepareAES(unset, reinterpret_cast<const unsigned char*>(m.constData()), aesKey, aesIv));
}

TEST(LocalKeyTest, RecordLayoutPaddingAndChecks) {
    const AuthKey key = keyFromSeed(1);
    const AuthKey other = keyFromSeed(2);

    // 12 bytes of content: L = 16, no padding, a 32-byte block that is the
    // message key and the IGE ciphertext of exactly that plaintext.
    const QByteArray content12 = "twelve bytes";
    const QByteArray stored12 = encryptRecord(content12, key);
    ASSERT_EQ(stored12.size(), 32);
    const QByteArray plain12 = fromHex("10000000") + content12;
    EXPECT_EQ(stored12.left(16), sha1(plain12).left(16));
    EXPECT_EQ(encryptRecord(content12, key), stored12);

    EncryptedDescriptor read;
    ASSERT_TRUE(decryptLocal(read, stored12, key));
    EXPECT_EQ(read.data, plain12);
    char buffer[12];
    EXPECT_EQ(read.stream.readRawData(buffer, 12), 12);
    EXPECT_EQ(QByteArray(buffer, 12), content12);

    // Empty content: L = 4 with 12 random bytes; accepted, and padding makes
    // every encryption different.
    const QByteArray empty1 = encryptRecord(QByteArray(), key);
    const QByteArray empty2 = encryptRecord(QByteArray(), key);
    EXPECT_EQ(empty1.size(), 32);
    EXPECT_NE(empty1, empty2);
    EncryptedDescriptor emptyRead;
    ASSERT_TRUE(decryptLocal(emptyRead, empty1, key));
    EXPECT_EQ(emptyRead.data, fromHex("04000000"));

    LogCapture log;
    EncryptedDescriptor refused;
    EXPECT_FALSE(decryptLocal(refused, stored12.left(16), key));
    EXPECT_TRUE(log.contains("bad encrypted part size: 16"));
    EXPECT_FALSE(decryptLocal(refused, stored12.left(31), key));
    EXPECT_FALSE(decryptLocal(refused, stored12, other));
    EXPECT_TRUE(log.contains("bad decrypt key"));
    EXPECT_FALSE(log.contains("bad decrypted part size"));
}

TEST(LocalKeyTest, ImpossibleLengthIsRefused) {
    const AuthKey key = keyFromSeed(5);
    // A plaintext whose length field claims fewer bytes than its last block.
    for (const quint32 claimed : {3u, 16u, 33u}) {
        QByteArray plain(32, 'p');
        qToLittleEndian(claimed, plain.data());
        const QByteArray msgKey = sha1(plain).left(16);
        QByteArray cipher(plain.size(), '\0');
        ASSERT_TRUE(aesEncryptLocal(reinterpret_cast<const unsigned char*>(plain.constData()),
                                    reinterpret_cast<unsigned char*>(cipher.data()), plain.size(), key,
                                    reinterpret_cast<const unsigned char*>(msgKey.constData())));
        LogCapture log;
        EncryptedDescriptor read;
        EXPECT_FALSE(decryptLocal(read, msgKey + cipher, key)) << claimed;
        EXPECT_TRUE(log.contains("bad decrypted part size")) << claimed;
    }
}

using EncryptedFileTest = StorageFolderTest;

TEST_F(EncryptedFileTest, KeyedFileRoundTripsUnderTheLocalKey) {
    ASSERT_TRUE(localKey().setKey(randomBytes(AuthKey::kSize)));
    {
        FileWriteDescriptor file(QStringLiteral("1000000000000000"), FileOption::User | FileOption::Safe);
        EncryptedDescriptor record(64);
        record.stream << QString("peer") << qint32(42);
        ASSERT_TRUE(file.writeEncrypted(record, localKey()));
        ASSERT_TRUE(file.finish());
    }
    FileReadDescriptor file;
    ASSERT_TRUE(readEncryptedFile(file, FileKey(1), FileOption::User | FileOption::Safe));
    QString peer;
    qint32 number = 0;
    file.stream >> peer >> number;
    EXPECT_EQ(peer, "peer");
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(file.stream.atEnd());

    localKey().setKey(randomBytes(AuthKey::kSize));
    FileReadDescriptor wrongKey;
    EXPECT_FALSE(readEncryptedFile(wrongKey, FileKey(1), FileOption::User | FileOption::Safe));
    EXPECT_EQ(wrongKey.version, 0);
    localKey().clear();
}
