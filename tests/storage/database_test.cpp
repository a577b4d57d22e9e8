#include "storage_fixture.h"

#include "core/app_version.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "storage/treedeletion.h"
#include "support/raw_leveldb.h"
#include "support/reference_sm4.h"
#include "crypto/sm4.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <leveldb/db.h>
#include <leveldb/filter_policy.h>

#include <atomic>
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

QByteArray sm4Cbc(const QByteArray& plain, const QByteArray& key, const QByteArray& iv) {
    return referenceSm4Cbc(true, plain, key, iv);
}

// The bloom filter leveldb ships, counting the tables' filters it is asked:
// leveldb asks only the filters a table carries under the policy's name.
class CountingBloomFilter : public leveldb::FilterPolicy {
public:
    const char* Name() const override { return bloom_->Name(); }
    void CreateFilter(const leveldb::Slice* keys, int n, std::string* filter) const override {
        bloom_->CreateFilter(keys, n, filter);
    }
    bool KeyMayMatch(const leveldb::Slice& key, const leveldb::Slice& filter) const override {
        ++asked;
        return bloom_->KeyMayMatch(key, filter);
    }
    mutable int asked = 0;

private:
    const std::unique_ptr<const leveldb::FilterPolicy> bloom_{leveldb::NewBloomFilterPolicy(10)};
};

// How many filters a look-up of an absent key consults, in a leveldb given
// the bloom filter; 0 when no table in reach carries one.
int filtersAsked(const QString& path, const std::string& absentKey) {
    CountingBloomFilter filter;
    leveldb::Options options;
    options.filter_policy = &filter;
    leveldb::DB* opened = nullptr;
    if (!leveldb::DB::Open(options, QFile::encodeName(path).toStdString(), &opened).ok()) {
        return -1;
    }
    const std::unique_ptr<leveldb::DB> db(opened);
    std::string value;
    if (!db->Get(leveldb::ReadOptions(), absentKey, &value).IsNotFound()) {
        return -1;
    }
    return filter.asked;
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
    EXPECT_EQ(rawGet(infoPath(), "velk:db:version"), Core::kAppVersion);
    EXPECT_EQ(rawGet(messagePath(), "velk:db:version"), Core::kAppVersion);

    // A database that holds entries gets no new version entry.
    auto db = openRaw(infoPath());
    ASSERT_TRUE(db->Delete(leveldb::WriteOptions(), "velk:db:version").ok());
    db.reset();
    ASSERT_TRUE(openDb("abc", kHeadKey));
    closeDb();
    EXPECT_TRUE(rawGet(infoPath(), "velk:db:version").isNull());
}

// The stored form is the one earlier versions wrote (QDataStream 5.4 of the
// variant under SM4-CBC), built here independently: what is written matches
// it byte for byte, one value or a batch of many, and entries written in it
// read back.
TEST_F(DatabaseTest, StoredFormsAreSm4CbcOfTheSerialisedVariantBothWays) {
    const QList<QVariant> values = {
        QStringLiteral("Alice"), QString(), QString(""), QStringLiteral("\u00e9t\u00e9 \U0001F600 \u4e2d"),
        QString(40, QChar('n')), 0, -7, 4000000000u, -(qlonglong(1) << 40), qulonglong(1) << 63, true, false,
        1.25, QByteArray(16, 'x'), QByteArray(), QByteArray("\0\xff", 2),
        QStringList{QStringLiteral("u1"), QString(), QString("")}, QStringList(),
        QVariant(QVariant::String), QVariant(),
        QVariantMap{{"name", "Alice"}, {"id", 42}}, QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC),
        QVariant(1.5f)};
    const auto independent = [](const QVariant& value) {
        return sm4Cbc(serialised(value), kHeadKey.left(16), kHeadKey.mid(16, 16));
    };
    ASSERT_TRUE(openDb("abc", kHeadKey));
    DbBatch batch;
    for (int i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(infoDbPut(QStringLiteral("single:%1").arg(i), values.at(i)));
        batch.put(QStringLiteral("batch:%1").arg(i), values.at(i));
    }
    ASSERT_TRUE(messageDbWrite(batch));
    closeDb();
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray expected = independent(values.at(i));
        EXPECT_EQ(rawGet(infoPath(), QByteArray("single:") + QByteArray::number(i)).toHex(), expected.toHex()) << i;
        EXPECT_EQ(rawGet(messagePath(), QByteArray("batch:") + QByteArray::number(i)).toHex(), expected.toHex()) << i;
        rawPut(infoPath(), QByteArray("earlier:") + QByteArray::number(i), expected);
    }
    ASSERT_TRUE(openDb("abc", kHeadKey));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant read = infoDbGet(QStringLiteral("earlier:%1").arg(i));
        EXPECT_EQ(serialised(read).toHex(), serialised(values.at(i)).toHex()) << i;
    }
    // A key outside ASCII is stored under its UTF-8 form.
    ASSERT_TRUE(infoDbPut(QStringLiteral("peer:\u00e9:name"), 1));
    closeDb();
    EXPECT_EQ(rawGet(infoPath(), QStringLiteral("peer:\u00e9:name").toUtf8()), independent(1));
}

