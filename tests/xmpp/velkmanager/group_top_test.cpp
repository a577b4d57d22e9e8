// Pinned group messages on a manual clock, with a recording request seam and
// the test stores of the messaging tests.
#include "xmpp/velkmanager/grouptopmanager.h"

#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"
#include "xmpp/messaging/messaging_fixture.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"

#include <QSignalSpy>

using namespace Xmpp;

namespace {

// Stands in for the server requests: it writes each one down as text and returns the ids req1,
// req2 and so on, so a test can say which request an answer belongs to.
class RecordingRequests : public GroupTopRequests
{
public:
    QString getGroupTopMessages(const QString &group, quint64 startSeqNo, int pageSize) override
    {
        asked.append(QStringLiteral("%1 %2 %3").arg(group).arg(startSeqNo).arg(pageSize));
        // The id comes from the size after the append, so the first request is req1.
        return QStringLiteral("req%1").arg(asked.size());
    }
    QStringList asked;
};

// A page's record: the message of a member (nick) of a group room, as the
// server numbers it.
struct PageRecord
{
    // Only the id and the status have no default. The rest describes a message with number 1 from
    // member u7 in group u1_2, so a test sets just the field that should make a record differ.
    QString id;
    int status;
    QString room = QStringLiteral("u1_2");
    QString nick = QStringLiteral("u7");
    QString chatType = QStringLiteral("group");
    quint64 seqNo = 1;
};

// Ids in offTop come marked as no longer pinned.
QByteArray topPage(const QList<PageRecord> &records, int code = 0, const QStringList &offTop = {})
{
    // Builds an answer as onGroupTopMsgsReceived() takes it. Every record carries the same times,
    // and the lists the tests expect follow the order of the page.
    GroupUnconfirmedTopMessageGetResponse response;
    response.mutable_result()->set_return_code(code);
    response.mutable_result()->set_description("d");
    for (const PageRecord &record : records) {
        const QString room = record.room + QStringLiteral("@conference.tarnovelix.test");
        IMMessage *message = response.add_msgs();
        message->set_id(record.id.toStdString());
        message->set_seqno(record.seqNo);
        message->set_timestamp(1);
        // The id and the room stand both in the stanza's attributes and in its properties, and
        // both are filled from the same record so that they agree.
        message->set_content(stanzaXml(QStringLiteral("type=\"groupchat\" id=\"%1\" from=\"%2/%3\"").arg(record.id, room, record.nick),
                                       QStringLiteral("hi"),
                                       {{QStringLiteral("message.prop.type"), ChatMessage::kTypeChat},
                                        {QStringLiteral("message.prop.chattype"), record.chatType},
                                        {QStringLiteral("message.prop.id"), record.id},
                                        {QStringLiteral("message.prop.with"), room},
                                        {QStringLiteral("message.prop.timestamp"), QStringLiteral("50")}})
                                 .toStdString());
        message->set_status(MessageStatus(record.status));
        // The flag is written only to say no. The other records leave it unset, and the tests
        // expect those to count as pinned.
        if (offTop.contains(record.id))
            message->set_istop(false);
        message->set_security(false);
    }
    // As the session hands it on: the server's base64 text.
    const std::string bytes = response.SerializeAsString();
    return QByteArray(bytes.data(), int(bytes.size())).toBase64();
}

class GroupTopTest : public MessagingTest
{
protected:
    // The base fixture is set up first because the stores are used here. The clock reads the
    // member now at each call, so a test moves time by changing it.
    void SetUp() override
    {
        MessagingTest::SetUp();
        top.setRequests(&requests);
        top.setClock([this] { return now; });
        stores.addGroup(QStringLiteral("u1_2"));
    }

    // A received attention message of the group at the given time.
    Message *attention(const QString &id, const QString &time)
    {
        Message *message = stores.addMessage(id, QStringLiteral("u1_2"), 7);
        message->setChatType(Message::GroupChat);
        message->setDir(Message::Recv);
        message->setAttention(true);
        message->setTimestamp(time);
        return message;
    }
    // The id saved as the newest pinned message of the group, read straight from storage and not
    // from the manager's list.
    QString stored() const { return Local::infoDbGet(QStringLiteral("group:lasttop:msg:u1_2"), false).toString(); }

