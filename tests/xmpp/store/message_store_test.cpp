/*
 * Checks the message store against real databases: the order of the history, unread and attention
 * chains, how writes are batched, what a failed write leaves behind, removals, lookups by sequence
 * number, and use from worker threads. The tests file messages through the fixture's add and make,
 * then compare the chains, read back as id lists, with the expected order. Many repeat the
 * comparison after a restart, which empties the cache, so that the second answer comes from the
 * databases. loadPeers follows a restart wherever a chain is walked next, as the walks start from
 * the peers' anchors.
 */
#include "message_fixture.h"

#include "storage/localdatabase.h"
#include "storage/taskqueue.h"
#include "support/log_capture.h"
#include "support/raw_leveldb.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/dialogloading.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <random>

using Xmpp::Message;

namespace {

Xmpp::XmppPeerStorage *peers() { return Xmpp::XmppPeerStorage::instance(); }

QStringList ids(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *id : list)
        out << QString::fromLatin1(id);
    return out;
}

// A message that was still being sent or loaded when the program ended can't go on, so reading it
// after a restart turns its state into Error. Finished and hidden ones keep theirs.
TEST_F(MessageStoreTest, LookUpsOfNothingLeaveNoEntryAndUnfinishedMessagesComeBackFailed)
{
    EXPECT_EQ(messages()->message(QString()), nullptr);
    EXPECT_EQ(messages()->message(QStringLiteral("never")), nullptr);
    EXPECT_FALSE(messages()->isStored(QStringLiteral("never")));
    // The failed lookups above must not have left an empty message in the cache, where the search
    // list would pick it up.
    EXPECT_TRUE(messages()->rebuildSearchList().isEmpty());

    struct Case {
        const char *id;
        Message::MessageStatus stored, restored;
    } cases[] = {{"sending", Message::Inprogress, Message::Error},
                 {"loading", Message::Downloading, Message::Error},
                 {"sent", Message::Success, Message::Success},
                 {"hidden", Message::Hide, Message::Hide}};
    for (const Case &c : cases)
        add(QString::fromLatin1(c.id), QStringLiteral("u2"), 10, 0)->setState(c.stored);
    restart();
    for (const Case &c : cases) {
        Message *message = messages()->message(QString::fromLatin1(c.id));
        ASSERT_NE(message, nullptr) << c.id;
        EXPECT_EQ(message->state(), c.restored) << c.id;
        EXPECT_EQ(message->thread(), QCoreApplication::instance()->thread());
    }
    // The second restart tells a corrected state that was written back from one corrected only in
    // memory: the value is now read from the entry, without loading the message first.
    restart();
    EXPECT_EQ(Message::valueByIDAndValueName(QStringLiteral("sending"), QStringLiteral("state"), false).toInt(),
              int(Message::Error));
}

// Time decides the place of a message that has a sequence number. One with number 0 goes to the
// newest end of the history whatever its time, while the unread chain orders it by time like the
// others.
TEST_F(MessageStoreTest, HistoryIsOrderedByTimeAndUnsequencedMessagesGoLast)
{
    add(QStringLiteral("m10"), QStringLiteral("u2"), 10, 1);
    add(QStringLiteral("m30"), QStringLiteral("u2"), 30, 3);
    Message *m20 = add(QStringLiteral("m20"), QStringLiteral("u2"), 20, 2);
    EXPECT_EQ(history(QStringLiteral("u2")), ids({"m30", "m20", "m10"}));
    // Filing the same object again must not link it twice. The listener is still told a second
    // time, hence the count of 2.
    messages()->addMessage(QStringLiteral("u2"), m20);
    EXPECT_EQ(history(QStringLiteral("u2")), ids({"m30", "m20", "m10"}));
    EXPECT_EQ(topics.count(QStringLiteral("text m20")), 2);

    // An older sequenced message becomes the start; an equal time goes
    // after the stored one in the history and before it among the unread.
    add(QStringLiteral("m1"), QStringLiteral("u2"), 1, 7);
    // m20b and m20 share time 20. The history puts m20b, with number 8, on the newer side of m20,
    // with number 2; the unread chain, read from the oldest on, has m20b before m20.
    add(QStringLiteral("m20b"), QStringLiteral("u2"), 20, 8);
    EXPECT_EQ(history(QStringLiteral("u2")), ids({"m30", "m20b", "m20", "m10", "m1"}));

    // m5 has time 5 but number 0, so it becomes the chat's newest, above m30. Among the unread it
    // stands between m1 and m10. Filing it twice changes neither.
    Message *late = add(QStringLiteral("m5"), QStringLiteral("u2"), 5, 0);
    messages()->addMessage(QStringLiteral("u2"), late);
    const QStringList expected = ids({"m5", "m30", "m20b", "m20", "m10", "m1"});
    const QStringList unreadOrder = ids({"m1", "m5", "m10", "m20b", "m20", "m30"});
    EXPECT_EQ(history(QStringLiteral("u2")), expected);
    EXPECT_EQ(peers()->user(QStringLiteral("u2"))->lastMessage(), QStringLiteral("m5"));
    // m1 is the oldest, so its prev must be empty: a leftover link would lead the walk on past the
    // start.
    EXPECT_TRUE(messages()->message(QStringLiteral("m1"))->prev().isEmpty());
    EXPECT_EQ(unread(QStringLiteral("u2")), unreadOrder);

    restart();
    peers()->loadPeers();
    EXPECT_EQ(history(QStringLiteral("u2")), expected);
    EXPECT_EQ(messages()->message(QStringLiteral("m1"))->next(), QStringLiteral("m10"));
    EXPECT_EQ(unread(QStringLiteral("u2")), unreadOrder);
}

// A burst the server stamped with one millisecond, arriving out of order
// (a newest page first, the older page under it later): the numbers order it.
TEST_F(MessageStoreTest, MessagesOfOneMillisecondAreOrderedByTheirNumbers)
{
    for (int seq : {5, 6, 2, 3, 4, 1})
        add(QStringLiteral("b%1").arg(seq), QStringLiteral("u2"), 700, quint64(seq));
    // Time outranks the number: "earlier" has 9, the largest number here, yet goes to the bottom
    // because 600 is less than 700.
    add(QStringLiteral("later"), QStringLiteral("u2"), 701, 7);
    add(QStringLiteral("earlier"), QStringLiteral("u2"), 600, 9);
    EXPECT_EQ(history(QStringLiteral("u2")), ids({"later", "b6", "b5", "b4", "b3", "b2", "b1", "earlier"}));
}