// A batch of a catch-up's size is made in parts on several threads: every
// entry still gets the form it would get alone, and removals in between
// still remove.
TEST_F(DatabaseTest, ALargeBatchStoresEveryEntryAsItWouldAlone) {
    constexpr int kEntries = 1000;
    const auto valueOf = [](int i) {
        switch (i % 4) {
        case 0:
            return QVariant(QString(i % 97, QChar('a' + i % 26)));
        case 1:
            return QVariant(i);
        case 2:
            return QVariant(QByteArray(i % 53, char(i)));
        default:
            return QVariant(QStringList{QString::number(i), QString()});
        }
    };
    const auto removed = [](int i) { return i % 7 == 3; };
    const auto keyOf = [](int i) { return QStringLiteral("many:%1").arg(i); };
    ASSERT_TRUE(openDb("abc", kHeadKey));
    for (int i = 0; i < kEntries; ++i) {
        if (removed(i)) {
            ASSERT_TRUE(messageDbPut(keyOf(i), QStringLiteral("before")));
        }
    }
    DbBatch batch;
    for (int i = 0; i < kEntries; ++i) {
        if (removed(i)) {
            batch.remove(keyOf(i));
        } else {
            batch.put(keyOf(i), valueOf(i));
        }
    }
    ASSERT_TRUE(messageDbWrite(batch));
    closeDb();
    const auto db = openRaw(messagePath());
    ASSERT_TRUE(db);
    for (int i = 0; i < kEntries; ++i) {
        std::string stored;
        const leveldb::Status status = db->Get(leveldb::ReadOptions(), keyOf(i).toStdString(), &stored);
        if (removed(i)) {
            EXPECT_TRUE(status.IsNotFound()) << i;
            continue;
        }
        ASSERT_TRUE(status.ok()) << i;
        EXPECT_EQ(QByteArray::fromStdString(stored).toHex(),
                  sm4Cbc(serialised(valueOf(i)), kHeadKey.left(16), kHeadKey.mid(16, 16)).toHex())
            << i;
    }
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

// Tables of earlier versions carry no filter and read on; those written now
// carry one and read in a leveldb given none.
TEST_F(DatabaseTest, TablesWithAndWithoutAFilterReadInEitherLeveldb) {
    const auto key = [](int i) { return QByteArray("k:") + QByteArray::number(i).rightJustified(3, '0'); };
    const auto stored = [](int i) { return sm4Cbc(serialised(i), kHeadKey.left(16), kHeadKey.mid(16, 16)); };
    // Between keys of both kinds of table.
    const std::string absent = "k:100x";
    ASSERT_TRUE(openDb("abc", kHeadKey));
    closeDb();
    {
        auto db = openRaw(messagePath());
        ASSERT_TRUE(db);
        for (int i = 0; i < 200; i += 2) {
            ASSERT_TRUE(db->Put(leveldb::WriteOptions(), key(i).toStdString(), stored(i).toStdString()).ok());
        }
        db->CompactRange(nullptr, nullptr);
    }
    EXPECT_EQ(filtersAsked(messagePath(), absent), 0);

    ASSERT_TRUE(openDb("abc", kHeadKey));
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(messageDbGet(QString::fromLatin1(key(i))), i % 2 ? QVariant() : QVariant(i)) << i;
        if (i % 2) {
            ASSERT_TRUE(messageDbPut(QString::fromLatin1(key(i)), i));
        }
    }
    closeDb();
    // The reopening writes the log's entries into a table.
    ASSERT_TRUE(openDb("abc", kHeadKey));
    closeDb();
    EXPECT_GT(filtersAsked(messagePath(), absent), 0);

    {
        auto db = openRaw(messagePath());
        ASSERT_TRUE(db);
        std::string value;
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(db->Get(leveldb::ReadOptions(), key(i).toStdString(), &value).ok()) << i;
            EXPECT_EQ(QByteArray::fromStdString(value).toHex(), stored(i).toHex()) << i;
        }
        EXPECT_TRUE(db->Get(leveldb::ReadOptions(), absent, &value).IsNotFound());
    }
    ASSERT_TRUE(openDb("abc", kHeadKey));
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(messageDbGet(QString::fromLatin1(key(i))), QVariant(i)) << i;
    }
    EXPECT_FALSE(messageDbGet(QString::fromStdString(absent)).isValid());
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

