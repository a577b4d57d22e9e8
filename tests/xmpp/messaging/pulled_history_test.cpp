// Pages of pulled history: kind 1 back to the manager (chat messages as the
// text the manager's worker reads, others as live elements), kind 2 filed
// on the page's own thread.
#include "xmpp/messaging/messaging_fixture.h"

#include "protobuf/velkchat.pb.h"
#include "xmpp/messaging/pulledsessionthread.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/peer.h"

#include <QMutex>
#include <QSignalSpy>

#include <functional>
#include <vector>

using namespace Xmpp;

namespace {

QString chatRecord(const QString &id, const QString &from, const QString &with = QString())
{
    return stanzaXml(QStringLiteral("type=\"chat\" id=\"%1\" from=\"%2\" to=\"u1001@tarnovelix.test\"").arg(id, from),
                     QStringLiteral("hello %1").arg(id),
                     {{QStringLiteral("message.prop.type"), ChatMessage::kTypeChat},
                      {QStringLiteral("message.prop.chattype"), QStringLiteral("single")},
                      {QStringLiteral("message.prop.id"), id},
                      {QStringLiteral("message.prop.with"), with.isEmpty() ? from.section(QLatin1Char('/'), 0, 0) : with},
                      {QStringLiteral("message.prop.timestamp"), QStringLiteral("1700000000000")}});
}

QString controlRecord(const QString &id, const QString &from, const QString &kind, const QString &body,
                      const QString &with)
{
    return stanzaXml(QStringLiteral("type=\"chat\" id=\"%1\" from=\"%2\"").arg(id, from), body,
                     {{QStringLiteral("message.prop.type"), ChatMessage::kTypeCtrl},
                      {QStringLiteral("message.prop.ctrl.msgtype"), kind},
                      {QStringLiteral("message.prop.id"), id},
                      {QStringLiteral("message.prop.with"), with}});
}

QByteArray page(const QStringList &contents, int code = 0, bool withResult = true, MessageStatus status = MessageStatus(3))
{
    ChatSessionMessageGetResponse response;
    if (withResult) {
        response.mutable_result()->set_return_code(code);
        response.mutable_result()->set_description("d");
    }
    int seq = 1;
    for (const QString &content : contents) {
        IMMessage *record = response.add_msgs();
        record->set_id("r");
        record->set_seqno(seq++);
        record->set_timestamp(1);
        record->set_content(content.toStdString());
        record->set_status(status);
        record->set_security(false);
    }
    const std::string bytes = response.SerializePartialAsString();
    return QByteArray(bytes.data(), int(bytes.size())).toBase64();
}

class PulledHistoryTest : public MessagingTest
{
protected:
    // Runs a page on its own thread and returns the ids it handed back
    // ("<id>:<status>").
    QStringList run(const QByteArray &text, int kind, Peer *peer = nullptr, PulledAnswer answer = nullptr)
    {
        PulledSessionThread thread(nullptr, &session, text, kind, peer, answer != nullptr);
        QStringList handedBack;
        QObject::connect(&thread, &PulledSessionThread::chatDomRequested, &thread,
                         [&](const PulledElement &element, int status) {
                             handedBack.append(QStringLiteral("%1:%2").arg(element->attribute(QStringLiteral("id"))).arg(status));
                         },
                         Qt::DirectConnection);
        thread.start();
        if (answer)
            thread.handAnswer(std::move(answer));
        EXPECT_TRUE(thread.wait(30000));
        return handedBack;
    }
};

TEST_F(PulledHistoryTest, KindOneHandsEveryWellFormedRecordBackInOrder)
{
    const QStringList records = {
        chatRecord(QStringLiteral("a"), QStringLiteral("u1002@tarnovelix.test/pc")),
        chatRecord(QStringLiteral("b"), QStringLiteral("u1002@tarnovelix.test/pc")),
        QStringLiteral("<message><unclosed"),
        QStringLiteral("<message type=\"normal\" id=\"n\"><body>notice</body></message>"),
        QStringLiteral("<message type=\"chat\" id=\"r\"><received xmlns=\"urn:xmpp:receipts\" id=\"a\"/></message>"),
        QStringLiteral("<message type=\"chat\"><body>no id</body></message>"),
        chatRecord(QStringLiteral("c"), QStringLiteral("u1002@tarnovelix.test/pc")),
        QStringLiteral("<message type=\"error\" id=\"e\"><error type=\"cancel\"/></message>")};
    EXPECT_EQ(run(page(records), 1),
              (QStringList{"a:3", "b:3", "n:3", "r:3", ":3", "c:3", "e:3"}));
    EXPECT_TRUE(run(QByteArray(), 1).isEmpty());
    EXPECT_TRUE(run(page(records), 7).isEmpty());
}

// A long page is read on several threads: its records still come out in the
// page's order, a refused one logged in its place, and an interruption stops
// the page right after the record it came at, with nothing read ahead
// leaking and no reading thread left waiting.
TEST_F(PulledHistoryTest, ALongPageKeepsItsOrderAndStopsWhereItIsInterrupted)
{
    QStringList records;
    QStringList ids;
    QStringList skipped;
    for (int i = 0; i < 400; ++i) {
        const QString id = QString::number(i);
        if (i % 37 == 5) {
            records.append(QStringLiteral("<message id=\"%1\"><unclosed").arg(id));
            skipped.append(QStringLiteral("pulled record %1 skipped").arg(i + 1));
            continue;
        }
        // Records of very different sizes end out of turn on their threads.
        const QString body = i % 11 == 0 ? QString(20000, QLatin1Char('x')) : id;
        records.append(QStringLiteral("<message type=\"normal\" id=\"%1\"><body>%2</body></message>").arg(id, body));
        ids.append(id + QStringLiteral(":3"));
    }
    const QByteArray text = page(records);

    LogCapture log;
    EXPECT_EQ(run(text, 1), ids);
    const QString logged = log.text();
    int at = 0;
    for (const QString &line : skipped) {
        at = logged.indexOf(line, at);
        ASSERT_GE(at, 0) << qPrintable(line);
    }

    for (const int stopAt : {1, 50, int(ids.size()) - 1}) {
        PulledSessionThread thread(nullptr, &session, text, 1);
        QStringList handedBack;
        QObject::connect(&thread, &PulledSessionThread::chatDomRequested, &thread,
                         [&](const PulledElement &element, int) {
                             handedBack.append(element->attribute(QStringLiteral("id")) + QStringLiteral(":3"));
                             if (handedBack.size() != stopAt)
                                 return;
                             // Time for the reading threads to get as far
                             // ahead as they may and wait there.
                             QThread::msleep(50);
                             thread.requestInterruption();
                         },
                         Qt::DirectConnection);
        thread.start();
        ASSERT_TRUE(thread.wait(30000));
        EXPECT_EQ(handedBack, ids.mid(0, stopAt));
    }
}

// A page's thread ends once the trees it handed out are freed, wherever
// they are held; an interruption (a sign-out) or being let go (the manager
// going away) ends it while they are still held.
TEST_F(PulledHistoryTest, AThreadEndsOnceItsTreesAreFreedOrItIsToldNotToWait)
{
    const QByteArray text = page({chatRecord(QStringLiteral("a"), QStringLiteral("u1002@tarnovelix.test/pc")),
                                  chatRecord(QStringLiteral("b"), QStringLiteral("u1002@tarnovelix.test/pc"))});
    const std::vector<std::function<void(PulledSessionThread &, QVector<PulledElement> &)>> ends = {
        [](PulledSessionThread &, QVector<PulledElement> &held) { held.clear(); },
        [](PulledSessionThread &thread, QVector<PulledElement> &) { thread.requestInterruption(); },
        [](PulledSessionThread &thread, QVector<PulledElement> &) { thread.letGo(); }};
    for (const auto &end : ends) {
        PulledSessionThread thread(nullptr, &session, text, 1);
        QMutex lock;
        QVector<PulledElement> held;
        QObject::connect(&thread, &PulledSessionThread::chatDomRequested, &thread,
                         [&](const PulledElement &element, int) {
                             QMutexLocker locker(&lock);
                             held.append(element);
                         },
                         Qt::DirectConnection);
        thread.start();
        EXPECT_FALSE(thread.wait(300));
        {
            QMutexLocker locker(&lock);
            EXPECT_EQ(held.size(), 2);
            end(thread, held);
        }
        EXPECT_TRUE(thread.wait(10000));
    }
}

// The session reads the answer for its own needs and hands it over: the
// thread files what it holds, not the text again.
TEST_F(PulledHistoryTest, AnAnswerReadAlreadyIsFiledAsItsTextWouldBe)
{
    const QStringList records = {
        chatRecord(QStringLiteral("a"), QStringLiteral("u1002@tarnovelix.test/pc")),
        QStringLiteral("<message><unclosed"),
        QStringLiteral("<message type=\"error\" id=\"e\"><error type=\"cancel\"/></message>")};
    const QByteArray text = page(records);
    const QByteArray bytes = QByteArray::fromBase64(text);
    auto answer = std::make_shared<ChatSessionMessageGetResponse>();
    ASSERT_TRUE(answer->ParseFromArray(bytes.constData(), bytes.size()));
    EXPECT_EQ(run("!!not the text of this answer!!", 1, nullptr, std::move(answer)), run(text, 1));

    LogCapture log;
    auto refused = std::make_shared<ChatSessionMessageGetResponse>();
    refused->mutable_result()->set_return_code(4);
    EXPECT_TRUE(run(text, 1, nullptr, refused).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("fetch session failed. result:4")));
}

