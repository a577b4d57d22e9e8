#include "storage_fixture.h"

#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "storage/treedeletion.h"
#include "support/raw_leveldb.h"
#include "crypto/sm4.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <leveldb/db.h>
#include <openssl/evp.h>

#include <memory>
#include <thread>

using namespace Local;

namespace {

const QByteArray kHeadKey = fromHex("0123456789abcdeffedcba98765432100f1e2d3c4b5a69788796a5b4c3d2e1f0");

QByteArray rawGet(const QString& path, const QByteArray& key) {
    auto db = openRaw(path);
    std::string value;
    if (!db || !db->Get(leveldb::ReadOptions(), key.toStdString(), &value).ok()) {
        return QByteArray();
    }
    return QByteArray::fromStdString(value);
}

void rawPut(const QString& path, const QByteArray& key, const QByteArray& value) {
    auto db = openRaw(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Put(leveldb::WriteOptions(), key.toStdString(), value.toStdString()).ok());
}

// SM4-CBC with PKCS#7 straight from OpenSSL, independent of the code under test.
QByteArray sm4Cbc(const QByteArray& plain, const QByteArray& key, const QByteArray& iv) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray out(plain.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_EncryptInit_ex(ctx, EVP_sm4_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.constData()), plain.size());
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(n + tail);
    return out;
}

class DatabaseTest : public StorageFolderTest {
protected:
    void TearDown() override {
        closeDb();
        StorageFolderTest::TearDown();
    }
    QString infoPath() const { return dataPath("7C50D7C26079AC0C00/"); }
    QString messagePath() const { return dataPath("02A302B273F3960800/"); }
};

}  // namespace

TEST(DatabaseNamesTest, FolderNamesOfAnAccount) {
    EXPECT_EQ(dbFolderName("abc"), "7C50D7C26079AC0C00");
    EXPECT_EQ(dbFolderName("abcmessage"), "02A302B273F3960800");
    EXPECT_EQ(oldDbFolderName("abc"), "09100589C32DF40B");
}

TEST_F(DatabaseTest, FirstOpenCreatesBothDatabasesWithTheVersionEntry) {
    ASSERT_TRUE(QDir(dataPath("")).removeRecursively());
    ASSERT_TRUE(openDb("abc", kHeadKey));
    ASSERT_TRUE(infoDbPut("user:settings:1", 7));
    closeDb();
    EXPECT_EQ(rawGet(infoPath(), "velk:db:version"), "2.2.14");
    EXPECT_EQ(rawGet(messagePath(), "velk:db:version"), "2.2.14");

    // A database that holds entries gets no new version entry.
    auto db = openRaw(infoPath());
    ASSERT_TRUE(db->Delete(leveldb::WriteOptions(), "velk:db:version").ok());
    db.reset();
    ASSERT_TRUE(openDb("abc", kHeadKey));
    closeDb();
    EXPECT_TRUE(rawGet(infoPath(), "velk:db:version").isNull());
}

TEST_F(DatabaseTest, ValuesAreSm4CbcOfTheSerialisedVariant) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    const QVariantMap value{{"name", "Alice"}, {"id", 42}};
    ASSERT_TRUE(infoDbPut("user:1:name", value));
    ASSERT_TRUE(messageDbPut("message:1:2", QByteArray(16, 'x')));
    EXPECT_EQ(infoDbGet("user:1:name"), QVariant(value));
    closeDb();
    EXPECT_EQ(rawGet(infoPath(), "user:1:name"),
              sm4Cbc(serialised(value), kHeadKey.left(16), kHeadKey.mid(16, 16)));
    EXPECT_EQ(rawGet(messagePath(), "message:1:2"),
              sm4Cbc(serialised(QByteArray(16, 'x')), kHeadKey.left(16), kHeadKey.mid(16, 16)));
}

TEST_F(DatabaseTest, ClosedDatabaseEmptyKeyAndShortHeadKeyAreRefused) {
    EXPECT_FALSE(infoDbGet("k").isValid());
    EXPECT_FALSE(infoDbPut("k", 1));
    EXPECT_FALSE(messageDbRemove("k"));
    ASSERT_TRUE(openDb("abc", kHeadKey));
    EXPECT_FALSE(infoDbGet("").isValid());
    EXPECT_FALSE(messageDbPut("", 1));
    EXPECT_FALSE(infoDbRemove(""));
    closeDb();

    // An empty head key (its derivation failed): nothing is written in a form
    // no later key could read.
    ASSERT_TRUE(openDb("abc", QByteArray()));
    EXPECT_FALSE(infoDbPut("k", 1));
    EXPECT_FALSE(infoDbGet("velk:db:version").isValid());
    closeDb();
    EXPECT_TRUE(rawGet(infoPath(), "k").isNull());
}

TEST_F(DatabaseTest, CachedReadsSeeLaterPutsAndRemoves) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    ASSERT_TRUE(infoDbPut("a", 1));
    ASSERT_TRUE(infoDbPut("b", 1));
    EXPECT_EQ(infoDbGet("a", true), QVariant(1));
    ASSERT_TRUE(infoDbPut("a", 2));
    EXPECT_EQ(infoDbGet("a", true), QVariant(2));
    ASSERT_TRUE(infoDbRemove("a"));
    EXPECT_FALSE(infoDbGet("a", true).isValid());

    closeDb();
}