namespace {

// A name's key, and an empty key for no name.
QVector<QString> keysNamed(const QString& name) {
    return {name.isEmpty() ? QString() : QStringLiteral("m:") + name};
}

QVector<QString> sameKey(const QString& name) { return {name}; }

// Keys of one round of look-ups ahead that writes race with.
QVector<QString> keysOfRound(int round) {
    QVector<QString> keys;
    for (int i = 0; i < 200; ++i) {
        keys.append(QStringLiteral("m:%1:%2").arg(round).arg(i));
    }
    return keys;
}

}  // namespace

// Keys looked up ahead answer as the database would, whatever is written
// after the look-up, on this thread or another, and whichever account is
// opened next.
TEST_F(DatabaseTest, KeysLookedUpAheadAnswerAsTheDatabase) {
    ASSERT_TRUE(openDb("def", kHeadKey));
    ASSERT_TRUE(messageDbPut("m:other", QStringLiteral("def's")));
    closeDb();
    ASSERT_TRUE(openDb("abc", kHeadKey));
    ASSERT_TRUE(messageDbPut("m:held", 1));
    {
        const MessageKeysAhead ahead({"held", "none", "put", "batch", "other", QString()}, keysNamed);
        // Time for the pool's threads to note what they found absent.
        QThread::msleep(100);
        EXPECT_EQ(messageDbGet("m:held"), QVariant(1));
        EXPECT_FALSE(messageDbGet("m:none").isValid());
        EXPECT_FALSE(messageDbGet("m:put", true).isValid());
        ASSERT_TRUE(messageDbPut("m:put", 2));
        EXPECT_EQ(messageDbGet("m:put"), QVariant(2));
        DbBatch batch;
        batch.put("m:batch", 3);
        ASSERT_TRUE(messageDbWrite(batch));
        EXPECT_EQ(messageDbGet("m:batch"), QVariant(3));
        // Absent in this account's database, held in the next one's.
        EXPECT_FALSE(messageDbGet("m:other").isValid());
        closeDb();
        ASSERT_TRUE(openDb("def", kHeadKey));
        EXPECT_EQ(messageDbGet("m:other"), QVariant(QStringLiteral("def's")));
    }
    EXPECT_FALSE(messageDbGet("m:none").isValid());
}

// A key written by another thread while it is being looked up ahead is
// never kept as absent, and a close waits for the look-up's reads.
TEST_F(DatabaseTest, KeysWrittenWhileLookedUpAheadReadTheirValues) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    for (int round = 0; round < 20; ++round) {
        const QVector<QString> keys = keysOfRound(round);
        const MessageKeysAhead ahead(keys, sameKey);
        std::thread writer([&keys] {
            for (const QString& key : keys) {
                messageDbPut(key, key);
            }
        });
        writer.join();
        QThread::msleep(5);
        int wrong = 0;
        for (const QString& key : keys) {
            wrong += messageDbGet(key).toString() != key;
        }
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
    QVector<QString> many;
    for (int i = 0; i < 5000; ++i) {
        many.append(QStringLiteral("m:unwritten:%1").arg(i));
    }
    const MessageKeysAhead ahead(many, sameKey);
    closeDb();
    EXPECT_FALSE(messageDbGet("m:unwritten:1").isValid());
}

