// The organisation program behind prosody: one-to-one, group and bot messages
// are numbered, stamped, delivered, echoed and confirmed by a server receipt,
// and stay in the stored history across a restart of the program; what a
// client may not do is refused.

#include "org_rig.h"

#include "protobuf/velkchat.pb.h"
#include "kxmpp/kxmpprostermanager.h"
#include "xmpp/model/ackmessage.h"
#include "xmpp/codec/synccodecs.h"
#include "xmpp/model/xmppserverinfo.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A demo group with u1001 and u1002 among its members. It is the room's name before the @ and also
// the tail of a member's session id, as in u1002_u1001_1.
const QString groupId = QStringLiteral("u1001_1");

class Organisation : public DemoServerSuite
{
protected:
    // Hides the base version, so that the suite's server also has u3001, an account outside the
    // group that does not follow the bot; the refusal checks need it.
    static void SetUpTestSuite() { startServer({{"u3001", "outsider-pw"}}); }
};

// Sets returnCode to -1 when the answer is missing, an error or unreadable, which keeps a failed
// request apart from an empty stretch with code 0. The messages are copied out because the
// response ends with the function.
QVector<IMMessage> history(OrgRig &rig, const QString &sessionId, quint64 seqNo, qint64 length, int *returnCode)
{
    const QDomElement answer = rig.waitForIq(rig.requestHistory(sessionId, seqNo, length));
    ChatSessionMessageGetResponse response;
    QVector<IMMessage> found;
    *returnCode = -1;
    if (readResult(answer, &response)) {
        *returnCode = static_cast<int>(response.result().return_code());
        for (const IMMessage &message : response.msgs())
            found.append(message);
    }
    return found;
}

// The condition is the tag name of the first element inside error, for example forbidden. A stanza
// of another type gives an empty string, and so does the null element of a wait that timed out.
QString errorCondition(const QDomElement &stanza)
{
    return stanza.attribute("type") == QLatin1String("error")
               ? stanza.firstChildElement("error").firstChildElement().tagName()
               : QString();
}

// The error answer to a message the rig sent.
QDomElement messageError(OrgRig &rig, const QString &messageId)
{
    return rig.waitFor([&](const QDomElement &e) {
        return e.tagName() == "message" && e.attribute("id") == messageId && e.attribute("type") == "error";
    });
}