TEST_F(PulledHistoryTest, PagesWithoutASuccessfulResultAreLogged)
{
    LogCapture log;
    const QStringList records = {chatRecord(QStringLiteral("a"), QStringLiteral("u1002@tarnovelix.test/pc"))};
    EXPECT_TRUE(run(page(records, 0, false), 1).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("fetch session failed. no result")));
    EXPECT_TRUE(run(page(records, 5), 1).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("fetch session failed. result:5")));
    EXPECT_TRUE(run("!!not base64 of anything!!", 1).isEmpty());
}

TEST_F(PulledHistoryTest, KindTwoFilesTheRecordsAndEndsThePendingRequest)
{
    Peer *peer = stores.addUser(QStringLiteral("u1002"));
    ASSERT_TRUE(peer->beginHistoryRequest());
    const QStringList records = {chatRecord(QStringLiteral("h1"), QStringLiteral("u1002@tarnovelix.test/pc")),
                                 chatRecord(QStringLiteral("h2"), QStringLiteral("u1002@tarnovelix.test/pc")),
                                 controlRecord(QStringLiteral("rr"), QStringLiteral("u1002@tarnovelix.test/pc"),
                                               QStringLiteral("read_receipts"), QStringLiteral("h0"),
                                               QStringLiteral("u1002@tarnovelix.test"))};
    EXPECT_EQ(run(page(records), 2, peer), QStringList{"rr:3"});
    EXPECT_FALSE(peer->historyPending());
    const QStringList calls = session.calls();
    EXPECT_TRUE(calls.contains(QStringLiteral("updateMsgStatusFromServer 3 h1")));
    EXPECT_TRUE(calls.contains(QStringLiteral("sendRecvReceipt h2 u1002")));
    EXPECT_EQ(calls.last(), QStringLiteral("historyMsgPulled u1002"));
    EXPECT_TRUE(stores.recorded().contains(QStringLiteral("file h1 u1002")));
    ASSERT_TRUE(stores.message(QStringLiteral("h2")));
    EXPECT_EQ(stores.message(QStringLiteral("h2"))->content(), QStringLiteral("hello h2"));
}