// Filing changes several entries: the message's own, its neighbours' links and perhaps the peer's
// anchor. They must reach each database as one batch, so that a crash can't leave half of a link
// change behind.
TEST_F(MessageStoreTest, AnAddedMessageIsOneWritePerDatabase)
{
    add(QStringLiteral("m10"), QStringLiteral("u2"), 10, 1);
    add(QStringLiteral("m20"), QStringLiteral("u2"), 20, 2);
    struct Case {
        const char *id;
        qint64 time;
        bool filledInScope;
        int messageWrites, infoWrites;
    } cases[] = {
        {"m30", 30, true, 1, 1},   // the new newest: the peer's anchor moves
        {"m15", 15, true, 1, 0},   // between two stored messages: three of them change
        {"m40", 40, false, 1, 1},  // filled before: addMessage alone is still one write
    };
    // The baselines are taken anew for each case, so that only its own writes count. For m15 the
    // info database gets none: m40's place is still free, m20 or m30 stays the newest and m10 the
    // oldest unread, so no anchor moves.
    for (const Case &c : cases) {
        const QString id = QString::fromLatin1(c.id);
        int messageBefore = loggedWrites(messageFolder());
        int infoBefore = loggedWrites(infoFolder());
        if (c.filledInScope) {
            // The scope covers make as well as addMessage, so the setters' writes join the batch.
            // It is written when the scope closes, before the counts are compared.
            Xmpp::PersistentBatchScope scope;
            add(id, QStringLiteral("u2"), c.time, quint64(c.time));
        } else {
            Message *message = make(id, QStringLiteral("u2"), QStringLiteral("u2"), c.time, quint64(c.time));
            // Outside a scope make has already written the message's values, so the baselines are
            // read again after it. The difference then shows what addMessage alone writes.
            messageBefore = loggedWrites(messageFolder());
            infoBefore = loggedWrites(infoFolder());
            messages()->addMessage(QStringLiteral("u2"), message);
        }
        EXPECT_EQ(loggedWrites(messageFolder()) - messageBefore, c.messageWrites) << c.id;
        EXPECT_EQ(loggedWrites(infoFolder()) - infoBefore, c.infoWrites) << c.id;
    }
    const QStringList expected = ids({"m40", "m30", "m20", "m15", "m10"});
    const QStringList unreadOrder = ids({"m10", "m15", "m20", "m30", "m40"});
    EXPECT_EQ(history(QStringLiteral("u2")), expected);
    restart();
    peers()->loadPeers();
    EXPECT_EQ(history(QStringLiteral("u2")), expected);
    EXPECT_EQ(unread(QStringLiteral("u2")), unreadOrder);

    // With the databases gone the commit fails, and says so.
    LogCapture log;
    // The database is closed under a live store. Filing must come back without a crash, and the
    // log line is the only sign of the failure that is checked here.
    Local::closeDb();
    add(QStringLiteral("m50"), QStringLiteral("u2"), 50, 50);
    EXPECT_TRUE(log.contains(QStringLiteral("batch commit failed in the message database"))) << log.text().toStdString();
}

// A filing run holds back everything filed in it and writes it as one batch per database at its
// outermost end. Work passed to afterEnd waits for that end too, so it finds the messages stored.
TEST_F(MessageStoreTest, AFilingRunIsWrittenWholeOnceItEnds)
{
    add(QStringLiteral("m10"), QStringLiteral("u2"), 10, 1);
    add(QStringLiteral("m20"), QStringLiteral("u2"), 20, 2);
    const int messageBefore = loggedWrites(messageFolder());
    const int infoBefore = loggedWrites(infoFolder());
    QStringList after;
    {
        Xmpp::XmppMessageStorage::FilingRun run;
        add(QStringLiteral("r30"), QStringLiteral("u2"), 30, 3);
        add(QStringLiteral("r15"), QStringLiteral("u2"), 15, 15);
        add(QStringLiteral("r40"), QStringLiteral("u2"), 40, 4);
        // The callback notes what isStored says at the moment it runs. "first 1" therefore proves
        // that it ran after the commit; run earlier, it would give "first 0".
        Xmpp::XmppMessageStorage::FilingRun::afterEnd(
            [&] { after << QStringLiteral("first %1").arg(messages()->isStored(QStringLiteral("r40"))); });
        {
            // A run inside joins: its work too waits for the outer end.
            Xmpp::XmppMessageStorage::FilingRun inner;
            add(QStringLiteral("gone"), QStringLiteral("u2"), 50, 5);
            Xmpp::XmppMessageStorage::FilingRun::afterEnd([&] { after << QStringLiteral("second"); });
        }
        // Filed and removed in the run: its number's entry goes too.
        messages()->removeMessage(QStringLiteral("u2"), QStringLiteral("gone"));
        // The inner run has ended by now, yet its callback has not run and nothing has been
        // written: only the outer end counts.
        EXPECT_TRUE(after.isEmpty());
        EXPECT_EQ(loggedWrites(messageFolder()), messageBefore);
        EXPECT_FALSE(messages()->isStored(QStringLiteral("r30")));
        // The cache serves the run's messages before they are written.
        EXPECT_EQ(messages()->cachedMessage(QStringLiteral("r30")), messages()->message(QStringLiteral("r30")));
    }
    // The callbacks ran in the order they were added, the outer run's first and the joined run's
    // second.
    EXPECT_EQ(after, ids({"first 1", "second"}));
    EXPECT_EQ(loggedWrites(messageFolder()) - messageBefore, 1);
    EXPECT_EQ(loggedWrites(infoFolder()) - infoBefore, 1);
    // With no run open there is no end to wait for, so the work is done before afterEnd returns.
    Xmpp::XmppMessageStorage::FilingRun::afterEnd([&] { after << QStringLiteral("at once"); });
    EXPECT_EQ(after.last(), QStringLiteral("at once"));

    const QStringList expected = ids({"r40", "r30", "m20", "r15", "m10"});
    restart();
    peers()->loadPeers();
    EXPECT_EQ(history(QStringLiteral("u2")), expected);
    EXPECT_EQ(unread(QStringLiteral("u2")), ids({"m10", "r15", "m20", "r30", "r40"}));
    // The message "gone" had number 5. An index entry left under it would make a later lookup by
    // number name a message that isn't there.
    EXPECT_FALSE(Local::messageDbGet(Message::sequenceIndexKey(QStringLiteral("u2"), QStringLiteral("5"))).isValid());

    // A run whose commit is refused leaves nothing of it: no message, no
    // link of a stored one, no anchor.
    LogCapture log;
    {
        Xmpp::XmppMessageStorage::FilingRun run;
        add(QStringLiteral("f60"), QStringLiteral("u2"), 60, 6);
        add(QStringLiteral("f25"), QStringLiteral("u2"), 25, 25);
        Xmpp::PersistentBatchScope::put(Xmpp::StoreDatabase::Message, QString(), 1);
        // The put above makes the message database refuse the batch, and end() reports it. f25
        // belongs between m20 and r30, so its filing had changed links of stored messages as well;
        // those changes must be lost together with it.
        EXPECT_FALSE(run.end());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("batch commit failed in the message database"))) << log.text().toStdString();
    // The restart drops the cached objects, so what follows shows what the databases hold and not
    // what the refused run left in memory.
    restart();
    peers()->loadPeers();
    EXPECT_EQ(history(QStringLiteral("u2")), expected);
    EXPECT_EQ(unread(QStringLiteral("u2")), ids({"m10", "r15", "m20", "r30", "r40"}));
    EXPECT_FALSE(messages()->isStored(QStringLiteral("f60")));
    EXPECT_FALSE(messages()->isStored(QStringLiteral("f25")));
}


