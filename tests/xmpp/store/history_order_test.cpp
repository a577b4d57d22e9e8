#include "message_fixture.h"

#include "storage/localdatabase.h"
#include "support/log_capture.h"
#include "support/raw_leveldb.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/persistentbatch.h"
#include "xmpp/store/historyorder.h"
#include "xmpp/store/peerstore.h"

#include <algorithm>
#include <random>
#include <vector>

using Xmpp::Message;

namespace {

Xmpp::XmppPeerStorage *peers() { return Xmpp::XmppPeerStorage::instance(); }

const QString kChat = QStringLiteral("u2");

// Every order entry key of the chat, least first.
QStringList orderEntries(const QString &chat)
{
    const QString prefix = Xmpp::HistoryOrder::markKey(chat) + QLatin1Char(':');
    QStringList keys;
    for (QString key = Local::messageDbKeyNear(prefix, prefix, false); !key.isEmpty();
         key = Local::messageDbKeyNear(prefix, key + QChar(0), false))
        keys << key;
    return keys;
}

// The chat as the history view pages it: ten at a time from the newest.
QVector<QStringList> pages(const QString &chat)
{
    QVector<QStringList> all;
    QString start = peers()->peer(chat)->lastMessage();
    int offset = 0;
    while (!start.isEmpty() && all.size() < 100) {
        const QVector<QString> page = Xmpp::XmppMessageStorage::instance()->loadMessages(chat, start, offset, 10, true);
        // Past the oldest the shift stays where it is.
        if (page.isEmpty() || (offset == 1 && page.first() == start))
            break;
        all.append(QStringList(page.cbegin(), page.cend()));
        start = page.last();
        offset = 1;
    }
    return all;
}

QStringList withoutPrefix(QStringList ids, int length)
{
    for (QString &id : ids)
        id.remove(0, length);
    return ids;
}

// Sixty numbered messages, four to each millisecond the server stamped.
struct Stamp {
    int index;
    qint64 time;
    quint64 seqNo;
};
std::vector<Stamp> stamps()
{
    std::vector<Stamp> all;
    for (int i = 0; i < 60; ++i)
        all.push_back({i, 1000 + (i / 4) * 10, quint64(i) + 1});
    return all;
}

class HistoryOrderTest : public MessageStoreTest
{
protected:
    // The chat's history, its pages and its entries, with the ids' case
    // prefix taken off.
    struct Filed {
        QStringList history;
        QVector<QStringList> pages;
        int entries;
    };
    Filed filed(const QString &prefix)
    {
        Filed result{withoutPrefix(history(kChat), prefix.size()), {}, int(orderEntries(kChat).size())};
        for (const QStringList &page : pages(kChat))
            result.pages.append(withoutPrefix(page, prefix.size()));
        return result;
    }
};

TEST_F(HistoryOrderTest, EveryFilingOrderGivesTheSameChainAndPages)
{
    QStringList expected;
    for (int i = 59; i >= 0; --i)
        expected << QString::number(i);

    std::vector<Stamp> random = stamps();
    std::shuffle(random.begin(), random.end(), std::mt19937(59));
    std::vector<Stamp> newestFirst = stamps();
    std::reverse(newestFirst.begin(), newestFirst.end());
    struct Case {
        const char *name;
        std::vector<Stamp> order;
        int perScope;  // messages filed in one outer batch scope
    } cases[] = {{"o", stamps(), 1},     {"n", newestFirst, 1},    {"r", random, 1},
                 {"s", random, 7},       {"t", newestFirst, 60}};
    QVector<QStringList> expectedPages;
    for (const Case &c : cases) {
        const QString prefix = QString::fromLatin1(c.name);
        for (size_t first = 0; first < c.order.size(); first += size_t(c.perScope)) {
            Xmpp::PersistentBatchScope scope;
            for (size_t i = first; i < std::min(c.order.size(), first + size_t(c.perScope)); ++i) {
                const Stamp &s = c.order[i];
                add(prefix + QString::number(s.index), kChat, s.time, s.seqNo);
            }
        }
        const Filed now = filed(prefix);
        EXPECT_EQ(now.history, expected) << c.name;
        EXPECT_EQ(now.entries, 60) << c.name;
        if (expectedPages.isEmpty())
            expectedPages = now.pages;
        EXPECT_EQ(now.pages, expectedPages) << c.name;
        ASSERT_EQ(now.pages.size(), 6) << c.name;

        // Kept across a restart, and the next older message finds its place
        // through what was stored.
        restart();
        peers()->loadPeers();
        EXPECT_EQ(filed(prefix).history, expected) << c.name;
        add(prefix + QStringLiteral("between"), kChat, 1005, 2);
        EXPECT_EQ(history(kChat).at(56), prefix + QStringLiteral("between")) << c.name;
        messages()->removeMessages(kChat, {});
        EXPECT_TRUE(orderEntries(kChat).isEmpty()) << c.name;
    }
}

// A chat an older version stored has its chain and no order entries: it
// reads and pages as before, and the first message filed below its newest
// makes every entry in the same write as its own.
TEST_F(HistoryOrderTest, AChatOfAnOlderDatabaseReadsAsBeforeAndGetsItsEntriesInOneWrite)
{
    for (const Stamp &s : stamps())
        add(QStringLiteral("m%1").arg(s.index), kChat, s.time, s.seqNo);
    const QStringList expected = history(kChat);
    const QVector<QStringList> expectedPages = pages(kChat);
    for (const QString &key : orderEntries(kChat))
        ASSERT_TRUE(Local::messageDbRemove(key));
    ASSERT_TRUE(Local::messageDbRemove(Xmpp::HistoryOrder::markKey(kChat)));
    restart();
    peers()->loadPeers();
    EXPECT_EQ(history(kChat), expected);
    EXPECT_EQ(pages(kChat), expectedPages);

    // Newer messages need no entries yet.
    add(QStringLiteral("newest"), kChat, 5000, 61);
    EXPECT_TRUE(orderEntries(kChat).isEmpty());

    LogCapture log;
    Message *older = make(QStringLiteral("older"), kChat, kChat, 1012, 6);
    const int writesBefore = loggedWrites(messageFolder());
    messages()->addMessage(kChat, older);
    EXPECT_EQ(loggedWrites(messageFolder()) - writesBefore, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("history order of u2 made for 61 messages"))) << log.text().toStdString();
    EXPECT_EQ(orderEntries(kChat).size(), 62);
    EXPECT_TRUE(Local::messageDbGet(Xmpp::HistoryOrder::markKey(kChat)).isValid());
    // After the fifth to eighth messages (stamped 1010), before the ninth.
    QStringList withOlder = expected;
    withOlder.prepend(QStringLiteral("newest"));
    withOlder.insert(withOlder.indexOf(QStringLiteral("m7")), QStringLiteral("older"));
    EXPECT_EQ(history(kChat), withOlder);