// An older page of a one-to-one chat holds the account's own messages too,
// written here or on another device: the peer hears a receive receipt for
// what it sent, never for what the account wrote.
TEST_F(PulledHistoryTest, KindTwoSendsReceiptsOnlyForThePeersMessages)
{
    Peer *peer = stores.addUser(QStringLiteral("u1002"));
    const QStringList records = {
        chatRecord(QStringLiteral("theirs"), QStringLiteral("u1002@tarnovelix.test/pc")),
        chatRecord(QStringLiteral("mine"), QStringLiteral("u1001@tarnovelix.test/phone"),
                   QStringLiteral("u1002@tarnovelix.test"))};
    run(page(records), 2, peer);
    ASSERT_TRUE(stores.message(QStringLiteral("mine")));
    EXPECT_EQ(stores.message(QStringLiteral("mine"))->dir(), Message::Send);
    EXPECT_TRUE(stores.recorded().contains(QStringLiteral("file mine u1002")));
    const QStringList calls = session.calls();
    EXPECT_TRUE(calls.contains(QStringLiteral("sendRecvReceipt theirs u1002")));
    for (const QString &call : calls)
        EXPECT_FALSE(call.startsWith(QStringLiteral("sendRecvReceipt mine"))) << call.toStdString();
}

// A record the server keeps as deleted for everyone (destroyed by its
// author) is filed no more: a copy still stored hears the status, which
// removes it.
TEST_F(PulledHistoryTest, KindTwoFilesNoRecordDeletedForEveryone)
{
    Peer *peer = stores.addUser(QStringLiteral("u1002"));
    stores.addMessage(QStringLiteral("held"), QStringLiteral("u1002"), 1)->setSrc(QStringLiteral("u1002"));
    const QStringList records = {chatRecord(QStringLiteral("held"), QStringLiteral("u1002@tarnovelix.test/pc")),
                                 chatRecord(QStringLiteral("new"), QStringLiteral("u1002@tarnovelix.test/pc"))};
    EXPECT_TRUE(run(page(records, 0, true, Deleted), 2, peer).isEmpty());
    const QStringList calls = session.calls();
    EXPECT_TRUE(calls.contains(QStringLiteral("updateMsgStatusFromServer 8 held")));
    EXPECT_FALSE(calls.contains(QStringLiteral("updateMsgStatusFromServer 8 new")));
    EXPECT_FALSE(calls.contains(QStringLiteral("sendRecvReceipt new u1002")));
    EXPECT_FALSE(stores.recorded().contains(QStringLiteral("file new u1002")));
    EXPECT_FALSE(stores.recorded().contains(QStringLiteral("file held u1002")));
    EXPECT_EQ(stores.message(QStringLiteral("new")), nullptr);
    EXPECT_FALSE(peer->historyPending());
    EXPECT_TRUE(calls.contains(QStringLiteral("historyMsgPulled u1002")));
}