// The literal numbers hold only while the chat of u1001 with u1002 and the group are empty at the
// start. A test placed before this one must not write to either.
TEST_F(Organisation, OneToOneAndGroupMessagesAreNumberedConfirmedAndKeptAcrossARestart)
{
    OrgRig ada(*server, "u1001", "demo-1001", "desk");
    OrgRig bruno(*server, "u1002", "demo-1002", "desk");
    ASSERT_TRUE(ada.signedIn() && bruno.signedIn());

    const QString single = ada.sendText("single", "u1002", "hello Bruno");
    const QDomElement delivered = bruno.waitForMessage(single);
    ASSERT_FALSE(delivered.isNull());
    EXPECT_EQ(delivered.attribute("from"), ada.jid());
    EXPECT_EQ(delivered.firstChildElement("body").text(), QStringLiteral("hello Bruno"));
    EXPECT_EQ(property(delivered, "message.prop.seqNo"), QStringLiteral("1"));
    const QDomElement echo = ada.waitForMessage(single);
    ASSERT_FALSE(echo.isNull());
    EXPECT_EQ(property(echo, "message.prop.seqNo"), QStringLiteral("1"));
    // The server's time replaces the sender's.
    EXPECT_GT(property(echo, "message.prop.timestamp").toLongLong(), 1600000000000LL);
    const QDomElement receipt = ada.waitForReceipt(single);
    ASSERT_FALSE(receipt.isNull());
    EXPECT_EQ(receipt.attribute("from"), QStringLiteral("serverreceipts.") + server->domain());
    EXPECT_EQ(receipt.firstChildElement("received").namespaceURI(),
              server->namespaceBase() + QStringLiteral("/protocol/xmpp/extend/server-receipts"));
    EXPECT_EQ(receipt.firstChildElement("received").attribute("timestamp"), property(echo, "message.prop.timestamp"));

    // Both directions share one count: Bruno's first message is number 2 because Ada's was number
    // 1.
    const QString second = bruno.sendText("single", "u1001", "hi Ada");
    ASSERT_FALSE(ada.waitForMessage(second).isNull());
    EXPECT_EQ(property(ada.waitForMessage(second), "message.prop.seqNo"), QStringLiteral("2"));

    // The group counts on its own, so this is number 1 again although the one-to-one chat has
    // reached 2. The room is the sender address and the account is its resource.
    const QString inGroup = ada.sendText("group", groupId, "hello team");
    const QDomElement groupDelivery = bruno.waitForMessage(inGroup);
    ASSERT_FALSE(groupDelivery.isNull());
    EXPECT_EQ(groupDelivery.attribute("type"), QStringLiteral("groupchat"));
    EXPECT_EQ(groupDelivery.attribute("from"), groupId + "@" + server->mucDomain() + "/u1001");
    EXPECT_EQ(property(groupDelivery, "message.prop.seqNo"), QStringLiteral("1"));
    EXPECT_FALSE(ada.waitForReceipt(inGroup).isNull());

    // Both rigs are used again below without a new sign-in, so their connections have to outlast
    // this restart, and the history they read has to come from what was stored.
    ASSERT_TRUE(server->restartOrganisation()) << qPrintable(server->errorString());

    int code = -1;
    // A session id starts with the account that asks: Ada reads u1001_u1002 and Bruno u1002_u1001,
    // and both hold the same messages under the same numbers.
    const QVector<IMMessage> singles = history(ada, "u1001_u1002", 0, 20, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(singles.size(), 2);
    EXPECT_EQ(QString::fromStdString(singles[0].id()), single);
    EXPECT_EQ(singles[0].seqno(), 1u);
    EXPECT_EQ(QString::fromStdString(singles[1].id()), second);
    EXPECT_TRUE(QString::fromStdString(singles[0].content()).contains("hello Bruno"));
    // Older from a point, the point included.
    const QVector<IMMessage> older = history(bruno, "u1002_u1001", 2, -1, &code);
    ASSERT_EQ(older.size(), 1);
    EXPECT_EQ(older[0].seqno(), 2u);

    // Twenty older from number 1 can only be message 1 itself, so a stretch longer than the chat
    // is cut, not refused.
    const QVector<IMMessage> group = history(bruno, "u1002_" + groupId, 1, -20, &code);
    ASSERT_EQ(group.size(), 1);
    EXPECT_EQ(QString::fromStdString(group[0].id()), inGroup);

    // Numbering goes on after the restart.
    const QString third = ada.sendText("single", "u1002", "still there?");
    EXPECT_EQ(property(bruno.waitForMessage(third), "message.prop.seqNo"), QStringLiteral("3"));
}

TEST_F(Organisation, FriendshipsMakeTheRosterAndCarryPresence)
{
    OrgRig ada(*server, "u1001", "demo-1001", "roster");
    ASSERT_TRUE(ada.signedIn());
    KXmppRosterManager *roster = ada.rig.client->rosterManager();
    // An entry read before the roster has been received would be empty, and the name and
    // subscription checks would fail for that reason alone.
    ASSERT_TRUE(waitUntil([&] { return roster->isRosterReceived(); }));
    const KXmppRosterIq::Item bruno = roster->getRosterEntry("u1002@" + server->domain());
    EXPECT_EQ(bruno.name(), QStringLiteral("Bruno Keller"));
    EXPECT_EQ(bruno.subscriptionType(), KXmppRosterIq::Item::Both);
    EXPECT_EQ(roster->getRosterBareJids().size(), 3);

    OrgRig online(*server, "u1002", "demo-1002", "present");
    ASSERT_TRUE(online.signedIn());
    // The resource shows up only through presence, since the roster itself holds bare addresses.
    EXPECT_TRUE(waitUntil([&] { return roster->getResources("u1002@" + server->domain()).contains("present"); }));
}

TEST_F(Organisation, AResentMessageKeepsItsNumberAndIsConfirmedAgain)
{
    OrgRig ada(*server, "u1001", "demo-1001", "again");
    ASSERT_TRUE(ada.signedIn());
    // A fixed id instead of a fresh one from sendText, because the same stanza is sent twice and
    // the id is what marks the second as a repeat.
    const Xmpp::ChatMessage message = textMessage("u1003@" + server->domain(), "single", "resent-message-1", "once only");
    ada.rig.client->sendPacket(message);
    ASSERT_FALSE(ada.waitForReceipt("resent-message-1").isNull());
    // waitFor searches everything kept so far, so without this the first receipt and echo would
    // satisfy the waits for the second.
    ada.elements.clear();
    ada.rig.client->sendPacket(message);
    ASSERT_FALSE(ada.waitForReceipt("resent-message-1").isNull());
    EXPECT_EQ(property(ada.waitForMessage("resent-message-1"), "message.prop.seqNo"), QStringLiteral("1"));
    int stored = 0;
    for (const QJsonValue &row : server->rows("messages"))
        stored += row.toObject().value("id").toString() == QLatin1String("resent-message-1");
    EXPECT_EQ(stored, 1);
}

TEST_F(Organisation, AcknowledgementsToTheReceiptServiceReachTheProgram)
{
    OrgRig chiara(*server, "u1003", "demo-1003", "ack");
    ASSERT_TRUE(chiara.signedIn());
    // The ack is given no address in this test, yet its row is looked for under serverreceipts and
    // the server's domain; the shared XmppServerInfo has to hold that domain before the packet is
    // sent.
    XmppServerInfo::instance()->xmppDomain = server->domain();
    Xmpp::AckMessage ack;
    ack.setReceiptId(QStringLiteral("pushed-item-9"));
    ASSERT_TRUE(chiara.rig.client->sendPacket(ack));
    // The test polls the server's received rows, as it waits for no answer from the service. The
    // first row with the right address and item decides, by whether its sender is the full address
    // of this client.
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonValue &row : server->rows("received")) {
            const QJsonObject received = row.toObject();
            if (received.value("address").toString() == "serverreceipts." + server->domain()
                && received.value("stanza").toString().contains("pushed-item-9"))
                return received.value("sender").toString() == chiara.jid();
        }
        return false;
    }));
}