    restart();
    peers()->loadPeers();
    add(QStringLiteral("oldest"), kChat, 10, 1);
    withOlder << QStringLiteral("oldest");
    EXPECT_EQ(history(kChat), withOlder);
    EXPECT_FALSE(log.contains(QStringLiteral("made for 62"))) << log.text().toStdString();
}

// A sent message takes the server's time and number when its copy comes
// back, after it was filed: its entry is found under its former place and
// moved, and the messages filed later still go where the numbers put them.
TEST_F(HistoryOrderTest, EntriesOfMessagesStampedAgainAndOfRemovedOnesAreMended)
{
    add(QStringLiteral("m10"), kChat, 10, 1);
    add(QStringLiteral("m20"), kChat, 20, 2);
    Message *sent = add(QStringLiteral("sent"), kChat, 100, 0);
    sent->setTimestamp(QStringLiteral("30"));
    sent->setSeqNo(4);
    add(QStringLiteral("late"), kChat, 25, 3);
    add(QStringLiteral("newest"), kChat, 300, 9);
    add(QStringLiteral("m150"), kChat, 150, 8);
    EXPECT_EQ(history(kChat), QStringList({"newest", "m150", "sent", "late", "m20", "m10"}));
    EXPECT_TRUE(Xmpp::HistoryOrder::holds(Xmpp::HistoryOrder::entryKey(kChat, 30, 4, QStringLiteral("sent"))));
    EXPECT_FALSE(Xmpp::HistoryOrder::holds(Xmpp::HistoryOrder::entryKey(kChat, 100, 0, QStringLiteral("sent"))));

    // An entry left by a message that went without its entry (a crash of
    // an older version in between) is passed and dropped.
    const QString stray = Xmpp::HistoryOrder::entryKey(kChat, 200, 7, QStringLiteral("gone"));
    ASSERT_TRUE(Local::messageDbPut(stray, true));
    messages()->removeMessage(kChat, QStringLiteral("late"));
    // Far from the message placed last, so each takes a seek.
    add(QStringLiteral("m12"), kChat, 12, 1);
    add(QStringLiteral("m250"), kChat, 250, 8);
    EXPECT_EQ(history(kChat), QStringList({"newest", "m250", "m150", "sent", "m20", "m12", "m10"}));
    EXPECT_FALSE(Xmpp::HistoryOrder::holds(stray));
    EXPECT_EQ(orderEntries(kChat).size(), 7);

    // A message older than all, while the entries hold only the newest.
    for (const QString &key : orderEntries(kChat))
        if (!key.endsWith(QStringLiteral(":newest")))
            ASSERT_TRUE(Local::messageDbRemove(key));
    restart();
    peers()->loadPeers();
    add(QStringLiteral("m5"), kChat, 5, 1);
    add(QStringLiteral("m15"), kChat, 15, 2);
    EXPECT_EQ(history(kChat), QStringList({"newest", "m250", "m150", "sent", "m20", "m15", "m12", "m10", "m5"}));
}