// Each record is read on its own: what one leaves open does not reach the
// next, and one with a document type declaration is refused, so the entities
// it declares reach no record.
// A peer picks its message's id: a record of one chat carrying the id of a
// message held in another chat, or written by someone else, neither hears
// the record's status (a deleted one would destroy the held message) nor
// files the held message again; a copy of the held message's own sender is
// taken as before.
TEST_F(PulledHistoryTest, KindTwoLeavesAMessageHeldForAnotherSenderAlone)
{
    Peer *peer = stores.addUser(QStringLiteral("u1002"));
    stores.addUser(QStringLiteral("u1003"));
    Message *held = stores.addMessage(QStringLiteral("taken"), QStringLiteral("u1003"), 4);
    held->setSrc(QStringLiteral("u1003"));
    LogCapture log;
    for (const MessageStatus status : {Deleted, Readed}) {
        EXPECT_TRUE(run(page({chatRecord(QStringLiteral("taken"), QStringLiteral("u1002@tarnovelix.test/pc"))}, 0,
                             true, status),
                        2, peer)
                        .isEmpty());
        for (const QString &call : session.calls())
            EXPECT_FALSE(call.endsWith(QStringLiteral(" taken"))) << call.toStdString();
        EXPECT_FALSE(stores.recorded().contains(QStringLiteral("file taken u1002")));
        EXPECT_FALSE(stores.recorded().contains(QStringLiteral("file taken u1003")));
        EXPECT_FALSE(peer->historyPending());
    }
    EXPECT_EQ(held->with(), QStringLiteral("u1003"));
    EXPECT_EQ(held->src(), QStringLiteral("u1003"));
    EXPECT_TRUE(log.contains(QStringLiteral("taken")));

    run(page({chatRecord(QStringLiteral("taken"), QStringLiteral("u1003@tarnovelix.test/pc"))}, 0, true, Readed), 2);
    EXPECT_TRUE(session.calls().contains(QStringLiteral("updateMsgStatusFromServer 2 taken")));
    EXPECT_TRUE(stores.recorded().contains(QStringLiteral("file taken u1003")));
}