// The message database took a run whose anchors the info database never got
// (its write failed, or the process died between the two): after a restart
// the chat's anchor names the message below the newest stored one.
TEST_F(MessageStoreTest, ANewestTheAnchorNeverReachedIsTheChatsNewestAfterARestart)
{
    const QString chat = QStringLiteral("u2");
    // Files one message so that the message database takes it and the info database refuses the
    // new anchor. The two are written separately, so the first stays written when the second
    // fails. end() closes the run before the restart, although the run object lives on until the
    // lambda returns.
    const auto fileWithoutAnchor = [&](const char *id, qint64 time) {
        LogCapture log;
        Xmpp::XmppMessageStorage::FilingRun run;
        add(QString::fromLatin1(id), chat, time, quint64(time));
        Xmpp::PersistentBatchScope::put(Xmpp::StoreDatabase::Info, QString(), 1);
        EXPECT_FALSE(run.end());
        EXPECT_TRUE(log.contains(QStringLiteral("batch commit failed in the info database"))) << log.text().toStdString();
        restart();
        peers()->loadPeers();
    };
    add(QStringLiteral("m10"), chat, 10, 10);
    add(QStringLiteral("m20"), chat, 20, 20);

    fileWithoutAnchor("x30", 30);
    // This confirms the damaged state before the repair is tried: x30 is stored, but the anchor
    // still names m20.
    ASSERT_EQ(peers()->peer(chat)->lastMessage(), QStringLiteral("m20"));
    // Loading the chat list finds the stored message above the anchor and moves the anchor to it.
    // The history, which starts at the anchor, shows x30 right after, and the restart below shows
    // that the new anchor was written too.
    const Xmpp::DialogMap dialogs = messages()->loadDialogs(true);
    ASSERT_TRUE(dialogs.contains(chat));
    EXPECT_EQ(dialogs.value(chat)->lastMessageId, QStringLiteral("x30"));
    EXPECT_EQ(dialogs.value(chat)->lastTimestamp, 30);
    EXPECT_EQ(history(chat), ids({"x30", "m20", "m10"}));
    restart();
    peers()->loadPeers();
    EXPECT_EQ(history(chat), ids({"x30", "m20", "m10"}));

    // The next message of a chat the list did not load goes above it too.
    fileWithoutAnchor("y50", 50);
    ASSERT_EQ(peers()->peer(chat)->lastMessage(), QStringLiteral("x30"));
    // Here no chat list is loaded between the failure and the next message, so addMessage itself
    // has to find y50 above the anchor x30. Linked straight to x30, n60 would cut y50 out of the
    // chain.
    add(QStringLiteral("n60"), chat, 60, 60);
    EXPECT_EQ(history(chat), ids({"n60", "y50", "x30", "m20", "m10"}));
    restart();
    peers()->loadPeers();
    EXPECT_EQ(history(chat), ids({"n60", "y50", "x30", "m20", "m10"}));
    // The unread chain must have kept both messages whose anchors were lost, not only the history.
    EXPECT_EQ(unread(chat), ids({"m10", "m20", "x30", "y50", "n60"}));
}

// The same for a removal of the newest: the message and its entries are
// gone, the anchor still names it.
TEST_F(MessageStoreTest, ARemovedNewestTheAnchorStillNamesLeavesTheChainBelowIt)
{
    // The chat gets three messages, so that two are left below the one whose removal reaches only
    // the message database.
    const QString chat = QStringLiteral("u2");
    add(QStringLiteral("m10"), chat, 10, 10);
    add(QStringLiteral("m20"), chat, 20, 20);
    add(QStringLiteral("x30"), chat, 30, 30);
    {
        LogCapture log;
        Xmpp::PersistentBatchScope scope;
        messages()->removeMessage(chat, QStringLiteral("x30"));
        Xmpp::PersistentBatchScope::put(Xmpp::StoreDatabase::Info, QString(), 1);
        // The commit fails as a whole because the info database refused its part, yet the message
        // database has already dropped x30.
        EXPECT_FALSE(scope.commit());
        EXPECT_TRUE(log.contains(QStringLiteral("batch commit failed in the info database"))) << log.text().toStdString();
    }
    restart();
    peers()->loadPeers();
    ASSERT_EQ(peers()->peer(chat)->lastMessage(), QStringLiteral("x30"));
    ASSERT_FALSE(messages()->isStored(QStringLiteral("x30")));
    // A read report before the chat list's load forgets neither anchor.
    EXPECT_EQ(messages()->unreadMessages(chat, 0), ids({"m10", "m20"}));
    // Reading the unread messages has already moved the anchor from the missing x30 down to m20,
    // before any chat list was loaded.
    EXPECT_EQ(peers()->peer(chat)->lastMessage(), QStringLiteral("m20"));
    const Xmpp::DialogMap dialogs = messages()->loadDialogs(true);
    ASSERT_TRUE(dialogs.contains(chat));
    EXPECT_EQ(dialogs.value(chat)->lastMessageId, QStringLiteral("m20"));
    // n40 goes above the repaired anchor and o15 between m10 and m20, so both the newest end and
    // the links below it must be whole again.
    add(QStringLiteral("n40"), chat, 40, 40);
    add(QStringLiteral("o15"), chat, 15, 15);
    EXPECT_EQ(history(chat), ids({"n40", "m20", "o15", "m10"}));
    restart();
    peers()->loadPeers();
    EXPECT_EQ(history(chat), ids({"n40", "m20", "o15", "m10"}));

    // A chat whose anchor names nothing stored and that has no order entries
    // starts again with its next message.
    peers()->group(QStringLiteral("u2_1"))->setLastMessage(QStringLiteral("gone"));
    add(QStringLiteral("s5"), QStringLiteral("u2_1"), 5, 5);
    EXPECT_EQ(history(QStringLiteral("u2_1")), ids({"s5"}));
}