TEST_F(Organisation, RefusesWhatAClientMayNotDo)
{
    OrgRig ada(*server, "u1001", "demo-1001", "nosy");
    OrgRig outsider(*server, "u3001", "outsider-pw", "out");
    ASSERT_TRUE(ada.signedIn() && outsider.signedIn());

    // Another account's history, and a group's history by a non-member.
    for (const QString &sessionId : {QStringLiteral("u1002_u1003"), QStringLiteral("u3001_") + groupId}) {
        // The id's prefix picks the asker: Ada asks for a session of two other accounts, and u3001
        // for the group under its own name, so the second is refused for membership and not for
        // the prefix.
        OrgRig &asker = sessionId.startsWith("u3001") ? outsider : ada;
        const QString id = sessionId.startsWith("u3001") ? outsider.requestHistory(sessionId, 0, 5)
                                                          : ada.requestHistory(sessionId, 0, 5);
        EXPECT_EQ(errorCondition(asker.waitForIq(id)), QStringLiteral("forbidden")) << qPrintable(sessionId);
    }

    // Posting into a group one is not a member of: an error, nothing stored.
    const QString intruding = outsider.sendText("group", groupId, "let me in");
    EXPECT_EQ(errorCondition(messageError(outsider, intruding)), QStringLiteral("forbidden"));
    // The refusal has already arrived, so a short wait is enough to see that no receipt follows
    // it.
    EXPECT_TRUE(outsider.waitForReceipt(intruding, 1000).isNull());

    // A message without properties, and requests that do not read.
    KXmppMessage bare;
    bare.setTo("u1002@" + server->domain());
    bare.setBody("no properties");
    bare.setId("bare-message-1");
    ada.rig.client->sendPacket(bare);
    const QDomElement bareError = ada.waitFor([](const QDomElement &e) {
        return e.attribute("id") == "bare-message-1" && e.attribute("type") == "error";
    });
    EXPECT_EQ(errorCondition(bareError), QStringLiteral("bad-request"));

    const QString ns = server->namespaceBase() + QStringLiteral("/protocol/xmpp/iq/sessionmessage");
    // The first text is no base64 at all; the second is well-formed and refused all the same, so
    // both steps of reading a request are covered.
    for (const QString &req : {QStringLiteral("not base64 at all!"), QStringLiteral("CgA=")}) {
        const QString id = ada.sendIq("get", QStringLiteral("<sessionmessage xmlns='%1'><req>%2</req></sessionmessage>")
                                                 .arg(ns, req));
        EXPECT_EQ(errorCondition(ada.waitForIq(id)), QStringLiteral("bad-request")) << qPrintable(req);
    }
    // A number past what the store holds, and JSON nested past the parser's depth.
    EXPECT_EQ(errorCondition(ada.waitForIq(ada.requestHistory("u1001_u1002", ~quint64(0), -20))),
              QStringLiteral("bad-request"));
    // The brackets are balanced, 5000 open and 5000 closed, so the text is well-formed JSON and
    // only nested too deep. It goes into req as it is, without base64.
    const QString nested = QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'));
    const QString deep = ada.sendIq("set", QStringLiteral("<userexproperties xmlns='%1/protocol/xmpp/iq/userexpropertiesset'>"
                                                          "<req>%2</req></userexproperties>")
                                               .arg(server->namespaceBase(), nested));
    EXPECT_EQ(errorCondition(ada.waitForIq(deep)), QStringLiteral("bad-request"));
    const QString unknown = ada.sendIq("get", QStringLiteral("<nothing xmlns='%1/protocol/xmpp/iq/nothing'/>")
                                                  .arg(server->namespaceBase()));
    EXPECT_EQ(errorCondition(ada.waitForIq(unknown)), QStringLiteral("feature-not-implemented"));
    for (const QJsonValue &row : server->rows("messages"))
        EXPECT_NE(row.toObject().value("id").toString(), intruding);

    // The sender is always the signed-in account, whatever the stanza says.
    Xmpp::ChatMessage forged = textMessage("u1003@" + server->domain(), "single", "forged-message-1", "from someone else");
    // Bruno's address on a message sent over Ada's connection; the stored sender has to come from
    // the connection, so the row below says u1001.
    forged.setFrom("u1002@" + server->domain() + "/desk");
    ada.rig.client->sendPacket(forged);
    ASSERT_FALSE(ada.waitForReceipt("forged-message-1").isNull());
    for (const QJsonValue &row : server->rows("messages")) {
        if (row.toObject().value("id").toString() == QLatin1String("forged-message-1"))
            EXPECT_EQ(row.toObject().value("sender").toString(), QStringLiteral("u1001"));
    }
}