// A record the receive path refuses (its sender's address is not the one
// its chat type names: a user's stanza that says it is a channel's or a
// bot's, or one from another domain) is not filed either, and none of its
// entries are written.
TEST_F(PulledHistoryTest, KindTwoFilesNoRecordTheReceivePathRefuses)
{
    Peer *peer = stores.addUser(QStringLiteral("u1002"));
    const auto record = [](const QString &id, const QString &from, const QString &chatType) {
        return stanzaXml(QStringLiteral("type=\"chat\" id=\"%1\" from=\"%2\" to=\"u1001@tarnovelix.test\"").arg(id, from),
                         QStringLiteral("hello"),
                         {{QStringLiteral("message.prop.type"), ChatMessage::kTypeChat},
                          {QStringLiteral("message.prop.chattype"), chatType},
                          {QStringLiteral("message.prop.id"), id},
                          {QStringLiteral("message.prop.with"), QStringLiteral("u1002@tarnovelix.test")},
                          {QStringLiteral("message.prop.timestamp"), QStringLiteral("1700000000000")}});
    };
    const QStringList records = {
        record(QStringLiteral("as-channel"), QStringLiteral("u1002@tarnovelix.test/pc"), QStringLiteral("channel")),
        record(QStringLiteral("as-bot"), QStringLiteral("u1002@tarnovelix.test/pc"), QStringLiteral("bot")),
        record(QStringLiteral("elsewhere"), QStringLiteral("u1002@elsewhere.example/pc"), QStringLiteral("single")),
        record(QStringLiteral("plain"), QStringLiteral("u1002@tarnovelix.test/pc"), QStringLiteral("single"))};
    run(page(records), 2, peer);
    for (const QString &id : {QStringLiteral("as-channel"), QStringLiteral("as-bot"), QStringLiteral("elsewhere")}) {
        EXPECT_FALSE(stores.recorded().contains(QStringLiteral("file %1 u1002").arg(id))) << id.toStdString();
        EXPECT_EQ(stores.message(id), nullptr) << id.toStdString();
        for (const QString &call : session.calls())
            EXPECT_FALSE(call.contains(id)) << call.toStdString();
        EXPECT_FALSE(Message::valueByIDAndValueName(id, QStringLiteral("timestamp"), false).isValid());
        EXPECT_FALSE(Message::valueByIDAndValueName(id, QStringLiteral("state"), false).isValid()) << id.toStdString();
    }
    EXPECT_TRUE(stores.recorded().contains(QStringLiteral("file plain u1002")));
    EXPECT_TRUE(Message::valueByIDAndValueName(QStringLiteral("plain"), QStringLiteral("timestamp"), false).isValid());
    EXPECT_TRUE(session.calls().contains(QStringLiteral("historyMsgPulled u1002")));
}

TEST_F(PulledHistoryTest, ARecordIsReadApartFromTheOnesBeforeIt)
{
    const QStringList records = {
        QStringLiteral("<!DOCTYPE message [<!ENTITY x \"declared\">]><message type=\"normal\" id=\"d\">&x;</message>"),
        QStringLiteral("<message type=\"normal\" id=\"u\">&x;</message>"),
        QStringLiteral("<message type=\"normal\" id=\"o\"><body>"),
        QStringLiteral("</body></message>"),
        QStringLiteral("<p:message xmlns:p=\"jabber:client\" type=\"normal\" id=\"p\"/>"),
        QStringLiteral("<p:message type=\"normal\" id=\"q\"/>"),
        QStringLiteral("<message type=\"normal\" id=\"n\"/>")};
    EXPECT_EQ(run(page(records), 1), (QStringList{"p:3", "n:3"}));
}

