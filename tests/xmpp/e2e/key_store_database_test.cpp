#include "storage/localdatabase.h"
#include "support/file_size_limit.h"
#include "storage/storagepaths.h"
#include "xmpp/e2e/e2e_fixture.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/keystoredatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KeyStoreDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Local::setWorkingDir(folder.path() + QLatin1Char('/'));
        alice.publishTo(*bob.store);
        bob.publishTo(*alice.store);
    }
    void TearDown() override
    {
        Local::closeDb();
        Local::setWorkingDir(QString());
    }
    // Bob after a restart: his keys again, the bookkeeping from the database.
    std::unique_ptr<SMKeysStore> restartedBob()
    {
        auto store = std::make_unique<SMKeysStore>();
        EXPECT_TRUE(attachKeyStoreToAccountDatabase(*store));
        EXPECT_TRUE(store->setPrivateKeyBundle("bob", bob.bundle));
        alice.publishTo(*store);
        return store;
    }

    // A line from Alice to Bob, enciphered by her store.
    struct Line {
        E2EMessageHeadRecord head;
        QByteArray content;
    };
    Line lineFromAlice(const QString &text)
    {
        Line line;
        line.content = e2eMessageEncryption(*alice.store, "alice", "bob", text, line.head);
        return line;
    }
    static QString readBy(SMKeysStore &store, const Line &line)
    {
        return e2eMessageReceivedDecryption(store, line.head, "bob", "alice", line.content);
    }
    // Bob restarted from the database under the head key reads none of the
    // lines again.
    void expectRefusedAfterRestart(const QByteArray &headKey, std::initializer_list<const Line *> lines)
    {
        ASSERT_TRUE(Local::openDb("bob@example.org", headKey));
        auto restarted = restartedBob();
        for (const Line *line : lines)
            EXPECT_TRUE(readBy(*restarted, *line).isEmpty());
        detachKeyStoreFromAccountDatabase(*restarted);
        Local::closeDb();
    }

    QTemporaryDir folder;
    TestAccount alice{QStringLiteral("alice")};
    TestAccount bob{QStringLiteral("bob")};
};

TEST_F(KeyStoreDatabase, ReplaysStayRefusedAcrossARestart)
{
    const QByteArray headKey = bob.store->headKey("bob");
    ASSERT_TRUE(Local::openDb("bob@example.org", headKey));
    ASSERT_TRUE(attachKeyStoreToAccountDatabase(*bob.store));
    const Line once = lineFromAlice("once");
    ASSERT_EQ(readBy(*bob.store, once), "once");
    detachKeyStoreFromAccountDatabase(*bob.store);
    Local::closeDb();
    expectRefusedAfterRestart(headKey, {&once});

    // Under another head key the stored state does not read; the store
    // starts empty rather than from garbage.
    ASSERT_TRUE(Local::openDb("bob@example.org", QByteArray(32, 'k')));
    SMKeysStore other;
    EXPECT_TRUE(attachKeyStoreToAccountDatabase(other));
    EXPECT_EQ(other.saveState(), SMKeysStore().saveState());
    detachKeyStoreFromAccountDatabase(other);
}

// A state stored whole, as it was before the windows went into parts of
// their own, reads, goes into parts at once and keeps refusing replays.
TEST_F(KeyStoreDatabase, AStateStoredWholeIsStoredInPartsAndStillRefusesReplays)
{
    const QByteArray headKey = bob.store->headKey("bob");
    const Line once = lineFromAlice("once");
    ASSERT_EQ(readBy(*bob.store, once), "once");
    ASSERT_TRUE(Local::openDb("bob@example.org", headKey));
    const QString stateKey = QStringLiteral("velk:e2e:keystore");
    ASSERT_TRUE(Local::infoDbPut(stateKey, bob.store->saveState()));

    auto again = restartedBob();
    EXPECT_FALSE(SMKeysStore::isWholeState(Local::infoDbGet(stateKey).toByteArray()));
    detachKeyStoreFromAccountDatabase(*again);
    Local::closeDb();
    expectRefusedAfterRestart(headKey, {&once});
}