    GroupTopManager top;
    RecordingRequests requests;
    // In milliseconds. The start value does not matter, as the tests only add to it or take from
    // it.
    qint64 now = 1000000;
};

// The message at 10 goes in front of the one at 20, and the second one at 20 goes behind the
// first, which gives a, b, b2.
TEST_F(GroupTopTest, NewTopMessagesGoInTimeOrderAndTheNewestIsStored)
{
    QSignalSpy changed(&top, &GroupTopManager::groupTopRequested);
    top.onNewMessageReceived(attention(QStringLiteral("b"), QStringLiteral("20")));
    top.onNewMessageReceived(attention(QStringLiteral("a"), QStringLiteral("10")));
    top.onNewMessageReceived(attention(QStringLiteral("b2"), QStringLiteral("20")));  // same time: after b
    Message *plain = stores.addMessage(QStringLiteral("p"), QStringLiteral("u1_2"), 1);
    plain->setChatType(Message::GroupChat);
    plain->setDir(Message::Recv);
    // This one has no attention mark and the next is already read, so neither is listed or
    // signalled. That leaves three signals for five calls.
    top.onNewMessageReceived(plain);
    Message *read = attention(QStringLiteral("r"), QStringLiteral("30"));
    read->setTopIsRead(true);
    top.onNewMessageReceived(read);
    EXPECT_EQ(top.topMessages(QStringLiteral("u1_2")), (QStringList{"a", "b", "b2"}));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(stored(), QStringLiteral("b2"));

    top.removeTopMessage(QStringLiteral("u1_2"), QStringLiteral("b2"));
    EXPECT_EQ(stored(), QStringLiteral("b"));
    // Reloading drops the list and begins again from the one stored id. So only b comes back,
    // although a was listed too.
    top.reload();
    EXPECT_EQ(top.topMessages(QStringLiteral("u1_2")), QStringList{QStringLiteral("b")});
}

// The request text "u1_2 7 4" is the group, the number of the message s to start from, and a page
// size of four.
TEST_F(GroupTopTest, PreloadsAskAtMostEveryTenSecondsUntilComplete)
{
    attention(QStringLiteral("s"), QStringLiteral("10"));
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    now += 9999;
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    EXPECT_EQ(requests.asked, QStringList{QStringLiteral("u1_2 7 4")});
    // 9999 ms after the first request was still too early; this millisecond completes the ten
    // seconds.
    now += 1;
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    ASSERT_EQ(requests.asked.size(), 2);

    // A failed request lets the next preload ask at once.
    top.onGroupTopMsgsFailed(QStringLiteral("req2"));
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    ASSERT_EQ(requests.asked.size(), 3);

    // A page of three marks the group complete; an old request's answer is dropped.
    QSignalSpy changed(&top, &GroupTopManager::groupTopRequested);
    // req3 has since replaced req1 as the group's open request, so this late answer may not change
    // the list or send a signal.
    top.onGroupTopMsgsReceived(QStringLiteral("req1"), topPage({{QStringLiteral("old"), 3}}));
    EXPECT_EQ(changed.count(), 0);
    // Three records are fewer than the four asked for, so nothing older is left to fetch. The one
    // with status 9 is stored and marked read but not listed, which leaves t1 and t3.
    top.onGroupTopMsgsReceived(QStringLiteral("req3"),
                               topPage({{QStringLiteral("t1"), 3}, {QStringLiteral("t2"), 9}, {QStringLiteral("t3"), 3}}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(top.topMessages(QStringLiteral("u1_2")), (QStringList{"t1", "t3"}));
    ASSERT_TRUE(stores.message(QStringLiteral("t2")));
    EXPECT_TRUE(stores.message(QStringLiteral("t2"))->topIsRead());
    // Far past the ten seconds, so only the complete mark can hold this preload back. Reloading
    // forgets that mark, and the same call then asks again.
    now += 60000;
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    EXPECT_EQ(requests.asked.size(), 3);
    top.reload();
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    EXPECT_EQ(requests.asked.size(), 4);
}

TEST_F(GroupTopTest, AClockSetBackDoesNotHoldTheNextPreloadUntilItCatchesUp)
{
    attention(QStringLiteral("s"), QStringLiteral("10"));
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    // Four records fill the page, so the group is not complete and the time limit alone decides
    // about the next request.
    top.onGroupTopMsgsReceived(QStringLiteral("req1"),
                               topPage({{QStringLiteral("t1"), 3}, {QStringLiteral("t2"), 3}, {QStringLiteral("t3"), 3},
                                        {QStringLiteral("t4"), 3}}));
    ASSERT_EQ(requests.asked.size(), 1);

    // The wall clock is set back an hour after the full page came.
    now -= 3600 * 1000;
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    EXPECT_EQ(requests.asked.size(), 2);
    // From that request on the ten seconds count as before.
    now += 9999;
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    EXPECT_EQ(requests.asked.size(), 2);
}

TEST_F(GroupTopTest, AMessageNoLongerPinnedIsLeftOutAndAShortPageEndsTheFetching)
{
    attention(QStringLiteral("s"), QStringLiteral("10"));
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    ASSERT_EQ(requests.asked.size(), 1);
    // The page has three records, one of them no longer pinned. t5 is left out of the list, and
    // the page still counts as short, so a minute later nothing more is asked.
    top.onGroupTopMsgsReceived(QStringLiteral("req1"),
                               topPage({{QStringLiteral("t4"), 3}, {QStringLiteral("t5"), 3}, {QStringLiteral("t6"), 3}},
                                       0, {QStringLiteral("t5")}));
    EXPECT_EQ(top.topMessages(QStringLiteral("u1_2")), (QStringList{"t4", "t6"}));
    now += 60000;
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    EXPECT_EQ(requests.asked.size(), 1);
}

TEST_F(GroupTopTest, APageTakesOnlyMessagesOfTheGroupAskedAbout)
{
    attention(QStringLiteral("s"), QStringLiteral("10"))->setTopIsRead(true);
    // Members pick message ids: the page's records may name messages held
    // for another chat, or for another member of the group.
    for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
        Message *single = stores.addMessage(id, QStringLiteral("u1005"), 5);
        single->setChatType(Message::SingleChat);
        single->setDir(Message::Recv);
    }
    // Held with number 7, while the page gives the same id with number 8. The two are not the same
    // message, so the record is skipped.
    Message *other = stores.addMessage(QStringLiteral("g1"), QStringLiteral("u1_2"), 7);
    other->setChatType(Message::GroupChat);
    other->setDir(Message::Recv);
    // Held with number 1, the default of a page record, so here the id and the number both match
    // and the message is taken.
    attention(QStringLiteral("g2"), QStringLiteral("1"))->setSeqNo(1);

    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    LogCapture log;
    PageRecord elsewhere{QStringLiteral("c1"), 3};
    elsewhere.room = QStringLiteral("u1_3");
    PageRecord single{QStringLiteral("c2"), 3};
    single.chatType = QStringLiteral("single");
    PageRecord renumbered{QStringLiteral("g1"), 3};
    renumbered.seqNo = 8;
    // Of the seven records only g2 and ok may pass: p1 and p2 are held for a single chat, c1 names
    // another room, c2 says it is a single chat, and g1 has another number.
    top.onGroupTopMsgsReceived(QStringLiteral("req1"),
                               topPage({{QStringLiteral("p1"), 3}, {QStringLiteral("p2"), 9}, elsewhere, single,
                                        renumbered, {QStringLiteral("g2"), 3}, {QStringLiteral("ok"), 3}}));
    EXPECT_EQ(top.topMessages(QStringLiteral("u1_2")), (QStringList{"g2", "ok"}));
    // The status 9 on the page would mark a message read, and it must not reach the one of the
    // same id in the other chat.
    EXPECT_FALSE(stores.message(QStringLiteral("p2"))->topIsRead());
    for (const QString &id : {QStringLiteral("c1"), QStringLiteral("c2")}) {
        EXPECT_FALSE(stores.message(id)) << qPrintable(id);
        // A new object loaded from the database shows that the refused record was not saved
        // either, beyond being absent from memory.
        EXPECT_FALSE(Message(id).loadFromDatabase()) << qPrintable(id);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("pinned message p1 skipped")));
}

TEST_F(GroupTopTest, TheUsersOwnMessageOnAPageIsTakenAsSent)
{
    attention(QStringLiteral("s"), QStringLiteral("10"));
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    PageRecord own{QStringLiteral("mine"), 3};
    // A sender name equal to the user's own makes this a sent message. It is saved as sent with
    // success but kept out of the pinned list, which holds received ones.
    own.nick = me_.name;
    top.onGroupTopMsgsReceived(QStringLiteral("req1"), topPage({own, {QStringLiteral("theirs"), 3}}));
    EXPECT_EQ(top.topMessages(QStringLiteral("u1_2")), QStringList{QStringLiteral("theirs")});
    Message stored(QStringLiteral("mine"));
    ASSERT_TRUE(stored.loadFromDatabase());
    EXPECT_EQ(stored.dir(), Message::Send);
    EXPECT_EQ(stored.state(), Message::Success);
}

TEST_F(GroupTopTest, BadPagesAreLogged)
{
    attention(QStringLiteral("s"), QStringLiteral("10"));
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    LogCapture log;
    top.onGroupTopMsgsReceived(QStringLiteral("req1"), topPage({}, 4));
    EXPECT_TRUE(log.contains(QStringLiteral("group top msgs get Result failed. result:4")));
    // Moves past the ten seconds, so the second request goes out whether or not the failed page
    // lifted the limit.
    now += 20000;
    top.preloadTopMsg(QStringLiteral("u1_2"), QStringLiteral("s"));
    // An answer without any result gets its own log line, apart from the one for a result with a
    // failure code.
    top.onGroupTopMsgsReceived(QStringLiteral("req2"), QByteArray("\x0a\x02garbage", 9));
    EXPECT_TRUE(log.contains(QStringLiteral("group top msgs get Result failed !res.has_result()")));
}

TEST_F(GroupTopTest, ConfirmingRemovesTheReadOnes)
{
    QSignalSpy changed(&top, &GroupTopManager::groupTopRequested);
    top.onNewMessageReceived(attention(QStringLiteral("a"), QStringLiteral("10")));
    top.onNewMessageReceived(attention(QStringLiteral("b"), QStringLiteral("20")));
    // Drops the two signals sent as the messages came in, so the counts below belong to the
    // confirming alone.
    changed.clear();
    top.onGroupTopConfirmed(QStringLiteral("u1_2"));
    // Nothing is read yet, so confirming removes nothing and stays silent. Later one signal covers
    // both removals.
    EXPECT_EQ(changed.count(), 0);
    stores.message(QStringLiteral("a"))->setTopIsRead(true);
    stores.message(QStringLiteral("b"))->setTopIsRead(true);
    top.onGroupTopConfirmed(QStringLiteral("u1_2"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(top.topMessages(QStringLiteral("u1_2")).isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    // With no pinned message left, the entry is kept with an empty text and not deleted, so it is
    // still a valid value.
    EXPECT_TRUE(Local::infoDbGet(QStringLiteral("group:lasttop:msg:u1_2"), false).isValid());
}

TEST_F(GroupTopTest, TheNewestAloneQueuesAPreloadOfTheOlderOnes)
{
    attention(QStringLiteral("s"), QStringLiteral("10"));
    Local::infoDbPut(QStringLiteral("group:lasttop:msg:u1_2"), QStringLiteral("s"));
    top.reload();
    EXPECT_EQ(top.newestTopMessage(QStringLiteral("u1_2")), QStringLiteral("s"));
    // The preload is queued and not run inside newestTopMessage(), so nothing has been asked when
    // that call returns. The request appears once waitFor() lets events run.
    EXPECT_TRUE(requests.asked.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !requests.asked.isEmpty(); }));
    EXPECT_EQ(requests.asked, QStringList{QStringLiteral("u1_2 7 4")});
    EXPECT_TRUE(top.newestTopMessage(QStringLiteral("nogroup")).isEmpty());
    EXPECT_TRUE(top.newestTopMessage(QString()).isEmpty());
}

TEST_F(GroupTopTest, AttentionChangesMoveMessagesInAndOut)
{
    Message *message = attention(QStringLiteral("a"), QStringLiteral("10"));
    QSignalSpy changed(&top, &GroupTopManager::groupTopRequested);
    // The manager looks at the message's current mark, so the mark has to be changed before each
    // call: set, the message goes in; cleared, it comes out.
    top.onMsgAttentionChanged(QStringLiteral("u1_2"), QStringLiteral("a"));
    EXPECT_EQ(top.topMessages(QStringLiteral("u1_2")), QStringList{QStringLiteral("a")});
    message->setAttention(false);
    top.onMsgAttentionChanged(QStringLiteral("u1_2"), QStringLiteral("a"));
    EXPECT_TRUE(top.topMessages(QStringLiteral("u1_2")).isEmpty());
    // Unlike a newly received message, a changed mark updates the list without this signal.
    EXPECT_EQ(changed.count(), 0);
}

}  // namespace