// A record's text is UTF-8: what it spells outside ASCII, its escaped
// markup and its white space come through, and its elements keep their
// namespaces, on both kinds of page.
TEST_F(PulledHistoryTest, ARecordsTextComesThroughWhole)
{
    stores.addUser(QStringLiteral("u1002"));
    const QString text = QStringLiteral("z\u00fcrich \u2713 \U0001F600 <b>&amp; \"q\"  two  spaces ");
    const QString record =
        stanzaXml(QStringLiteral("type=\"chat\" id=\"w\" from=\"u1002@tarnovelix.test/pc\" to=\"u1001@tarnovelix.test\""),
                  text,
                  {{QStringLiteral("message.prop.type"), ChatMessage::kTypeChat},
                   {QStringLiteral("message.prop.chattype"), QStringLiteral("single")},
                   {QStringLiteral("message.prop.id"), QStringLiteral("w")},
                   {QStringLiteral("message.prop.with"), QStringLiteral("u1002@tarnovelix.test")},
                   {QStringLiteral("message.prop.timestamp"), QStringLiteral("1700000000000")}});

    PulledSessionThread thread(nullptr, &session, page({record}), 1);
    QString body;
    QString bodyNamespace;
    QString propertiesNamespace;
    QObject::connect(&thread, &PulledSessionThread::chatDomRequested, &thread,
                     [&](const PulledElement &element, int) {
                         const QDomElement bodyElement = element->firstChildElement(QStringLiteral("body"));
                         body = bodyElement.text();
                         bodyNamespace = bodyElement.namespaceURI();
                         propertiesNamespace = element->firstChildElement(QStringLiteral("properties")).namespaceURI();
                     },
                     Qt::DirectConnection);
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_EQ(body, text);
    EXPECT_EQ(bodyNamespace, QStringLiteral("jabber:client"));
    EXPECT_EQ(propertiesNamespace, QStringLiteral("http://www.jivesoftware.com/xmlns/xmpp/properties"));

    run(page({record}), 2);
    ASSERT_TRUE(stores.message(QStringLiteral("w")));
    EXPECT_EQ(stores.message(QStringLiteral("w"))->content(), text);
}

TEST_F(PulledHistoryTest, APageWhoseRecordsAllFailStillEndsThePendingRequest)
{
    Peer *peer = stores.addUser(QStringLiteral("u1002"));
    ASSERT_TRUE(peer->beginHistoryRequest());
    stores.recentlyDeleted = QStringList{QStringLiteral("deleted")};
    // A message already stored keeps its entries when its record cannot be
    // filed; one made from the record leaves none behind.
    stores.addMessage(QStringLiteral("stored"), QStringLiteral("u9"), 3);
    LogCapture log;
    const QStringList records = {chatRecord(QStringLiteral("deleted"), QStringLiteral("u1002@tarnovelix.test/pc")),
                                 chatRecord(QStringLiteral("stored"), QStringLiteral("u9@tarnovelix.test/pc")),
                                 chatRecord(QStringLiteral("fresh"), QStringLiteral("u9@tarnovelix.test/pc"))};
    EXPECT_TRUE(run(page(records), 2, peer).isEmpty());
    EXPECT_FALSE(peer->historyPending());
    // The chat's list is told all the same, so it reads on past the page.
    EXPECT_TRUE(session.calls().contains(QStringLiteral("historyMsgPulled u1002")));
    EXPECT_TRUE(log.contains(QStringLiteral("message deleted has been deleted")));
    EXPECT_TRUE(log.contains(QStringLiteral("recv msg fresh has no valid peer or from info")));
    EXPECT_TRUE(Message::valueByIDAndValueName(QStringLiteral("stored"), QStringLiteral("with"), false).isValid());
    EXPECT_FALSE(Message::valueByIDAndValueName(QStringLiteral("fresh"), QStringLiteral("with"), false).isValid());
}