// A chat that lost its newest (a group left and joined again clears its
// properties) starts its chain anew; the former chain's messages stay
// stored and must not draw the new ones to them.
TEST_F(HistoryOrderTest, AChainStartedAnewTakesTheOlderMessagesThatFollowIt)
{
    add(QStringLiteral("m10"), kChat, 10, 1);
    add(QStringLiteral("m30"), kChat, 30, 3);
    add(QStringLiteral("m20"), kChat, 20, 2);
    peers()->peer(kChat)->setLastMessage(QString());

    add(QStringLiteral("new50"), kChat, 50, 5);
    add(QStringLiteral("new40"), kChat, 40, 4);
    add(QStringLiteral("new25"), kChat, 25, 2);
    EXPECT_EQ(history(kChat), QStringList({"new50", "new40", "new25"}));
    EXPECT_EQ(orderEntries(kChat).size(), 3);
}

}  // namespace

// Databases already written hold these keys: every form, to the digit.
TEST(HistoryOrderKeys, AreWrittenAsTheDatabasesHoldThem)
{
    using namespace Xmpp::HistoryOrder;
    struct Case {
        QString chat;
        qint64 time;
        quint64 seqNo;
        QString entry;
        QString bound;
    };
    const Case cases[] = {
        {QStringLiteral("u2"), 30, 4, QStringLiteral("historyorder:2:u2:800000000000001e0000000000000004:sent"),
         QStringLiteral("historyorder:2:u2:800000000000001e0000000000000004;")},
        {QStringLiteral("u1001_u1002"), -1, ~quint64(0),
         QStringLiteral("historyorder:11:u1001_u1002:7fffffffffffffffffffffffffffffff:sent"),
         QStringLiteral("historyorder:11:u1001_u1002:7fffffffffffffffffffffffffffffff;")},
        {QString(), 1767225600123, 0,
         QStringLiteral("historyorder:0::8000019b76daa87b0000000000000000:sent"),
         QStringLiteral("historyorder:0::8000019b76daa87b0000000000000000;")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(entryKey(c.chat, c.time, c.seqNo, QStringLiteral("sent")), c.entry);
        EXPECT_EQ(boundAfter(c.chat, c.time, c.seqNo), c.bound);
        EXPECT_EQ(idOf(c.chat, c.entry), QStringLiteral("sent"));
    }
}