// The changed-session sync of a device holding the account's sessions at
// their newest, with the unread counts it holds.
ChangedMessageSyncResponse syncHolding(OrgRig &rig, const QString &ns,
                                       const QVector<std::tuple<QString, quint64, quint32>> &held)
{
    ChangedMessageSyncRequest sync;
    sync.set_enablechannel(true);
    sync.set_enablebot(true);
    // Each entry is session id, newest number held and unread count held. The first number is
    // fixed at 1, so the device claims the chat without a gap from 1 up to the newest.
    for (const auto &[session, last, unread] : held) {
        ChangedChatSessionInfo *info = sync.add_changedsessionlist();
        info->set_sessionid(session.toStdString());
        info->set_firstmessageseqno(1);
        info->set_lastmessageseqno(last);
        info->set_unreadcount(unread);
    }
    const QString payload = QStringLiteral("<changedmessagesync xmlns='%1/protocol/xmpp/iq/changedmessagesync'>"
                                           "<req>%2</req></changedmessagesync>");
    ChangedMessageSyncResponse sessions;
    readResult(rig.waitForIq(rig.sendIq("get", payload.arg(ns, requestText(sync)))), &sessions);
    return sessions;
}

QDomElement cleanUnread(OrgRig &rig, const QString &ns, const QString &session)
{
    // Sent as a get although it changes the server's count. The builder's bytes go in as they are,
    // without requestText, and the raw answer is returned so that errorCondition can read it.
    return rig.waitForIq(rig.sendIq("get", QStringLiteral("<session xmlns='%1/protocol/xmpp/iq/session#cleanunread'>"
                                                          "<req>%2</req></session>")
                                               .arg(ns, QString::fromLatin1(
                                                            Xmpp::buildChatSessionCleanUnreadRequest(session)))));
}