TEST_F(PulledHistoryTest, AHiddenGroupsScreenshotNoticeIsNotFiledForAPlainMember)
{
    Group *group = stores.addGroup(QStringLiteral("u1_2"));
    group->setMemberHide(true);
    group->setOwner(QStringLiteral("u5"));
    const QString room = QStringLiteral("u1_2@conference.tarnovelix.test");
    const QStringList records = {controlRecord(QStringLiteral("shot"), room + QStringLiteral("/u7"),
                                               QStringLiteral("screenshot"), QStringLiteral("group_chat"), room)};
    EXPECT_TRUE(run(page(records), 2).isEmpty());
    EXPECT_TRUE(stores.recorded().isEmpty());
    group->setOwner(QStringLiteral("u1001"));
    EXPECT_TRUE(run(page(records), 2).isEmpty());
    EXPECT_EQ(stores.recorded(), QStringList{QStringLiteral("tips shot u1_2 10 u7  ")});
    // Filed without being announced as a new message.
    EXPECT_EQ(session.calls(), QStringList{QStringLiteral("historyMsgPulled u1_2")});
}

// An older page holding a member's secure line: without the member's keys
// the line goes back to the receive path (which asks for them and keeps it
// waiting) instead of being filed unreadable; with them it is filed, read.
TEST_F(PulledHistoryTest, KindTwoHandsAMembersSecureLineWithoutItsKeysToTheReceivePath)
{
    const QString group = QStringLiteral("u1_7");
    stores.addGroup(group);
    TestSession member(QStringLiteral("u1002"));
    member.security = true;
    TestSession::shareGroup(group, me_, member);
    QString line;
    QString id;
    {
        signIn(member);
        auto factory = Xmpp::factoryForType(Message::Text);
        factory->setWith(group);
        factory->setContent(QStringLiteral("from a member"));
        std::unique_ptr<Message> sent(factory->create());
        std::unique_ptr<ChatMessage> stanza = sent->dump();
        sent->removeAllProperties();
        signIn(me_);
        ASSERT_NE(stanza, nullptr);
        stanza->setFrom(group + QStringLiteral("@conference.tarnovelix.test/u1002"));
        stanza->setTo(QStringLiteral("u1001@tarnovelix.test"));
        id = stanza->msgId();
        line = xmlOf(*stanza);
    }
    const QString plain = chatRecord(QStringLiteral("p7"), QStringLiteral("u1002@tarnovelix.test/pc"));
    stores.addUser(QStringLiteral("u1002"));

    EXPECT_EQ(run(page({line, plain}), 2), QStringList{id + QStringLiteral(":3")});
    EXPECT_EQ(stores.message(id), nullptr);
    ASSERT_NE(stores.message(QStringLiteral("p7")), nullptr);

    member.publishTo(me_);
    EXPECT_TRUE(run(page({line}), 2).isEmpty());
    ASSERT_NE(stores.message(id), nullptr);
    EXPECT_EQ(stores.message(id)->content(), QStringLiteral("from a member"));
    EXPECT_TRUE(stores.message(id)->security());
}

TEST_F(PulledHistoryTest, KindOneRecordsReachTheSessionThroughTheManager)
{
    QStringList arrived;
    QObject::connect(manager.get(), &XmppMessageManager::messageReceived,
                     [&](ChatMessage *message) { arrived.append(message->msgId()); });
    manager->startPulledSessionThread(page({chatRecord(QStringLiteral("p1"), QStringLiteral("u1002@tarnovelix.test/pc"))}), 1);
    ASSERT_TRUE(waitFor([&] { return !arrived.isEmpty(); }));
    EXPECT_EQ(arrived, QStringList{QStringLiteral("p1")});
    EXPECT_EQ(stores.recorded(), QStringList{QStringLiteral("status p1 3")});
}