// An owner is read from entries whose keys begin with the message's id, so an id that is the start
// of another, such as "abc" of "abcd", or that holds the separator itself, such as "a:b", must not
// pick up the other's values.
TEST_F(MessageStoreTest, TheStoredOwnerOfAnIdIsReadWithoutMixingItsNeighbours)
{
    // Ids whose keys sort right before and after each other's, in UTF-8
    // too; one entry that does not decipher.
    const struct {
        const char *id;
        const char *with;
        const char *src;
    } stored[] = {
        {"abc", "u2", "u2"},     {"abc-x", "u3", "u3"},   {"abcd", "u2_1", "u3"},
        {"a:b", "u3", "u1001"},  {"untimed", "u2", "u2"}, {"\xc3\xa9t\xc3\xa9", "u3", "u3"},
        {"\xc3\xa9", "u2", "u2"}, {"garbled", "u2_1", "u2"},
    };
    // The setters of make write the entries, so the objects can be deleted at once without being
    // filed. Taking away the timestamp of "untimed" leaves a message that has a sender and a chat
    // but doesn't count as stored.
    const auto fileAll = [&stored] {
        quint64 seqNo = 0;
        for (const auto &m : stored)
            delete make(QString::fromUtf8(m.id), QString::fromUtf8(m.with), QString::fromUtf8(m.src), 10, ++seqNo);
        return Local::messageDbRemove(QStringLiteral("message:untimed:timestamp"));
    };
    ASSERT_TRUE(fileAll());
    // leveldb lets only one handle hold a database at a time. The store's is closed before the raw
    // one opens, and the raw one is gone at the end of the block, before restart opens the store's
    // again.
    Local::closeDb();
    {
        const auto raw = openRaw(messageFolder());
        ASSERT_TRUE(raw);
        ASSERT_TRUE(raw->Put(leveldb::WriteOptions(), "message:garbled:src", "not enciphered at all!").ok());
    }
    restart();
    const struct {
        const char *id;
        bool stored;
        QVariant src, with;
    } cases[] = {
        {"abc", true, QStringLiteral("u2"), QStringLiteral("u2")},
        {"abc-x", true, QStringLiteral("u3"), QStringLiteral("u3")},
        {"abcd", true, QStringLiteral("u3"), QStringLiteral("u2_1")},
        {"a:b", true, QStringLiteral("u1001"), QStringLiteral("u3")},
        {"untimed", false, QStringLiteral("u2"), QStringLiteral("u2")},
        {"\xc3\xa9t\xc3\xa9", true, QStringLiteral("u3"), QStringLiteral("u3")},
        {"\xc3\xa9", true, QStringLiteral("u2"), QStringLiteral("u2")},
        {"garbled", true, QVariant(), QStringLiteral("u2_1")},
        {"\xc3\xa9t", false, QVariant(), QVariant()},
        {"ab", false, QVariant(), QVariant()},
        {"a", false, QVariant(), QVariant()},
        {"abc-", false, QVariant(), QVariant()},
        {"zzz", false, QVariant(), QVariant()},
        {"", false, QVariant(), QVariant()},
    };
    // Read from the tables the reopenings wrote (one of them by a leveldb
    // without a filter), then again once the memtable holds everything
    // anew and its removals hide the tables' entries.
    for (const bool rewritten : {false, true}) {
        // fileAll writes a readable src for "garbled" again. Removing it keeps the expected value
        // invalid in the second pass too, this time because the entry is absent and not because it
        // can't be deciphered.
        if (rewritten) {
            ASSERT_TRUE(fileAll());
            ASSERT_TRUE(Local::messageDbRemove(QStringLiteral("message:garbled:src")));
        }
        for (const auto &c : cases) {
            const QString id = QString::fromUtf8(c.id);
            const Message::StoredOwner owner = Message::storedOwner(id);
            // For "untimed" the result is false while src and with are still filled, so a caller
            // has to check stored and can't infer it from a valid sender.
            EXPECT_EQ(owner.stored, c.stored) << c.id << rewritten;
            // The two ways to ask whether an id is stored must agree, also for the ids that are
            // only the beginning of a stored one.
            EXPECT_EQ(owner.stored, Message::cached(id)) << c.id << rewritten;
            EXPECT_EQ(owner.src, c.src) << c.id << rewritten;
            EXPECT_EQ(owner.with, c.with) << c.id << rewritten;
        }
    }
    // With the database closed the answer is an invalid src, not a crash and not a value
    // remembered from before.
    Local::closeDb();
    EXPECT_FALSE(Message::storedOwner(QStringLiteral("abc")).src.isValid());
}

// Both a sent message and a received one already read go into the history but leave the unread
// anchor empty.
TEST_F(MessageStoreTest, OnlyUnreadReceivedMessagesEnterTheUnreadChain)
{
    Message *sent = make(QStringLiteral("sent"), QStringLiteral("u2"), QStringLiteral("u1001"), 5, 1, Message::Send);
    messages()->addMessage(QStringLiteral("u2"), sent);
    Message *read = make(QStringLiteral("read"), QStringLiteral("u2"), QStringLiteral("u2"), 6, 2);
    read->setReadState(Message::Read);
    messages()->addMessage(QStringLiteral("u2"), read);
    EXPECT_TRUE(peers()->user(QStringLiteral("u2"))->firstUnreadMessage().isEmpty());
    EXPECT_EQ(history(QStringLiteral("u2")), ids({"read", "sent"}));

    add(QStringLiteral("only"), QStringLiteral("u2"), 7, 3);
    EXPECT_EQ(unread(QStringLiteral("u2")), ids({"only"}));
    // Removing the only unread message has to empty the anchor again. Left as it was, it would
    // name a message that no longer exists.
    messages()->removeMessage(QStringLiteral("u2"), QStringLiteral("only"));
    EXPECT_TRUE(peers()->user(QStringLiteral("u2"))->firstUnreadMessage().isEmpty());
    EXPECT_EQ(history(QStringLiteral("u2")), ids({"read", "sent"}));
}