TEST_F(DatabaseTest, BatchesWriteAllTheirEntriesOrNone) {
    EXPECT_FALSE(messageDbWrite(DbBatch()));  // closed
    ASSERT_TRUE(openDb("abc", kHeadKey));
    ASSERT_TRUE(messageDbPut("old", 1));
    EXPECT_EQ(messageDbGet("a", true), QVariant());
    DbBatch batch;
    batch.put("a", 1);
    batch.put("b", QStringLiteral("two"));
    batch.remove("old");
    ASSERT_TRUE(messageDbWrite(batch));
    EXPECT_EQ(messageDbGet("a", true), QVariant(1));
    EXPECT_EQ(messageDbGet("b"), QVariant(QStringLiteral("two")));
    EXPECT_FALSE(messageDbGet("old").isValid());

    DbBatch torn;
    torn.put("a", 2);
    torn.put("", 3);
    EXPECT_FALSE(messageDbWrite(torn));
    EXPECT_EQ(messageDbGet("a", true), QVariant(1));
    EXPECT_TRUE(infoDbWrite(DbBatch()));
}

TEST_F(DatabaseTest, TheReadCacheKeepsOnlyItsBoundAndStaysRight) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    // 40 values of 512 kB: five times what the cache may hold.
    const QByteArray big(512 * 1024, 'v');
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(messageDbPut(QStringLiteral("k%1").arg(i), big + QByteArray::number(i)));
        ASSERT_EQ(messageDbGet(QStringLiteral("k%1").arg(i), true), QVariant(big + QByteArray::number(i)));
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(messageDbGet(QStringLiteral("k%1").arg(i), true), QVariant(big + QByteArray::number(i)));
    }
    ASSERT_TRUE(messageDbPut("k0", 0));
    EXPECT_EQ(messageDbGet("k0", true), QVariant(0));
}

TEST_F(DatabaseTest, UndecipherableEntriesReadInvalid) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    closeDb();
    rawPut(infoPath(), "bad", "not enciphered at all!");
    rawPut(messagePath(), "bad", "not enciphered at all!");
    ASSERT_TRUE(openDb("abc", kHeadKey));
    EXPECT_FALSE(infoDbGet("bad", true).isValid());
    EXPECT_FALSE(messageDbGet("bad", true).isValid());
    EXPECT_FALSE(infoDbGet("velk:db:version").isValid());
    closeDb();

    // Repaired behind the layer, the entry reads again.
    const QByteArray good = sm4Cbc(serialised(5), kHeadKey.left(16), kHeadKey.mid(16, 16));
    rawPut(messagePath(), "bad", good);
    ASSERT_TRUE(openDb("abc", kHeadKey));
    EXPECT_EQ(messageDbGet("bad", true), QVariant(5));

    // Same head key, wrong one: invalid.
    closeDb();
    QByteArray otherKey = kHeadKey;
    otherKey[0] = char(otherKey[0] ^ 1);
    ASSERT_TRUE(openDb("abc", otherKey));
    EXPECT_FALSE(messageDbGet("bad").isValid());
}

TEST_F(DatabaseTest, RemoveDeletesBothFoldersOnlyWhenClosed) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    removeDb("abc");
    EXPECT_TRUE(QFile::exists(infoPath()));
    closeDb();
    removeDb("abc");
    EXPECT_FALSE(QFile::exists(infoPath()));
    EXPECT_FALSE(QFile::exists(messagePath()));
}

TEST_F(DatabaseTest, MessageDatabaseThatCannotOpenClosesBothSoARetryOpens) {
    ASSERT_TRUE(QDir().mkpath(messagePath()));
    auto holder = openRaw(messagePath(), true);  // holds the lock
    ASSERT_TRUE(holder);
    LogCapture log;
    EXPECT_FALSE(openDb("abc", kHeadKey));
    EXPECT_TRUE(log.contains("open message db file failed"));
    EXPECT_FALSE(infoDbPut("k", 1));
    EXPECT_FALSE(messageDbPut("k", 1));
    // Nothing of this process still holds the info database's lock.
    EXPECT_TRUE(openRaw(infoPath()));
    holder.reset();
    ASSERT_TRUE(openDb("abc", kHeadKey));
    EXPECT_TRUE(infoDbPut("k", 1));
    EXPECT_TRUE(messageDbPut("k", 1));
}

TEST_F(DatabaseTest, ConcurrentCallersSeeWholeValues) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int i = 0; i < 300; ++i) {
                const QString key = QStringLiteral("k:%1:%2").arg(t).arg(i % 10);
                const QString value = QString(50, QChar('a' + t)) + QString::number(i);
                messageDbPut(key, value);
                if (messageDbGet(key, i % 2).toString() != value) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(DatabaseCipherTest, ValuesUseSm4AsInTheStandardVector) {
    // GB/T 32907: with a zero vector the first CBC block is the standard
    // single-block encryption; PKCS#7 then adds a whole block.
    const QByteArray key = fromHex("0123456789abcdeffedcba9876543210");
    QByteArray cipher;
    ASSERT_TRUE(sm4EncryptWithKey(key, cipher, key + QByteArray(16, '\0')));
    ASSERT_EQ(cipher.size(), 32);
    EXPECT_EQ(cipher.left(16).toHex(), "681edf34d206965e86b3e94f536e4246");
}

TEST(TreeDeletionTest, RemovesEverythingBelowButNeverFollowsLinks) {
    QTemporaryDir dir;
    const QString tree = dir.path() + "/tree/";
    const QString outside = dir.path() + "/outside/";
    ASSERT_TRUE(QDir().mkpath(tree + "a/b"));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeAll(tree + "a/b/file", "x");
    writeAll(outside + "kept", "y");
    ASSERT_TRUE(QFile::link(outside, tree + "a/link"));
    EXPECT_TRUE(deleteTreePermanently(tree));
    EXPECT_FALSE(QFile::exists(tree));
    EXPECT_TRUE(QFile::exists(outside + "kept"));
    EXPECT_TRUE(deleteTreePermanently(tree));
}