// Messages read while the database refuses every write (here: closed under
// the store) are remembered once it writes again: the reads after them
// write only their own chain's window, and the window named by no stored
// core would be dropped at the next start, letting the earlier messages be
// read a second time.
TEST_F(KeyStoreDatabase, ReadsWhoseWriteFailedAreStoredWithTheNextChange)
{
    const QByteArray headKey = bob.store->headKey("bob");
    ASSERT_TRUE(Local::openDb("bob@example.org", headKey));
    ASSERT_TRUE(attachKeyStoreToAccountDatabase(*bob.store));
    const Line first = lineFromAlice("first");
    const Line second = lineFromAlice("second");

    Local::closeDb();
    ASSERT_EQ(readBy(*bob.store, first), "first");
    ASSERT_TRUE(Local::openDb("bob@example.org", headKey));
    ASSERT_EQ(readBy(*bob.store, second), "second");
    detachKeyStoreFromAccountDatabase(*bob.store);
    Local::closeDb();
    expectRefusedAfterRestart(headKey, {&first, &second});
}

// A state stored whole whose split into parts could not be written (the
// disk full for a moment) is split with the next change that is: a core
// naming windows never stored on their own would not read, and the store
// would start afresh, its send steps and pinned identity keys gone.
TEST_F(KeyStoreDatabase, AStateStoredWholeIsSplitWithTheNextChangeWhenTheSplitFailed)
{
    const QByteArray headKey = bob.store->headKey("bob");
    const Line once = lineFromAlice("once");
    ASSERT_EQ(readBy(*bob.store, once), "once");
    ASSERT_TRUE(Local::openDb("bob@example.org", headKey));
    ASSERT_TRUE(Local::infoDbPut(QStringLiteral("velk:e2e:keystore"), bob.store->saveState()));
    const QDir infoDb(Local::workingDir() + QStringLiteral("kdata/") + Local::dbFolderName("bob@example.org"));
    const QFileInfoList logs = infoDb.entryInfoList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);

    auto again = std::make_unique<SMKeysStore>();
    {
        const FileSizeLimit full(rlim_t(logs.first().size()));
        ASSERT_TRUE(attachKeyStoreToAccountDatabase(*again));
    }
    ASSERT_TRUE(again->setPrivateKeyBundle("bob", bob.bundle));
    alice.publishTo(*again);
    const Line later = lineFromAlice("later");
    ASSERT_EQ(readBy(*again, later), "later");
    detachKeyStoreFromAccountDatabase(*again);
    Local::closeDb();
    expectRefusedAfterRestart(headKey, {&once, &later});
}

// A stored state that does not read (cut short here) is kept under a key of
// its own before the fresh one is written: written over, the friends'
// identity keys pinned in it would be gone for good. One that could not be
// kept apart at once (the disk full for a moment) goes with the next change
// written, and a second one does not take the first one's place.
TEST_F(KeyStoreDatabase, AnUnreadableStateIsKeptApartFromTheFreshOne)
{
    const QByteArray headKey = bob.store->headKey("bob");
    const QString stateKey = QStringLiteral("velk:e2e:keystore");
    const QString keptKey = stateKey + QStringLiteral(":unreadable");
    const QByteArray whole = bob.store->saveState();
    const QByteArray cut = whole.left(whole.size() / 2);
    ASSERT_TRUE(Local::openDb("bob@example.org", headKey));
    const QDir infoDb(Local::workingDir() + QStringLiteral("kdata/") + Local::dbFolderName("bob@example.org"));

    const auto startOn = [&](const QByteArray &stored, bool diskFull) {
        ASSERT_TRUE(Local::infoDbPut(stateKey, stored));
        SMKeysStore store;
        if (diskFull) {
            const QFileInfoList logs = infoDb.entryInfoList({QStringLiteral("*.log")}, QDir::Files);
            ASSERT_EQ(logs.size(), 1);
            const FileSizeLimit full(rlim_t(logs.first().size()));
            EXPECT_FALSE(attachKeyStoreToAccountDatabase(store));
        } else {
            EXPECT_FALSE(attachKeyStoreToAccountDatabase(store));
        }
        ASSERT_TRUE(store.setPrivateKeyBundle("bob", bob.bundle));
        alice.publishTo(store);
        const Line line = lineFromAlice("after");
        ASSERT_EQ(readBy(store, line), "after");
        detachKeyStoreFromAccountDatabase(store);
        EXPECT_NE(Local::infoDbGet(stateKey).toByteArray(), stored);
    };

    startOn(cut, true);
    EXPECT_EQ(Local::infoDbGet(keptKey).toByteArray(), cut);

    const QByteArray otherCut = whole.left(whole.size() / 3);
    startOn(otherCut, false);
    EXPECT_EQ(Local::infoDbGet(keptKey).toByteArray(), cut);
    EXPECT_EQ(Local::infoDbGet(keptKey + QStringLiteral(":1")).toByteArray(), otherCut);
}

}  // namespace