// Whatever the store remembers as the newest unread message has to follow each change. After u30
// is removed the end is u20, so u25 must be linked behind that one and not behind the removed
// message.
TEST_F(MessageStoreTest, TheUnreadChainStaysInTimeOrderAsItsNewestEndMoves)
{
    // Newer ones join at the newest end without a walk; the end they join
    // must still be the chain's end after removals, and older ones still
    // find their place.
    add(QStringLiteral("u10"), QStringLiteral("u2"), 10, 1);
    add(QStringLiteral("u20"), QStringLiteral("u2"), 20, 2);
    add(QStringLiteral("u30"), QStringLiteral("u2"), 30, 3);
    messages()->removeMessage(QStringLiteral("u2"), QStringLiteral("u30"));
    add(QStringLiteral("u25"), QStringLiteral("u2"), 25, 4);
    add(QStringLiteral("u40"), QStringLiteral("u2"), 40, 5);
    add(QStringLiteral("u5"), QStringLiteral("u2"), 5, 6);
    // Equal times put the later arrival first among the unread: u40b comes before u40, so it
    // doesn't become the new end although it was filed last.
    add(QStringLiteral("u40b"), QStringLiteral("u2"), 40, 7);
    const QStringList expected = ids({"u5", "u10", "u20", "u25", "u40b", "u40"});
    EXPECT_EQ(unread(QStringLiteral("u2")), expected);
    restart();
    peers()->loadPeers();
    EXPECT_EQ(unread(QStringLiteral("u2")), expected);
    // After the restart the end has to be found from the stored chain. u50 must come behind u40,
    // the last in the chain, and not behind u40b, the last one filed before.
    add(QStringLiteral("u50"), QStringLiteral("u2"), 50, 8);
    EXPECT_EQ(unread(QStringLiteral("u2")), expected + ids({"u50"}));
}

// The damage is made by hand: r20 gets r10 as its next unread message, so the chain runs r10, r20,
// r10 and so on when r30 looks for its place. Meeting r10 again ends the walk, and r30 is linked
// behind r20, which replaces the bad link.
TEST_F(MessageStoreTest, AChainThatLinksBackOnItselfEndsTheWalkThatPlacesAMessage)
{
    // A damaged database can hold a link back to a message met already: the
    // walk that looks for a place must end there, not go round for good
    // with the store locked.
    Message *first = add(QStringLiteral("r10"), QStringLiteral("u2"), 10, 1);
    add(QStringLiteral("r20"), QStringLiteral("u2"), 20, 2)->setNextUnread(first->uniqueId());
    add(QStringLiteral("r30"), QStringLiteral("u2"), 30, 3);
    EXPECT_EQ(unread(QStringLiteral("u2")), ids({"r10", "r20", "r30"}));
    EXPECT_EQ(history(QStringLiteral("u2")), ids({"r30", "r20", "r10"}));
}

// The store's chain is compared with a plain list that is kept in order by a full scan, so that
// any shortcut in the store must give the same places as the slow walk.
TEST_F(MessageStoreTest, UnreadMessagesInBurstsTakeTheWalksPlaces)
{
    // The server stamps a burst in one millisecond, and a catch-up brings a
    // page older than the newer ones the sign-in brought: each message goes
    // before the oldest unread one of its time or later, as the walk from
    // the oldest unread one places it, also after removals, older ones of
    // the same time, and a restart that drops what was remembered.
    std::mt19937 random(59);
    // A fixed seed gives the same times on each run. Forty messages in a row share a millisecond,
    // so i = 85 gives 102, and about one in five is set back by 0 to 2, which mixes older times
    // into a burst.
    const auto burst = [&random](int i) { return qint64(100 + i / 40) - (random() % 5 == 0 ? random() % 3 : 0); };
    std::vector<qint64> ascending, olderPage, descending;
    for (int i = 0; i < 300; ++i) {
        ascending.push_back(burst(i));
        // The first 60 get times from 1000 to 1002 and the rest lie near 101 to 107, so the
        // remaining 240 all belong before messages already filed.
        olderPage.push_back(i < 60 ? 1000 + i / 20 : burst(i));
        descending.push_back(400 - burst(i));
    }
    const struct {
        const char *name;
        std::vector<qint64> times;
    } cases[] = {{"ascending", ascending}, {"older page", olderPage}, {"descending", descending}};
    quint64 seqNo = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty list of ids means the whole chat, so each case starts with an empty chain.
        messages()->removeMessages(QStringLiteral("u2"), QStringList());
        QList<QPair<QString, qint64>> expected;
        for (int i = 0; i < int(c.times.size()); ++i) {
            const QString id = QStringLiteral("%1-%2").arg(QLatin1String(c.name)).arg(i);
            // The removal happens before the new place is worked out, in the store and in the list
            // alike. It can hit either end or the middle of the chain.
            if (!expected.isEmpty() && random() % 9 == 0) {
                const int gone = int(random() % unsigned(expected.size()));
                messages()->removeMessage(QStringLiteral("u2"), expected.takeAt(gone).first);
            }
            // Halfway through, the restart throws away what the store remembers, so the second 150
            // messages must be placed from the stored chain alone.
            if (i == 150) {
                restart();
                peers()->loadPeers();
            }
            add(id, QStringLiteral("u2"), c.times[i], ++seqNo);
            // The new message goes before the first entry of the same time or later. With 100, 100
            // and 101 in the list, a new 101 gets place 2, before the old 101, and a new 100 gets
            // place 0.
            int place = 0;
            while (place < expected.size() && expected[place].second < c.times[i])
                ++place;
            expected.insert(place, {id, c.times[i]});
        }
        QStringList order;
        for (const auto &entry : qAsConst(expected))
            order << entry.first;
        EXPECT_EQ(unread(QStringLiteral("u2")), order);
    }
}

// The three arrive as newest, oldest and middle, so each kind of insertion is met once. All have
// number 0, yet they are ordered by time, unlike in the history.
TEST_F(MessageStoreTest, AttentionChainOfAGroupIsOrderedByTime)
{
    for (const auto &m : {std::make_pair("a30", 30), std::make_pair("a10", 10), std::make_pair("a20", 20)}) {
        Message *message = make(QString::fromLatin1(m.first), QStringLiteral("u2_1"), QStringLiteral("u3"), m.second, 0);
        message->setAttention(true);
        messages()->addAttentionMessage(QStringLiteral("u2_1"), message);
    }
    EXPECT_EQ(attention(QStringLiteral("u2_1")), ids({"a30", "a20", "a10"}));
    // addAttentionMessage links only the attention chain: the group's history anchor stays empty.
    EXPECT_TRUE(peers()->group(QStringLiteral("u2_1"))->lastMessage().isEmpty());

    // a30 is the anchor of the attention chain, so its removal must move the anchor to a20, and
    // the restart shows that the move was stored.
    messages()->removeMessage(QStringLiteral("u2_1"), QStringLiteral("a30"));
    EXPECT_EQ(attention(QStringLiteral("u2_1")), ids({"a20", "a10"}));
    restart();
    peers()->loadPeers();
    EXPECT_EQ(attention(QStringLiteral("u2_1")), ids({"a20", "a10"}));
}