// Chat records go to the worker from the page's thread; an error that
// refuses a message being sent and a receipt go through the window's
// thread, and the messages after them are still filed in the page's order.
TEST_F(PulledHistoryTest, RecordsTheWindowsThreadLooksAtKeepThePagesOrder)
{
    QStringList arrived;
    QObject::connect(manager.get(), &XmppMessageManager::messageReceived,
                     [&](ChatMessage *message) { arrived.append(message->msgId()); });
    auto *sending = new ChatMessage;
    sending->setPropType(ChatMessage::kTypeChat);
    sending->setChatType(QStringLiteral("single"));
    sending->setTo(QStringLiteral("u1002@tarnovelix.test"));
    sending->setWith(QStringLiteral("u1002@tarnovelix.test"));
    sending->setMsgId(QStringLiteral("m1"));
    auto handler = QSharedPointer<ResultRecorder>::create();
    ASSERT_TRUE(manager->sendChatMessage(sending, 10, 6, handler));
    const QString from = QStringLiteral("u1002@tarnovelix.test/pc");
    const QString refusal = QStringLiteral(
        "<message xmlns=\"jabber:client\" type=\"error\" id=\"m1\" from=\"u1002@tarnovelix.test\">"
        "<error type=\"cancel\"><service-unavailable xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></message>");
    const QString receipt = QStringLiteral(
        "<message xmlns=\"jabber:client\" type=\"chat\" id=\"r1\" from=\"serverreceipts.tarnovelix.test\">"
        "<received xmlns=\"urn:xmpp:receipts\" id=\"m0\"/></message>");
    QStringList records{chatRecord(QStringLiteral("p1"), from), refusal};
    QStringList expected{QStringLiteral("p1")};
    for (int i = 2; i < 150; ++i) {
        records.append(chatRecord(QStringLiteral("p%1").arg(i), from));
        expected.append(QStringLiteral("p%1").arg(i));
        if (i == 60)
            records.append(receipt);
    }
    manager->startPulledSessionThread(page(records), 1);
    ASSERT_TRUE(waitFor([&] { return arrived.size() >= expected.size(); }));
    EXPECT_EQ(arrived, expected);
    EXPECT_EQ(handler->results, QStringList{QStringLiteral("message 1 m1")});
    EXPECT_FALSE(manager->hasTask(QStringLiteral("m1")));
}

// A sign-out while pages are filed and the worker still reads: nothing
// handed in before reaches the session or the stores after it, the pages'
// threads have stopped when it returns, and the next session's messages
// come through as before.
TEST_F(PulledHistoryTest, NothingHandedInBeforeASignOutIsFiledAfterIt)
{
    QStringList arrived;
    QObject::connect(manager.get(), &XmppMessageManager::messageReceived,
                     [&](ChatMessage *message) { arrived.append(message->msgId()); });
    stores.addUser(QStringLiteral("u1002"));
    const QString from = QStringLiteral("u1002@tarnovelix.test/pc");
    QStringList live, older;
    for (int i = 0; i < 400; ++i) {
        live.append(chatRecord(QStringLiteral("k1-%1").arg(i), from));
        older.append(chatRecord(QStringLiteral("k2-%1").arg(i), from));
    }
    manager->startPulledSessionThread(page(live), 1);
    manager->startPulledSessionThread(page(older), 2);
    EXPECT_TRUE(manager->handleStanza(elementOf(chatRecord(QStringLiteral("live"), from))));
    manager->rereadChatElement(chatRecord(QStringLiteral("again"), from).toUtf8());

    manager->forgetSession();
    for (const PulledSessionThread *thread : manager->findChildren<PulledSessionThread *>())
        EXPECT_TRUE(thread->isFinished());
    const QStringList filed = stores.recorded();
    EXPECT_FALSE(waitFor([&] { return !arrived.isEmpty() || stores.recorded() != filed; }, 500));
    EXPECT_TRUE(arrived.isEmpty());
    EXPECT_EQ(stores.recorded(), filed);

    EXPECT_TRUE(manager->handleStanza(elementOf(chatRecord(QStringLiteral("next"), from))));
    ASSERT_TRUE(waitFor([&] { return !arrived.isEmpty(); }));
    EXPECT_EQ(arrived, QStringList{QStringLiteral("next")});
}

}  // namespace