// A commit handed behind is seen by every read made after the hand-over,
// the message batch before the info one, and a refused message batch keeps
// the info batch out too.
TEST_F(DatabaseTest, CommitsHandedBehindAreSeenByEveryLaterRead) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    ASSERT_TRUE(messageDbPut("m:cached", 1));
    EXPECT_EQ(messageDbGet("m:cached", true), QVariant(1));
    struct Outcome {
        std::atomic<int> calls{0};
        std::atomic<bool> message{false};
        std::atomic<bool> info{false};
    };
    const auto recordInto = [](Outcome& outcome) {
        return [&outcome](bool message, bool info) {
            outcome.message = message;
            outcome.info = info;
            ++outcome.calls;
        };
    };
    // The writer reports a commit's outcome just after it let the readers
    // waiting for it go on.
    const auto reported = [](const Outcome& outcome, int calls) {
        QElapsedTimer waited;
        waited.start();
        while (outcome.calls < calls && waited.elapsed() < 10000) {
            QThread::msleep(1);
        }
        return outcome.calls == calls;
    };
    Outcome written;
    for (int round = 0; round < 50; ++round) {
        DbBatch message;
        DbBatch info;
        for (int i = 0; i < 100; ++i) {
            message.put(QStringLiteral("m:%1:%2").arg(round).arg(i), i);
        }
        message.put("m:cached", round);
        info.put(QStringLiteral("i:%1").arg(round), round);
        writeBehind(std::move(message), std::move(info), recordInto(written));
        // A cached get, a key search and an info get each find it.
        EXPECT_EQ(messageDbGet("m:cached", true), QVariant(round));
        EXPECT_EQ(messageDbKeyNear(QStringLiteral("m:%1:").arg(round), QStringLiteral("m:%1;").arg(round), true),
                  QStringLiteral("m:%1:99").arg(round));
        EXPECT_EQ(infoDbGet(QStringLiteral("i:%1").arg(round)), QVariant(round));
    }
    EXPECT_TRUE(reported(written, 50));
    EXPECT_TRUE(written.message && written.info);

    Outcome refused;
    DbBatch badMessage;
    badMessage.put("m:refused", 1);
    badMessage.put(QString(), 2);
    DbBatch info;
    info.put("i:refused", 1);
    writeBehind(std::move(badMessage), std::move(info), recordInto(refused));
    EXPECT_FALSE(messageDbGet("m:refused").isValid());
    EXPECT_FALSE(infoDbGet("i:refused").isValid());
    EXPECT_TRUE(reported(refused, 1));
    EXPECT_FALSE(refused.message || refused.info);
}

// A key found absent ahead and then handed behind reads its value at once,
// and a look-up ahead made across the hand-over does not keep it absent.
TEST_F(DatabaseTest, KeysHandedBehindWhileLookedUpAheadReadTheirValues) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    for (int round = 0; round < 20; ++round) {
        const QVector<QString> keys = keysOfRound(round);
        const MessageKeysAhead ahead(keys, sameKey);
        // Some found absent before their commit is handed, some after.
        QThread::usleep(200);
        DbBatch batch;
        for (const QString& key : keys) {
            batch.put(key, key);
        }
        writeBehind(std::move(batch), DbBatch(), nullptr);
        int wrong = 0;
        for (const QString& key : keys) {
            wrong += messageDbGet(key).toString() != key;
        }
        QThread::msleep(2);
        for (const QString& key : keys) {
            wrong += messageDbGet(key).toString() != key;
        }
        EXPECT_EQ(wrong, 0) << "round " << round;
    }
}

// What follows the commits handed behind runs on the application's thread
// once they are written, at once when none is under way; a close writes
// every commit handed before it.
TEST_F(DatabaseTest, WorkAfterCommitsBehindFollowsTheirWrite) {
    ASSERT_TRUE(openDb("abc", kHeadKey));
    bool ranAtOnce = false;
    afterCommitsBehind([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);

    QVector<int> order;
    QVariant seen;
    for (int i = 0; i < 3; ++i) {
        DbBatch batch;
        batch.put(QStringLiteral("m:after:%1").arg(i), i);
        writeBehind(std::move(batch), DbBatch(), nullptr);
        afterCommitsBehind([&order, &seen, i, self = QThread::currentThread()] {
            EXPECT_EQ(QThread::currentThread(), self);
            order.append(i);
            seen = messageDbGet(QStringLiteral("m:after:%1").arg(i));
        });
    }
    EXPECT_TRUE(order.isEmpty());
    QElapsedTimer waited;
    waited.start();
    while (order.size() < 3 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(order, (QVector<int>{0, 1, 2}));
    EXPECT_EQ(seen, QVariant(2));

    for (int i = 0; i < 200; ++i) {
        DbBatch batch;
        batch.put(QStringLiteral("m:closed:%1").arg(i), i);
        writeBehind(std::move(batch), DbBatch(), nullptr);
    }
    closeDb();
    ASSERT_TRUE(openDb("abc", kHeadKey));
    int missing = 0;
    for (int i = 0; i < 200; ++i) {
        missing += messageDbGet(QStringLiteral("m:closed:%1").arg(i)) != QVariant(i);
    }
    EXPECT_EQ(missing, 0);
    QCoreApplication::processEvents();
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