// Code elsewhere may still hold a pointer to a removed message, so a removal drops the entries and
// the cached lookups but doesn't delete the object there and then.
TEST_F(MessageStoreTest, RemovingAWholeChatDropsItsEntriesButKeepsTheObjects)
{
    Message *first = add(QStringLiteral("r1"), QStringLiteral("u2"), 10, 1);
    add(QStringLiteral("r2"), QStringLiteral("u2"), 20, 2);
    add(QStringLiteral("r3"), QStringLiteral("u2"), 30, 0);
    add(QStringLiteral("other"), QStringLiteral("u2_1"), 30, 0, QStringLiteral("u3"));
    messages()->removeMessages(QStringLiteral("u2"), QStringList());

    EXPECT_TRUE(peers()->user(QStringLiteral("u2"))->lastMessage().isEmpty());
    EXPECT_TRUE(peers()->user(QStringLiteral("u2"))->firstUnreadMessage().isEmpty());
    EXPECT_EQ(first->uniqueId(), QStringLiteral("r1"));  // still a valid object
    for (const char *id : {"r1", "r2", "r3"}) {
        EXPECT_FALSE(messages()->isStored(QString::fromLatin1(id))) << id;
        EXPECT_EQ(messages()->message(QString::fromLatin1(id)), nullptr) << id;
        // A removed id counts as recently requested.
        EXPECT_TRUE(messages()->isRecentlyRequested(QString::fromLatin1(id))) << id;
    }
    // The index entries by number must go with their messages, here checked once in the database
    // and once through the lookup.
    EXPECT_FALSE(Local::messageDbGet(Message::sequenceIndexKey(QStringLiteral("u2"), QStringLiteral("1"))).isValid());
    EXPECT_EQ(messages()->messageBySeq(QStringLiteral("u2"), 2), nullptr);
    // The listener hears of each message by chat and id, from the newest to the oldest.
    EXPECT_EQ(removed, ids({"u2/r3", "u2/r2", "u2/r1"}));
    EXPECT_EQ(history(QStringLiteral("u2_1")), ids({"other"}));
}

// The receive path files a message after applying its server status, and a
// burnt status removes it on the way: the object it then files again is the
// one the store already keeps for the removal's holders. It stays one object
// with one owner, freed once at the sign-out.
TEST_F(MessageStoreTest, ARemovedMessageFiledAgainIsOwnedOnce)
{
    Message *burnt = add(QStringLiteral("b1"), QStringLiteral("u2"), 10, 1);
    messages()->removeMessage(QStringLiteral("u2"), QStringLiteral("b1"));
    messages()->addMessage(QStringLiteral("u2"), burnt);
    // The same object must be back in the cache, not a second one read from the databases.
    EXPECT_EQ(messages()->cachedMessage(QStringLiteral("b1")), burnt);
    EXPECT_EQ(history(QStringLiteral("u2")), ids({"b1"}));

    Message *replaced = add(QStringLiteral("b2"), QStringLiteral("u2"), 20, 2);
    Message *copy = make(QStringLiteral("b2"), QStringLiteral("u2"), QStringLiteral("u2"), 20, 2);
    // The copy takes the place of the first object under the same id, then the first comes back,
    // so each of the two is displaced once. The store must still own both exactly once.
    messages()->insert(QStringLiteral("b2"), copy);
    messages()->insert(QStringLiteral("b2"), replaced);
    EXPECT_EQ(messages()->cachedMessage(QStringLiteral("b2")), replaced);

    messages()->clear();
    // The deletions posted by clear run here, inside the test, so an object owned twice would be
    // freed twice at this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The bound is exclusive: g3 is from u3 too, but its time is exactly 30 and it stays. g1 at 10
// goes, and g2 stays because u2 isn't among the senders.
TEST_F(MessageStoreTest, RemovingBySenderTakesOnlyTheirOlderMessages)
{
    add(QStringLiteral("g1"), QStringLiteral("u2_1"), 10, 1, QStringLiteral("u3"));
    add(QStringLiteral("g2"), QStringLiteral("u2_1"), 20, 2, QStringLiteral("u2"));
    add(QStringLiteral("g3"), QStringLiteral("u2_1"), 30, 3, QStringLiteral("u3"));
    messages()->removeMessagesFrom(QStringLiteral("u2_1"), {QStringLiteral("u3")}, 30);
    EXPECT_EQ(history(QStringLiteral("u2_1")), ids({"g3", "g2"}));
}

// Whether a message is let in depends on the chat, its type and the sender together: u2 is known
// as a single chat but not as a group, and a group takes only its members.
TEST_F(MessageStoreTest, MessagesOfUnknownPeersStayOut)
{
    struct Case {
        const char *with, *src;
        Message::ChatType chat;
        bool known;
    } cases[] = {
        {"u2", "u2", Message::SingleChat, true},
        {"u3", "u3", Message::SingleChat, false},  // not a contact
        {"u2", "u2", Message::GroupChat, false},
        {"u2_1", "u3", Message::GroupChat, true},
        {"u2_1", "u9", Message::GroupChat, false},  // not a member
        {"u2_1", "customerservice", Message::GroupChat, false},
        {"customerservice", "customerservice", Message::SingleChat, true},
        {"customerservice", "u1001", Message::SingleChat, true},
        {"customerservice", "u3", Message::SingleChat, false},
        {"u1001", "u1001", Message::SingleChat, true},
        {"weather", "weather", Message::ChannelChat, false},
        {"bot_a", "bot_a", Message::BotChat, false},
    };
    // The service account is added as a user and not as a contact, so the cases that accept it
    // don't rest on the contact list.
    Xmpp::User service{QStringLiteral("customerservice")};
    service.setNickname(QStringLiteral("Service"));
    peers()->addUser(service, false);
    for (const Case &c : cases) {
        Message message(QStringLiteral("check"));
        // Without this the setters would write entries for "check" into the test's database.
        message.persist = false;
        message.setWith(QString::fromLatin1(c.with));
        message.setSrc(QString::fromLatin1(c.src));
        message.setChatType(c.chat);
        EXPECT_EQ(peers()->isMessageFromKnownPeer(&message), c.known) << c.with << " " << c.src;
    }
    Message *stranger = make(QStringLiteral("x"), QStringLiteral("u3"), QStringLiteral("u3"), 1, 1);
    // The store refuses the message, so there is no anchor and no word to the listener, and the
    // object remains the test's own to delete.
    messages()->addMessage(QStringLiteral("u3"), stranger);
    EXPECT_TRUE(peers()->user(QStringLiteral("u3"))->lastMessage().isEmpty());
    EXPECT_FALSE(topics.contains(QStringLiteral("text x")));
    delete stranger;
}

// A request blocks its repeat for 60000 ms: at 59999 it still counts as recent, at 60000 it
// doesn't. A time before the stamp, as after the clock was set back, doesn't count as recent
// either, so the id isn't blocked until the clock catches up.
TEST_F(MessageStoreTest, RequestThrottleAndServerStatusTables)
{
    const qint64 t = 1700000000000;
    EXPECT_FALSE(messages()->isRecentlyRequested(QStringLiteral("k"), t));
    messages()->stampRequest(QStringLiteral("k"), t);
    EXPECT_TRUE(messages()->isRecentlyRequested(QStringLiteral("k"), t + 59999));
    EXPECT_FALSE(messages()->isRecentlyRequested(QStringLiteral("k"), t + 60000));
    EXPECT_FALSE(messages()->isRecentlyRequested(QStringLiteral("k"), t - 1));
    messages()->clearRequested();
    EXPECT_FALSE(messages()->isRecentlyRequested(QStringLiteral("k"), t + 1));

    // -1 means that nothing was noted. Taking a status also removes it, so the second take of s1
    // gives -1 again.
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("s1")), -1);
    messages()->setServerStatus(QStringLiteral("s1"), 4);
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("s1")), 4);
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("s1")), -1);
}