// A device forgets its unread counts when it stops: the server keeps what
// the account read and tells a device that holds another count.
TEST_F(Organisation, TheServerKeepsTheUnreadCountsUntilTheAccountReadsTheChat)
{
    OrgRig bruno(*server, "u1002", "demo-1002", "reads");
    OrgRig carla(*server, "u1003", "demo-1003", "reads");
    ASSERT_TRUE(bruno.signedIn() && carla.signedIn());
    const QString ns = server->namespaceBase();
    const QString session = QStringLiteral("u1003_u1002");
    // What earlier tests left in the chat is read.
    EXPECT_EQ(errorCondition(cleanUnread(carla, ns, session)), QString());
    QString last;
    for (const char *text : {"one", "two", "three"})
        last = bruno.sendText("single", "u1003", text);
    const QDomElement newest = carla.waitForMessage(last);
    ASSERT_FALSE(newest.isNull());
    // Taken from the delivered message and not written as 3, since the chat may already hold
    // messages from other tests.
    const quint64 lastSeq = property(newest, "message.prop.seqNo").toULongLong();
    ASSERT_GE(lastSeq, 3u);
    // Syncs as a device that has everything up to lastSeq and differs from the server at most in
    // the unread count, so being listed or not depends on that count alone.
    const auto unreadOf = [&](quint32 held) {
        const ChangedMessageSyncResponse sessions = syncHolding(carla, ns, {{session, lastSeq, held}});
        for (const ChatSessionInfo &info : sessions.updatedsessionlist())
            if (info.sessionid() == session.toStdString())
                return int(info.unreadcount());
        return -1;  // not listed: the device holds it as it is
    };

    // Held at the newest with nothing counted, the three are unread; a
    // device that counted them is not told again.
    EXPECT_EQ(unreadOf(0), 3);
    EXPECT_EQ(unreadOf(3), -1);

    // Reading the chat sets the server's count to 0. A device holding 0 then agrees and is not
    // listed, while one still holding 2 is told 0.
    EXPECT_EQ(errorCondition(cleanUnread(carla, ns, session)), QString());
    EXPECT_EQ(unreadOf(0), -1);
    EXPECT_EQ(unreadOf(2), 0);

    // Only the account's own sessions are cleaned.
    EXPECT_EQ(errorCondition(cleanUnread(carla, ns, QStringLiteral("u1002_u1003"))), QStringLiteral("forbidden"));
}

// Nothing plays the bot here: what an account writes to a bot it follows is
// numbered in the account's own session with the bot, echoed and confirmed,
// and that session is the account's alone.
TEST_F(Organisation, AMessageToAFollowedBotIsKeptInTheAccountsSessionWithIt)
{
    OrgRig ada(*server, "u1001", "demo-1001", "bots");
    OrgRig outsider(*server, "u3001", "outsider-pw", "bots");
    ASSERT_TRUE(ada.signedIn() && outsider.signedIn());
    // The demo data has u1001 follow this bot; the session id below becomes u1001_bot_helpdesk.
    const QString bot = QStringLiteral("bot_helpdesk");
    const QString session = QStringLiteral("u1001_") + bot;

    const QString asked = ada.sendText("bot", bot, "status");
    const QDomElement echo = ada.waitForMessage(asked);
    ASSERT_FALSE(echo.isNull());
    EXPECT_EQ(property(echo, "message.prop.seqNo"), QStringLiteral("1"));
    EXPECT_FALSE(ada.waitForReceipt(asked).isNull());

    int code = -1;
    const QVector<IMMessage> held = history(ada, session, 0, 20, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(QString::fromStdString(held[0].id()), asked);

    // No held session is listed, as from a device that has nothing yet, so the bot chat comes
    // under the added sessions and not the updated ones that the unread test reads.
    ChangedMessageSyncRequest sync;
    sync.set_enablechannel(true);
    sync.set_enablebot(true);
    const QString syncPayload = QStringLiteral("<changedmessagesync xmlns='%1/protocol/xmpp/iq/changedmessagesync'>"
                                               "<req>%2</req></changedmessagesync>");
    ChangedMessageSyncResponse sessions;
    ASSERT_TRUE(readResult(ada.waitForIq(ada.sendIq("get", syncPayload.arg(server->namespaceBase(),
                                                                           requestText(sync)))),
                           &sessions));
    // Points into sessions, which outlives it. If no peer name matches it stays null, and the
    // assertion below stops the test before it is read.
    const ChatSessionInfo *reported = nullptr;
    for (const ChatSessionInfo &info : sessions.addedsessionlist())
        reported = info.peername() == bot.toStdString() ? &info : reported;
    ASSERT_NE(reported, nullptr);
    EXPECT_EQ(reported->type(), BotChat);
    EXPECT_EQ(reported->lastmessageseqno(), 1u);

    // An account that does not follow the bot can neither write to it nor
    // read another account's session with it.
    const QString intruding = outsider.sendText("bot", bot, "status");
    EXPECT_EQ(errorCondition(messageError(outsider, intruding)), QStringLiteral("forbidden"));
    EXPECT_EQ(errorCondition(outsider.waitForIq(outsider.requestHistory(session, 0, 5))), QStringLiteral("forbidden"));
    // The refused message must leave no row, whatever session it might have been filed under, so
    // all rows are searched by id.
    for (const QJsonValue &row : server->rows("messages"))
        EXPECT_NE(row.toObject().value("id").toString(), intruding);
}

}  // namespace
