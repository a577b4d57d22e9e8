/*
 * Checks how database writes are gathered while a PersistentBatchScope is open on a thread and go
 * out when the outermost scope commits or ends. Record setters and direct puts both feed the
 * scope, for the message database and the info database alike. The tests look past the model
 * objects and read the entries through Local, so they see what has really been written at each
 * moment, and two of them reopen the databases to see what lasted.
 */
#include "model_fixture.h"
#include "test_peer.h"

#include "storage/localdatabase.h"
#include "xmpp/model/message.h"
#include "xmpp/model/persistentbatch.h"

#include <thread>

using Xmpp::Message;
using Xmpp::PersistentBatchScope;
using Xmpp::StoreDatabase;

namespace {

// A record of either database; a prefix without the id and name places
// makes its entries' keys empty, which the database refuses.
class ScopedRecord : public TestPeer
{
public:
    // The default prefix has a place for the id and one for the property name, so the nickname of
    // u2 lands under user:u2:nickname.
    ScopedRecord(const QString &id, StoreDatabase database, const QString &prefix = QStringLiteral("user:%1:%2"))
        : TestPeer(id, prefix), m_database(database)
    {
    }

protected:
    // Decides which database the record's entries go to, so the same setter can feed either one.
    StoreDatabase storeDatabase() const override { return m_database; }

private:
    StoreDatabase m_database;
};

// A key without an entry gives an invalid QVariant; the tests rely on this to tell "not written"
// from a stored zero or empty text.
QVariant messageEntry(const char *key) { return Local::messageDbGet(QLatin1String(key), false); }
QVariant infoEntry(const char *key) { return Local::infoDbGet(QLatin1String(key), false); }

}  // namespace

TEST_F(ModelTest, ABatchScopeWritesEverythingAtTheEndOfTheOutermostScope)
{
    Message message(QStringLiteral("m1"));
    ScopedRecord user(QStringLiteral("u2"), StoreDatabase::Info);
    {
        PersistentBatchScope outer;
        message.setContent(QStringLiteral("hello"));
        {
            PersistentBatchScope inner;
            user.setNickname(QStringLiteral("Ann"));
            // Gathers properties that were never set as well, which is why message:m1:with has an
            // entry after the commit.
            message.saveAllProperties();
            // The inner commit reports success but writes nothing yet: the checks below still find
            // no entry, because the outer scope is open.
            EXPECT_TRUE(inner.commit());
        }
        // Another thread's writes are its own, never gathered here.
        std::thread([] { Local::infoDbPut(QStringLiteral("other:thread"), 7); }).join();
        EXPECT_EQ(infoEntry("other:thread").toInt(), 7);
        EXPECT_FALSE(messageEntry("message:m1:content").isValid());
        EXPECT_FALSE(messageEntry("message:m1:with").isValid());
        EXPECT_FALSE(infoEntry("user:u2:nickname").isValid());

        EXPECT_TRUE(outer.commit());
        EXPECT_EQ(messageEntry("message:m1:content").toString(), QStringLiteral("hello"));
        EXPECT_TRUE(messageEntry("message:m1:with").isValid());
        EXPECT_EQ(infoEntry("user:u2:nickname").toString(), QStringLiteral("Ann"));

        // After the commit writes go out at once again.
        message.setContent(QStringLiteral("later"));
        EXPECT_EQ(messageEntry("message:m1:content").toString(), QStringLiteral("later"));
    }
    // Reading through newly opened databases shows that both the batch and the later single write
    // were stored lastingly.
    reopenDatabases();
    EXPECT_EQ(messageEntry("message:m1:content").toString(), QStringLiteral("later"));
    EXPECT_EQ(infoEntry("user:u2:nickname").toString(), QStringLiteral("Ann"));
}

TEST_F(ModelTest, TheLastEntryOfAKeyInAScopeIsTheOneThatStays)
{
    // Put outside any scope, so it is stored at once and the removal inside the scope has
    // something to delete.
    Local::messageDbPut(QStringLiteral("k:removed"), 1);
    {
        // There is no commit call here: leaving the block has to write out what was gathered.
        PersistentBatchScope scope;
        for (int value : {1, 2, 3})
            PersistentBatchScope::put(StoreDatabase::Message, QStringLiteral("k:changed"), value);
        PersistentBatchScope::put(StoreDatabase::Message, QStringLiteral("k:put then removed"), 1);
        PersistentBatchScope::remove(StoreDatabase::Message, QStringLiteral("k:put then removed"));
        PersistentBatchScope::remove(StoreDatabase::Message, QStringLiteral("k:removed then put"));
        PersistentBatchScope::put(StoreDatabase::Message, QStringLiteral("k:removed then put"), 4);
        PersistentBatchScope::remove(StoreDatabase::Message, QStringLiteral("k:removed"));
        // The same key as in the message database, but gathered apart: 3 stays there and 6 here.
        PersistentBatchScope::put(StoreDatabase::Info, QStringLiteral("k:changed"), 5);
        PersistentBatchScope::put(StoreDatabase::Info, QStringLiteral("k:changed"), 6);
    }
    reopenDatabases();
    EXPECT_EQ(messageEntry("k:changed").toInt(), 3);
    EXPECT_FALSE(messageEntry("k:put then removed").isValid());
    EXPECT_EQ(messageEntry("k:removed then put").toInt(), 4);
    EXPECT_FALSE(messageEntry("k:removed").isValid());
    EXPECT_EQ(infoEntry("k:changed").toInt(), 6);
}

TEST_F(ModelTest, AFailedBatchCommitIsLoggedAndKeepsWhatAnEarlierDatabaseWrote)
{
    struct Case {
        const char *what;
        // The database that gets the entry with the empty key, and whose whole batch therefore
        // fails.
        StoreDatabase refused;
        bool messageKept;
        // The message batch goes first, and a failure ends the commit. With info refused, the two
        // content entries are already stored and the two nicknames are lost, so 2 is logged. With
        // message refused, two contents and one nickname fail and Ann in the info database is not
        // tried, so 4 is logged.
        const char *logLine;
    } cases[] = {
        {"info refused", StoreDatabase::Info, true, "batch commit failed in the info database: 2 entries not written"},
        {"message refused", StoreDatabase::Message, false,
         "batch commit failed in the message database: 4 entries not written"},
    };
    for (const Case &c : cases) {
        LogCapture log;
        // The first row leaves a stored content behind; without this removal the second row, which
        // expects none, would find it.
        Local::messageDbRemove(QStringLiteral("message:m1:content"));
        Message message(QStringLiteral("m1"));
        ScopedRecord user(QStringLiteral("u2"), StoreDatabase::Info);
        ScopedRecord broken(QStringLiteral("u3"), c.refused, QStringLiteral("no places"));
        {
            PersistentBatchScope scope;
            // Overridden, yet gathered: it counts among what was not written.
            message.setContent(QStringLiteral("first"));
            message.setContent(QStringLiteral("kept"));
            user.setNickname(QStringLiteral("Ann"));
            broken.setNickname(QStringLiteral("never"));
        }
        EXPECT_EQ(messageEntry("message:m1:content").isValid(), c.messageKept) << c.what;
        // A database's batch is all or nothing.
        EXPECT_FALSE(infoEntry("user:u2:nickname").isValid()) << c.what;
        EXPECT_TRUE(log.contains(QLatin1String(c.logLine))) << c.what << "\n" << log.text().toStdString();
        // The log line gives counts and the database, never the values that were to be stored.
        EXPECT_FALSE(log.contains(QStringLiteral("Ann")) || log.contains(QStringLiteral("kept"))) << c.what;
    }
}