// Every pulled record's status is noted, but only records that become
// messages take theirs back: control records, refused ones and those of
// unknown peers never do, and a run of weeks gets more of them each day.
TEST_F(MessageStoreTest, ServerStatusNoLongerWantedIsLetGo)
{
    const int limit = Xmpp::XmppMessageStorage::kServerStatusLimit;
    messages()->setServerStatus(QStringLiteral("never taken"), 8);
    messages()->setServerStatus(QStringLiteral("taken"), 2);
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("taken")), 2);
    // Together with the two statuses above this makes as many notes as the limit allows, so the
    // oldest one, "never taken", must still be there.
    for (int i = 0; i < limit - 2; ++i)
        messages()->setServerStatus(QStringLiteral("r%1").arg(i), 1);
    // The newest records are still on their way: nothing of theirs goes.
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("never taken")), 8);
    // Taken and noted anew, this status now counts as younger than r0 to r(limit - 3). The table
    // holds limit - 1 entries here, and the three added next make limit + 2, so the two oldest, r0
    // and r1, have to go.
    messages()->setServerStatus(QStringLiteral("never taken"), 8);
    for (int i = limit - 2; i < limit + 1; ++i)
        messages()->setServerStatus(QStringLiteral("r%1").arg(i), 1);
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("r0")), -1);
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("r1")), -1);
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("r2")), 1);
    // It survives because of its second note: its age is counted from there and not from the first
    // time the id was seen.
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("never taken")), 8);
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("r%1").arg(limit)), 1);

    // What the server said to the account that signed out is not the next one's.
    messages()->setServerStatus(QStringLiteral("s9"), 8);
    messages()->clear();
    EXPECT_EQ(messages()->takeServerStatus(QStringLiteral("s9")), -1);
}

// The search begins with the named message itself, so n2 finds n2. With true it goes towards older
// messages, with false towards newer ones, and it gives null when it reaches the end of the chain
// without meeting a number.
TEST_F(MessageStoreTest, NearestSequencedSkipsUnsequencedMessages)
{
    add(QStringLiteral("n1"), QStringLiteral("u2"), 10, 0);
    EXPECT_EQ(messages()->nearestSequenced(QStringLiteral("n1"), true), nullptr);
    add(QStringLiteral("n2"), QStringLiteral("u2"), 20, 5);
    add(QStringLiteral("n3"), QStringLiteral("u2"), 30, 0);
    add(QStringLiteral("n4"), QStringLiteral("u2"), 40, 0);
    EXPECT_EQ(messages()->nearestSequenced(QStringLiteral("n4"), true)->uniqueId(), QStringLiteral("n2"));
    EXPECT_EQ(messages()->nearestSequenced(QStringLiteral("n2"), true)->uniqueId(), QStringLiteral("n2"));
    // Only n4 is newer than n3, and it has no number either, so the search runs off the newest
    // end.
    EXPECT_EQ(messages()->nearestSequenced(QStringLiteral("n3"), false), nullptr);
    EXPECT_EQ(messages()->nearestSequenced(QStringLiteral("n1"), false)->uniqueId(), QStringLiteral("n2"));
}

// A chain as an older database left it: a number from 2^31 stored as a
// negative int, under its negative index key.
TEST_F(MessageStoreTest, OlderSequenceEntriesAreFoundAfterARestart)
{
    // 2^31 + 5 is 2147483653. Forced into a signed 32-bit int it becomes -2147483643, which is the
    // value and the index key written below.
    const quint64 high = (quint64(1) << 31) + 5;
    add(QStringLiteral("huge"), QStringLiteral("u2"), 5, quint64(1) << 40);
    add(QStringLiteral("old"), QStringLiteral("u2"), 10, 0);
    add(QStringLiteral("newest"), QStringLiteral("u2"), 20, 0);
    const QString oldNumber = QString::number(qint32(quint32(high)));
    // The entries are written past the message objects, which still carry number 0. Only after the
    // restart are they read from the database.
    ASSERT_TRUE(Local::messageDbPut(QStringLiteral("message:old:seqNo"), QVariant(qint32(quint32(high)))));
    ASSERT_TRUE(Local::messageDbPut(Message::sequenceIndexKey(QStringLiteral("u2"), oldNumber), QStringLiteral("old")));
    restart();
    peers()->loadPeers();

    EXPECT_EQ(messages()->propertyValue(QStringLiteral("old"), QStringLiteral("seqNo"), false).toULongLong(), high);
    // The index holds the message only under the negative number, so the lookup has to try that
    // form as well as the true one.
    Message *old = messages()->messageBySeq(QStringLiteral("u2"), high);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->uniqueId(), QStringLiteral("old"));
    EXPECT_EQ(old->seqNo(), high);
    EXPECT_EQ(messages()->propertyValue(QStringLiteral("old"), QStringLiteral("seqNo"), false).toULongLong(), high);
    // 2^40 doesn't fit in 32 bits at all, so the fallback for old entries must not cut it down to
    // another number.
    EXPECT_EQ(messages()->messageBySeq(QStringLiteral("u2"), quint64(1) << 40)->uniqueId(), QStringLiteral("huge"));
    EXPECT_EQ(messages()->messageBySeq(QStringLiteral("u2"), 77), nullptr);

    // Loaded messages carry status time 0, within any bound.
    EXPECT_EQ(messages()->findSequencedBackward(QStringLiteral("newest"), QStringLiteral("huge"), 0)->uniqueId(),
              QStringLiteral("old"));
    QStringList summary;
    // The summary names the number nearest to the newest end and not the largest in the chat:
    // "newest" has none, so "old" supplies it, although the 2^40 of "huge" is greater.
    for (const auto &info : messages()->sessionSeqInfos())
        summary << QStringLiteral("%1=%2").arg(info->peerName).arg(info->lastLocalSeqNo);
    EXPECT_TRUE(summary.contains(QStringLiteral("u2=%1").arg(high))) << summary.join(QLatin1Char(' ')).toStdString();

    // The removal has to clear the entry under the old negative key too, or the number would go on
    // naming a message that is gone.
    messages()->removeMessage(QStringLiteral("u2"), QStringLiteral("old"));
    EXPECT_FALSE(Local::messageDbGet(Message::sequenceIndexKey(QStringLiteral("u2"), oldNumber)).isValid());
}

TEST_F(MessageStoreTest, RangeSearchFindsTheFirstServerSequencedMessageWithinTheBound)
{
    // s1 (unsequenced) - s2 (seq, never answered) - s3 (seq, answered at 50) - s4 (seq, at 500)
    Message *s1 = add(QStringLiteral("s1"), QStringLiteral("u2"), 10, 0);
    Message *s2 = add(QStringLiteral("s2"), QStringLiteral("u2"), 20, 2);
    Message *s3 = add(QStringLiteral("s3"), QStringLiteral("u2"), 30, 3);
    Message *s4 = add(QStringLiteral("s4"), QStringLiteral("u2"), 40, 4);
    // A message matches when it has a number and its update time is within the bound. s1 fails for
    // its missing number, and -1 keeps s2 out whatever the bound in these cases.
    s1->setLocalUpdateTime(0);
    s2->setLocalUpdateTime(-1);
    s3->setLocalUpdateTime(50);
    s4->setLocalUpdateTime(500);
    struct Case {
        const char *start, *stop;
        quint64 bound;
        bool forward;
        const char *found;
    } cases[] = {
        {"s1", "s4", 100, true, "s3"},   {"s4", "s1", 100, false, "s3"},  {"s4", "s1", 1000, false, "s4"},
        {"s3", "s1", 100, true, "s3"},   {"s1", "s2", 100, true, nullptr}, {"s1", "s1", 1000, true, nullptr},
        {"s4", "s4", 100, false, nullptr}, {"s1", "s4", 10, true, nullptr}, {"gone", "s4", 100, true, nullptr},
    };
    // From s4 back with bound 100, s4 fails with 500 and s3 matches with 50; with bound 1000 s4
    // itself matches. Both ends of the range are tried, and a start that matches is returned even
    // if the stop lies the other way, as from s3 forward to s1.
    for (const Case &c : cases) {
        Message *found = c.forward
                             ? messages()->findSequencedForward(QString::fromLatin1(c.start), QString::fromLatin1(c.stop), c.bound)
                             : messages()->findSequencedBackward(QString::fromLatin1(c.start), QString::fromLatin1(c.stop), c.bound);
        EXPECT_EQ(found ? found->uniqueId() : QString(), c.found ? QString::fromLatin1(c.found) : QString())
            << c.start << "->" << c.stop << " " << c.bound;
    }
    // A broken chain ends the search.
    s2->setNext(QStringLiteral("missing"));
    // s3 would match, but the link from s2 now names nothing stored. The search gives null instead
    // of jumping the gap.
    EXPECT_EQ(messages()->findSequencedForward(QStringLiteral("s1"), QStringLiteral("s4"), 100), nullptr);
}

// A queued call runs in the event loop of the thread its object belongs to. A message that is
// loaded by a worker and stays with that thread would never get the call once the worker has
// ended, so the store has to give it to the main thread.
TEST_F(MessageStoreTest, MessagesPagedInOnAnIdledQueueStillTakeQueuedCalls)
{
    add(QStringLiteral("q1"), QStringLiteral("u2"), 10, 1);
    // The restart empties the cache, so that the worker really creates the message object instead
    // of being handed the one made here.
    restart();
    struct Page : Task {
        Message *found = nullptr;
        void process() override { found = Xmpp::XmppMessageStorage::instance()->message(QStringLiteral("q1")); }
        void finish() override {}
    };
    auto page = QSharedPointer<Page>::create();
    TaskQueue queue(nullptr, 50);
    queue.addTask(page);
    QElapsedTimer waited;
    waited.start();
    // The main loop is kept turning while the worker loads. The timer isn't started again for the
    // second wait below, so the two share the 30 seconds.
    while (!page->found && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(page->found, nullptr);
    // Let the worker idle out and end.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    bool called = false;
    // The functor is tied to the message, so it is delivered wherever the message lives, and it
    // runs only when that thread's loop is processed.
    QMetaObject::invokeMethod(page->found, [&called] { called = true; }, Qt::QueuedConnection);
    while (!called && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(called);
    queue.stop();
}

// There is little to compare here: the test passes if reading, searching and clearing on one
// thread while the other files messages neither crashes nor hangs.
TEST_F(MessageStoreTest, WorkersReadSearchAndClearWhileTheGuiThreadAdds)
{
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    QThread *worker = QThread::create([&] {
        while (!stop.load()) {
            const QVector<Xmpp::MessagePtr> list = messages()->rebuildSearchList();
            for (const Xmpp::MessagePtr &message : list)
                (void)message->content().size();
            // The id may not be filed yet or may just have been cleared from the cache, so null is
            // a valid answer and the result isn't used.
            messages()->message(QStringLiteral("w5"));
            messages()->propertyValue(QStringLiteral("w7"), QStringLiteral("prev"), false);
            messages()->loadMessages(QStringLiteral("u2"), QStringLiteral("w9"), 0, 50, true);
            int counted = 0;
            messages()->searchMessages(QStringLiteral("text"), QStringLiteral("u2"), QString(), 50, counted, true);
            // Every fifth round empties the cache under the thread that is adding, so the
            // neighbours of a new message may have to be read from the database again.
            if (++rounds % 5 == 0)
                messages()->clear();
        }
    });
    worker->start();
    // The pointer that add returns is left unused, as the worker may clear the store at any
    // moment.
    for (int i = 0; i < 300; ++i)
        add(QStringLiteral("w%1").arg(i), QStringLiteral("u2"), i, quint64(i) + 1);
    stop = true;
    // The worker uses the test's local variables by reference, so it must have ended before they
    // go out of scope and before the thread object is deleted.
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    // This guards against a test that proves nothing because the worker never finished a round.
    EXPECT_GT(rounds.load(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
