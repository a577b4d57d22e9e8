// The message manager's bookkeeping with a recording stream and a tick run
// by the test: attempts, results, receipts, echoes and what reaches the
// session.
#include "xmpp/messaging/messaging_fixture.h"

#include "xmpp/messaging/messageworker.h"
#include "xmpp/model/ackmessage.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/receiptmessages.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QXmlStreamWriter>

#include <functional>

using namespace Xmpp;

namespace {

// Makes an unsent single chat message with "to" and "with" naming the same peer. The caller hands
// it to sendChatMessage and does not delete it. An empty id leaves the message without one, for
// the test in which the manager has to supply it.
ChatMessage *chatTo(const QString &peer, const QString &id = QStringLiteral("m1"))
{
    auto *message = new ChatMessage;
    message->setPropType(ChatMessage::kTypeChat);
    message->setChatType(QStringLiteral("single"));
    message->setTo(peer + QStringLiteral("@tarnovelix.test"));
    message->setWith(peer + QStringLiteral("@tarnovelix.test"));
    if (!id.isEmpty())
        message->setMsgId(id);
    return message;
}

// The server's copy of an own message: the same id, its time and place.
QString echoXml(const QString &id, const QString &seqNo, const QString &chatType = QStringLiteral("single"),
                const QString &from = QStringLiteral("u1001@tarnovelix.test/pc"),
                const QString &with = QStringLiteral("u1002@tarnovelix.test"))
{
    QList<QPair<QString, QString>> props = {{QStringLiteral("message.prop.type"), ChatMessage::kTypeChat},
                                            {QStringLiteral("message.prop.chattype"), chatType},
                                            {QStringLiteral("message.prop.id"), id},
                                            {QStringLiteral("message.prop.with"), with},
                                            {QStringLiteral("message.prop.timestamp"), QStringLiteral("1700000000000")}};
    // Goes by null and not by empty: QString() leaves the number out altogether, as the pulled
    // records do, while "x" puts in a number that cannot be read.
    if (!seqNo.isNull())
        props.append({QStringLiteral("message.prop.seqNo"), seqNo});
    // The id is used both here, as the stanza's, and in message.prop.id. Tests that need the two
    // to differ replace it in the finished text.
    return stanzaXml(QStringLiteral("type=\"chat\" id=\"%1\" from=\"%2\" to=\"u1001@tarnovelix.test/pc\"").arg(id, from),
                     QStringLiteral("hello"), props);
}

// A bare delivery receipt: the id of the confirmed stanza is in the received element, and the
// message itself has neither type nor id.
QString receiptXml(const QString &from, const QString &id)
{
    return QStringLiteral("<message xmlns=\"jabber:client\" from=\"%1\" to=\"u1001@tarnovelix.test/pc\">"
                          "<received xmlns=\"urn:xmpp:receipts\" id=\"%2\"/></message>")
        .arg(from, id);
}

TEST_F(MessagingTest, UntrackedSendsReportBeforeReturning)
{
    for (bool ok : {true, false}) {
        writable = ok;
        auto handler = QSharedPointer<ResultRecorder>::create();
        EXPECT_EQ(manager->sendChatMessage(chatTo(QStringLiteral("u1002")), 0, 0, handler), ok);
        EXPECT_EQ(handler->results, QStringList{QStringLiteral("message %1 m1").arg(ok ? 0 : 1)});
        EXPECT_EQ(manager->pendingCount(), 0);
    }
    // The fixture records a write before it is refused, so the failed send counts as well.
    EXPECT_EQ(written.size(), 2);
}

// A retry count makes no sense without a time to wait. Such a call is refused before anything is
// written, and the false return is all the caller gets: the handler hears nothing.
TEST_F(MessagingTest, ATimeoutOfZeroWithRetriesIsRefused)
{
    LogCapture log;
    auto handler = QSharedPointer<ResultRecorder>::create();
    EXPECT_FALSE(manager->sendChatMessage(chatTo(QStringLiteral("u1002")), 0, 3, handler));
    EXPECT_TRUE(log.contains(QStringLiteral("send message timeout and retries params invalid.")));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(handler->results.isEmpty());
    EXPECT_EQ(manager->pendingCount(), 0);
}

// A send writes at once, then waits the timeout in ticks for each attempt. With 10 and 6 that is 6
// writes and 60 ticks, with 1 and 2 a second write on the first tick and the end on the second. No
// retries count as one attempt, so 3/0 behaves like 3/1.
TEST_F(MessagingTest, AttemptsRunOutWithOneTimeOut)
{
    const struct
    {
        quint16 timeout, retries;
        int writes, ticksToTimeOut;
    } cases[] = {{3, 1, 1, 3}, {3, 0, 1, 3}, {10, 6, 6, 60}, {1, 2, 2, 2}};
    for (const auto &c : cases) {
        written.clear();
        auto handler = QSharedPointer<ResultRecorder>::create();
        ASSERT_TRUE(manager->sendChatMessage(chatTo(QStringLiteral("u1002")), c.timeout, c.retries, handler));
        // Stops one tick short, so that both an early and a late timeout are noticed.
        tick(c.ticksToTimeOut - 1);
        EXPECT_TRUE(handler->results.isEmpty()) << c.timeout << "/" << c.retries;
        tick();
        EXPECT_EQ(handler->results, QStringList{QStringLiteral("message 2 m1")}) << c.timeout << "/" << c.retries;
        EXPECT_EQ(written.size(), c.writes) << c.timeout << "/" << c.retries;
        EXPECT_FALSE(manager->hasTask(QStringLiteral("m1")));
        // Further ticks must not report the same message a second time.
        tick(5);
        EXPECT_EQ(handler->results.size(), 1);
    }
}

// A refused first write makes the send return false, yet the task stays. False therefore does not
// mean the message is lost, and a caller that sends it again would run into the pending id.
TEST_F(MessagingTest, AFailedFirstWriteIsResentByTheTick)
{
    writable = false;
    auto handler = QSharedPointer<ResultRecorder>::create();
    EXPECT_FALSE(manager->sendChatMessage(chatTo(QStringLiteral("u1002")), 2, 3, handler));
    EXPECT_TRUE(manager->hasTask(QStringLiteral("m1")));
    writable = true;
    tick(2);
    // The refused write and the one made when the first attempt's two ticks were over.
    EXPECT_EQ(written.size(), 2);
    EXPECT_TRUE(handler->results.isEmpty());
}

// Messages sent in one second while the stream took nothing fall due
// together once it is back: they go, and fail, in the order they were sent.
TEST_F(MessagingTest, MessagesDueInOneTickGoInTheOrderTheyWereSent)
{
    writable = false;
    // Deliberately not in alphabetical order, so that tasks walked in the order of their ids would
    // show up.
    const QStringList ids = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
    auto handler = QSharedPointer<ResultRecorder>::create();
    // Not written: each send says so, and each is kept for the tick.
    for (const QString &id : ids) {
        EXPECT_FALSE(manager->sendChatMessage(chatTo(QStringLiteral("u1002"), id), 2, 2, handler));
        ASSERT_TRUE(manager->hasTask(id));
    }
    writable = true;
    written.clear();
    // Two ticks end the first attempt of all three at the same moment, so the order within one
    // tick is what is tested. The next two ticks end the second and last attempt, where the
    // timeouts have to keep that order too.
    tick(2);
    EXPECT_EQ(written, ids);
    tick(2);
    EXPECT_EQ(handler->results, (QStringList{QStringLiteral("message 2 c"), QStringLiteral("message 2 a"),
                                             QStringLiteral("message 2 b")}));
}

// The generated id is the one written to the stream and also the key of the task; otherwise the
// echo could not find it. An id set by the caller is kept as it is.
TEST_F(MessagingTest, MessagesWithoutAnIdGetOne)
{
    ASSERT_TRUE(manager->sendChatMessage(chatTo(QStringLiteral("u1002"), QString()), 10, 6));
    ASSERT_TRUE(manager->sendChatMessage(chatTo(QStringLiteral("u1002"), QStringLiteral("kept")), 10, 6));
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].size(), 36);
    EXPECT_TRUE(manager->hasTask(written[0]));
    EXPECT_EQ(written[1], QStringLiteral("kept"));
}

// Tasks are found by message id alone, so even a message to another peer is refused while m1 is
// pending. The first send carries on undisturbed, and the second handler gets no result, just the
// false return.
TEST_F(MessagingTest, ASecondSendUnderAPendingIdIsRefused)
{
    auto first = QSharedPointer<ResultRecorder>::create();
    auto second = QSharedPointer<ResultRecorder>::create();
    ASSERT_TRUE(manager->sendChatMessage(chatTo(QStringLiteral("u1002")), 1, 1, first));
    EXPECT_FALSE(manager->sendChatMessage(chatTo(QStringLiteral("u1003")), 1, 1, second));
    EXPECT_EQ(written.size(), 1);
    tick();
    EXPECT_EQ(first->results, QStringList{QStringLiteral("message 2 m1")});
    EXPECT_TRUE(second->results.isEmpty());
}

// The count is frozen and not started over. Two ticks pass before the pause, fifty during it are
// ignored, and the first one afterwards completes the three of the first attempt and causes the
// second write. Three more end the second attempt.
TEST_F(MessagingTest, ASuspendedTickCountsNothing)
{
    auto handler = QSharedPointer<ResultRecorder>::create();
    ASSERT_TRUE(manager->sendChatMessage(chatTo(QStringLiteral("u1002")), 3, 2, handler));
    tick(2);
    manager->setSuspended(true);
    tick(50);
    EXPECT_EQ(written.size(), 1);
    manager->setSuspended(false);
    tick();  // the third tick of the first attempt
    EXPECT_EQ(written.size(), 2);
    tick(3);
    EXPECT_EQ(handler->results, QStringList{QStringLiteral("message 2 m1")});
}

// One stanza and one task, but a result for each message id the receipt covers, so that the sender
// can settle a and b separately.
TEST_F(MessagingTest, ControlMessagesReportEachOfTheirIds)
{
    auto handler = QSharedPointer<ResultRecorder>::create();
    auto *receipt = new GroupReadReceiptMessage(QStringLiteral("u1_2"), {QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(manager->sendChatMessage(receipt, 1, 1, handler));
    tick();
    EXPECT_EQ(handler->results, (QStringList{QStringLiteral("control 2 u1_2 a"), QStringLiteral("control 2 u1_2 b")}));
}

// A chat message waits for its echo, which brings its number and time, and a receipt must not end
// it early. Control messages and those to customer service are settled by the receipt.
TEST_F(MessagingTest, ServerReceiptsConfirmControlAndCustomerServiceMessagesOnly)
{
    auto chat = QSharedPointer<ResultRecorder>::create();
    auto service = QSharedPointer<ResultRecorder>::create();
    auto control = QSharedPointer<ResultRecorder>::create();
    ASSERT_TRUE(manager->sendChatMessage(chatTo(QStringLiteral("u1002"), QStringLiteral("chat")), 10, 6, chat));
    ChatMessage *toService = chatTo(QStringLiteral("u0"), QStringLiteral("cs"));
    // The "to" address is what makes this a customer service message; the rest is built like any
    // chat message.
    toService->setTo(QStringLiteral("customerservice.tarnovelix.test"));
    ASSERT_TRUE(manager->sendChatMessage(toService, 10, 6, service));
    ASSERT_TRUE(manager->sendChatMessage(new GroupReadReceiptMessage(QStringLiteral("u1_2"), {QStringLiteral("a")}), 10, 6, control));
    // The control message got its id from the manager, so it is read from the latest write, before
    // anything else is sent.
    const QString controlId = written.last();

    const QString receipts = QStringLiteral("serverreceipts.tarnovelix.test");
    // The refused rows come first, while all three tasks are pending. After the last row controlId
    // is settled, and a forged receipt for it would be refused merely for naming nothing. The two
    // lookalike domains have the service's name with something before or after it.
    const struct
    {
        QString from, id;
        bool taken;
    } cases[] = {
        {receipts, QStringLiteral("chat"), false},
        {QStringLiteral("u1002@tarnovelix.test/pc"), controlId, false},
        {QStringLiteral("xserverreceipts.tarnovelix.test"), controlId, false},
        {QStringLiteral("serverreceipts.tarnovelix.test.evil"), controlId, false},
        {receipts, QStringLiteral("unknown"), false},
        {receipts, QStringLiteral("cs"), true},
        {receipts, controlId, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(manager->handleStanza(elementOf(receiptXml(c.from, c.id))), c.taken) << c.from.toStdString() << " " << c.id.toStdString();
    EXPECT_TRUE(chat->results.isEmpty());
    EXPECT_EQ(service->results, QStringList{QStringLiteral("message 0 cs")});
    EXPECT_EQ(control->results, QStringList{QStringLiteral("control 0 u1_2 a")});
    EXPECT_TRUE(manager->hasTask(QStringLiteral("chat")));
}

TEST_F(MessagingTest, AnEchoConfirmsAndRequestsWhatIsMissing)
{
    // The chat starts at number 4. The rows build on each other: e5 gets its number from its echo
    // and is then the numbered message that e7 is measured against.
    Peer *peer = stores.addUser(QStringLiteral("u1002"));
    stores.addMessage(QStringLiteral("last"), QStringLiteral("u1002"), 4);
    peer->setLastMessage(QStringLiteral("last"));
    const struct
    {
        // Expected requests by example: after 4 an echo with 5 leaves no gap, and after 5 an echo
        // with 7 asks from 5 with a count of 7 - 5 = 2. A message no longer stored, or a number
        // that cannot be read, is still confirmed but asks for nothing.
        QString id;
        QString seqNo;
        bool stored;
        QString request;
    } cases[] = {
        // The sent message is the chat's newest and not numbered yet: the
        // held newest is the numbered one before it, and nothing is missing.
        {QStringLiteral("e5"), QStringLiteral("5"), true, QString()},
        {QStringLiteral("e7"), QStringLiteral("7"), true, QStringLiteral("requestMissingMessages u1002 5 2")},
        {QStringLiteral("gone"), QStringLiteral("9"), false, QString()},
        {QStringLiteral("bad"), QStringLiteral("x"), true, QString()},
    };
    for (const auto &c : cases) {
        session.clear();
        Message *own = c.stored ? stores.addMessage(c.id, QStringLiteral("u1002"), 0) : nullptr;
        if (own) {
            // Has to be done before the last message is replaced, as it links the new one to the
            // former newest. Through this link the numbered message before an unnumbered one is
            // found.
            own->setPrev(peer->lastMessage());
            peer->setLastMessage(c.id);
        }
        auto handler = QSharedPointer<ResultRecorder>::create();
        ASSERT_TRUE(manager->sendChatMessage(chatTo(QStringLiteral("u1002"), c.id), 10, 6, handler));
        EXPECT_TRUE(manager->handleStanza(elementOf(echoXml(c.id, c.seqNo))));
        // handleStanza just takes the stanza; it is parsed on the worker's thread, so the result
        // comes later.
        ASSERT_TRUE(waitFor([&] { return !handler->results.isEmpty(); })) << c.id.toStdString();
        EXPECT_EQ(handler->results, QStringList{QStringLiteral("message 0 ") + c.id});
        EXPECT_EQ(session.calls(), c.request.isEmpty() ? QStringList() : QStringList{c.request}) << c.id.toStdString();
        if (own) {
            EXPECT_EQ(own->timestamp(), QStringLiteral("1700000000000"));
            // For "x" toULongLong gives 0, so the message has to remain unnumbered.
            EXPECT_EQ(own->seqNo(), c.seqNo.toULongLong());
        }
    }
}

// A peer who learnt a pending message's id (its recipient, a member of the
// group) sends a stanza of that id: it is no copy of the server's, and the
// message stays pending, its number the server's own.
TEST_F(MessagingTest, OnlyTheAccountsOwnCopyConfirmsAPendingMessage)
{
    stores.addUser(QStringLiteral("u1002"));
    stores.addGroup(QStringLiteral("u1_2"));
    const QString room = QStringLiteral("u1_2@conference.tarnovelix.test");
    const struct
    {
        // "to" and ownFrom describe the real message and its echo, forgedFrom and "with" the
        // stanza that merely knows the id. The last row even carries the account's own name, but
        // in a room other than the one the message was sent to.
        QString chatType, to, with, forgedFrom, ownFrom;
    } cases[] = {
        {"single", "u1002@tarnovelix.test", "u1002@tarnovelix.test", "u1002@tarnovelix.test/pc",
         "u1001@tarnovelix.test/phone"},
        {"single", "u1002@tarnovelix.test", room, room + "/u1002", "u1001@tarnovelix.test/pc"},
        {"group", room, room, room + "/u1002", room + "/u1001"},
        {"group", room, "u3_4@conference.tarnovelix.test", "u3_4@conference.tarnovelix.test/u1001", room + "/u1001"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString id = QStringLiteral("own-%1").arg(++n);
        Message *own = stores.addMessage(id, jidUserPart(c.to), 0);
        ChatMessage *message = chatTo(QStringLiteral("u1002"), id);
        message->setChatType(c.chatType);
        message->setTo(c.to);
        message->setWith(c.to);
        auto handler = QSharedPointer<ResultRecorder>::create();
        ASSERT_TRUE(manager->sendChatMessage(message, 10, 6, handler));
        session.clear();
        // A stanza from a room is sent as a group message even if the pending one is a single
        // chat, since this is the form in which a room member's stanza arrives.
        const QString forgedType = c.forgedFrom.contains(QStringLiteral("@conference.")) ? QStringLiteral("group")
                                                                                         : c.chatType;
        // The forged copy goes in first, with number 900. It is taken like any chat stanza, so the
        // return value says nothing; what counts is that the message ends up with number 1 from
        // the genuine copy behind it.
        EXPECT_TRUE(manager->handleStanza(elementOf(echoXml(id, QStringLiteral("900"), forgedType, c.forgedFrom, c.with))));
        EXPECT_TRUE(manager->handleStanza(elementOf(echoXml(id, QStringLiteral("1"), c.chatType, c.ownFrom, c.to))));
        ASSERT_TRUE(waitFor([&] { return !handler->results.isEmpty(); })) << id.toStdString();
        EXPECT_EQ(handler->results, QStringList{QStringLiteral("message 0 ") + id});
        EXPECT_EQ(own->seqNo(), 1u) << c.forgedFrom.toStdString();
        // A number of 900 would also look like a large gap and set off a pointless request for the
        // messages before it.
        EXPECT_FALSE(session.calls().join(QLatin1Char(' ')).contains(QStringLiteral("requestMissingMessages")))
            << c.forgedFrom.toStdString();
    }
}

TEST_F(MessagingTest, AServerErrorForAPendingMessageEndsItAtOnce)
{
    // Live, and as a pulled page's record hands it back.
    const QString error = QStringLiteral(
        "<message xmlns=\"jabber:client\" type=\"error\" id=\"m1\" from=\"u1002@tarnovelix.test\">"
        "<error type=\"cancel\"><service-unavailable xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></message>");
    // Two ways in for the same error. Both have to settle the task before they return, as the
    // result is checked without waiting.
    const std::function<void()> deliveries[] = {
        [&] { EXPECT_TRUE(manager->handleStanza(elementOf(error))); },
        [&] { manager->onChatDomRequested(PulledElement::create(elementOf(error)), 3); }};
    for (const auto &deliver : deliveries) {
        LogCapture log;
        auto handler = QSharedPointer<ResultRecorder>::create();
        // The second round can use m1 again because the first one has ended its task.
        ASSERT_TRUE(manager->sendChatMessage(chatTo(QStringLiteral("u1002")), 10, 6, handler));
        QSignalSpy received(manager.get(), &XmppMessageManager::messageReceived);
        deliver();
        EXPECT_EQ(handler->results, QStringList{QStringLiteral("message 1 m1")});
        EXPECT_TRUE(log.contains(QStringLiteral("service-unavailable")));
        EXPECT_FALSE(manager->hasTask(QStringLiteral("m1")));
        // Lets anything queued for this thread arrive, so that the zero count of received messages
        // is not just a matter of being too early.
        QCoreApplication::processEvents();
        EXPECT_EQ(received.count(), 0);
    }
}

// Feeds parsed messages straight to the receiving method, without the worker's thread. A message
// without a chat type, one from broken XML and a null pointer are all passed over; just c1 is
// announced.
TEST_F(MessagingTest, ReceivedMessagesOfAKnownChatTypeReachTheSession)
{
    QStringList arrived;
    QObject::connect(manager.get(), &XmppMessageManager::messageReceived, [&](ChatMessage *message) { arrived.append(message->msgId()); });
    manager->onReceiveChatMessage(MessageWorker::parseElementText(echoXml(QStringLiteral("c1"), QStringLiteral("1"), QStringLiteral("channel")).toUtf8()));
    manager->onReceiveChatMessage(MessageWorker::parseElementText(echoXml(QStringLiteral("c2"), QStringLiteral("1"), QString()).toUtf8()));
    manager->onReceiveChatMessage(MessageWorker::parseElementText("<broken"));
    manager->onReceiveChatMessage(QSharedPointer<ChatMessage>());
    EXPECT_EQ(arrived, QStringList{QStringLiteral("c1")});
}

TEST_F(MessagingTest, APulledChatRecordIsReadOnTheWorkerInItsTurn)
{
    QStringList arrived;
    QObject::connect(manager.get(), &XmppMessageManager::messageReceived,
                     [&](ChatMessage *message) { arrived.append(message->msgId()); });
    // Keeps watch over the trees it hands out, so that the test can tell when the worker has let
    // go of one.
    PulledTrees trees;
    PulledElement pulled = trees.hand(
        new QDomElement(elementOf(echoXml(QStringLiteral("p1"), QStringLiteral("1"), QStringLiteral("channel")))));
    // A live stanza on either side of the pulled record: all three have to go through the same
    // queue, or the record would overtake them or fall behind.
    EXPECT_TRUE(manager->handleStanza(elementOf(echoXml(QStringLiteral("live1"), QStringLiteral("1"), QStringLiteral("channel")))));
    manager->onChatDomRequested(pulled, 3);
    // Drops the test's own handle, which would otherwise keep the tree alive whatever the worker
    // does.
    pulled.reset();
    EXPECT_TRUE(manager->handleStanza(elementOf(echoXml(QStringLiteral("live2"), QStringLiteral("1"), QStringLiteral("channel")))));
    ASSERT_TRUE(waitFor([&] { return arrived.size() == 3; }));
    EXPECT_EQ(arrived, (QStringList{QStringLiteral("live1"), QStringLiteral("p1"), QStringLiteral("live2")}));
    // The status given with the record is stored under the id of the record's message.
    EXPECT_TRUE(stores.recorded().contains(QStringLiteral("status p1 3")));
    // The worker let the record's tree go once it had read it.
    QElapsedTimer clock;
    clock.start();
    // Gives up after ten seconds, so a tree that is never freed fails the test instead of hanging
    // it.
    EXPECT_TRUE(trees.awaitFreed([&] { return clock.elapsed() > 10000; }));
}

// A pulled record's status is the server's word on that record's message,
// which its sender names: a record whose stanza id, or whose message id,
// is another sender's message leaves that message's status alone.
TEST_F(MessagingTest, APulledRecordsStatusGoesOnlyToItsOwnMessage)
{
    // What the store holds for each id when its message reaches the session.
    QStringList noted;
    // Notes the stored status at the moment a message is announced, so a status written too late
    // shows as "none". The last matching line wins, and from "status x 3" the section after the
    // second space is "3".
    QObject::connect(manager.get(), &XmppMessageManager::messageReceived, [&](ChatMessage *message) {
        QString last = QStringLiteral("none");
        for (const QString &line : stores.recorded()) {
            if (line.startsWith(QStringLiteral("status %1 ").arg(message->msgId())))
                last = line.section(QLatin1Char(' '), 2);
        }
        noted.append(QStringLiteral("%1 from %2: %3").arg(message->msgId(), bareJid(message->from()), last));
    });
    // Belongs to u1002, which makes the same id in a record from u1003 somebody else's message.
    stores.addMessage(QStringLiteral("held"), QStringLiteral("u1002"), 2)->setSrc(QStringLiteral("u1002"));
    const QString peer = QStringLiteral("u1002@tarnovelix.test/pc");
    const QString other = QStringLiteral("u1003@tarnovelix.test/pc");
    // Another's record under the stanza id of the first, or the message id
    // of the held one, and marked as deleted.
    QString stanzaIdOfX = echoXml(QStringLiteral("y"), QString(), QStringLiteral("single"), other);
    // Changes the stanza's id attribute and not message.prop.id. The record is then message y
    // under the stanza id x.
    stanzaIdOfX.replace(QStringLiteral("id=\"y\""), QStringLiteral("id=\"x\""));
    const struct
    {
        QString xml;
        int status;
    } records[] = {
        {echoXml(QStringLiteral("x"), QString(), QStringLiteral("single"), peer), 3},
        {stanzaIdOfX, 8},
        {echoXml(QStringLiteral("held"), QString(), QStringLiteral("single"), other), 8},
        {echoXml(QStringLiteral("held"), QString(), QStringLiteral("single"), peer), 3},
    };
    // All four are handed in before anything is awaited, so a status filed by stanza id could
    // still reach x, the message of the first record.
    for (const auto &record : records)
        manager->onChatDomRequested(PulledElement::create(elementOf(record.xml)), record.status);
    ASSERT_TRUE(waitFor([&] { return noted.size() == 4; }));
    // u1003's record named "held" is announced but finds no status stored, and the later one from
    // the real author gets its 3.
    EXPECT_EQ(noted, (QStringList{QStringLiteral("x from u1002@tarnovelix.test: 3"),
                                  QStringLiteral("y from u1003@tarnovelix.test: 8"),
                                  QStringLiteral("held from u1003@tarnovelix.test: none"),
                                  QStringLiteral("held from u1002@tarnovelix.test: 3")}));
    EXPECT_FALSE(stores.recorded().contains(QStringLiteral("status x 8")));
    EXPECT_FALSE(stores.recorded().contains(QStringLiteral("status held 8")));
}

// Neither an element that is no message nor an empty handle may leave a trace in the stores or the
// session.
TEST_F(MessagingTest, PulledRecordsThatAreNoMessageAreDropped)
{
    manager->onChatDomRequested(PulledElement::create(elementOf(QStringLiteral("<iq xmlns=\"jabber:client\" id=\"x\"/>"))), 3);
    manager->onChatDomRequested(PulledElement(), 3);
    EXPECT_TRUE(stores.recorded().isEmpty());
    EXPECT_TRUE(session.calls().isEmpty());
}

// An acknowledgement has no task and no second attempt: if the write is refused, the caller gets
// false and the log names the receipt.
TEST_F(MessagingTest, AcknowledgementsAreWrittenOnce)
{
    auto *ack = new AckMessage;
    ack->setId(QStringLiteral("ack1"));
    EXPECT_TRUE(manager->sendAck(ack));
    writable = false;
    LogCapture log;
    auto *failing = new AckMessage;
    failing->setReceiptId(QStringLiteral("r2"));
    EXPECT_FALSE(manager->sendAck(failing));
    EXPECT_TRUE(log.contains(QStringLiteral("ack message for r2 send failed.")));
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(manager->pendingCount(), 0);
}

// Turns a stanza into the bytes it would have on the stream, so that a joint write can be compared
// with its parts.
QByteArray xmlOf(const KXmppStanza &stanza)
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    stanza.toXml(&writer);
    return text;
}

// Derives the id from the receipt, so two objects made for the same receipt give the same bytes.
// The tests rely on this: one goes to sendAck, the other is serialised for the expectation.
AckMessage *ackFor(const QString &receiptId)
{
    auto *ack = new AckMessage;
    ack->setId(QStringLiteral("ack-") + receiptId);
    ack->setReceiptId(receiptId);
    return ack;
}

TEST_F(MessagingTest, HeldAcknowledgementsAreWrittenTogetherAtTheRelease)
{
    QList<QByteArray> writes;
    QList<bool> single;
    manager->setStanzaWriter([&](const KXmppStanza &stanza) {
        writes.append(xmlOf(stanza));
        // Tells an acknowledgement written as itself from the stanza that joins several, which is
        // of another type.
        single.append(dynamic_cast<const AckMessage *>(&stanza) != nullptr);
        return writable;
    });
    // The joint write has to be the plain concatenation of the single ones, in the order in which
    // they were handed in.
    QByteArray expected;
    manager->holdAcks();
    for (const char *id : {"r1", "r2"}) {
        const std::unique_ptr<AckMessage> copy(ackFor(QLatin1String(id)));
        expected += xmlOf(*copy);
        // True here means accepted: while a hold is on, nothing has been written yet.
        EXPECT_TRUE(manager->sendAck(ackFor(QLatin1String(id))));
    }
    // A hold inside another is released with it.
    manager->holdAcks();
    // Sent during the inner hold but expected in the same write as r1 and r2, so holds are counted
    // and just the outermost release writes.
    const std::unique_ptr<AckMessage> third(ackFor(QStringLiteral("r3")));
    expected += xmlOf(*third);
    EXPECT_TRUE(manager->sendAck(ackFor(QStringLiteral("r3"))));
    manager->releaseAcks();
    EXPECT_TRUE(writes.isEmpty());
    manager->releaseAcks();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes.at(0), expected);
    EXPECT_FALSE(single.at(0));

    // Alone, a held one is written as itself; nothing is held after the release.
    manager->holdAcks();
    manager->sendAck(ackFor(QStringLiteral("r4")));
    manager->releaseAcks();
    // One release more than there were holds. It must not upset the count, and r5 being written at
    // once shows that.
    manager->releaseAcks();
    EXPECT_TRUE(manager->sendAck(ackFor(QStringLiteral("r5"))));
    // The joint write, r4 and r5.
    ASSERT_EQ(writes.size(), 3);
    EXPECT_TRUE(single.at(1));
    EXPECT_EQ(writes.at(2), xmlOf(*std::unique_ptr<AckMessage>(ackFor(QStringLiteral("r5")))));

    // A refused common write names every receipt in it.
    writable = false;
    LogCapture log;
    manager->holdAcks();
    manager->sendAck(ackFor(QStringLiteral("r6")));
    manager->sendAck(ackFor(QStringLiteral("r7")));
    manager->releaseAcks();
    EXPECT_TRUE(log.contains(QStringLiteral("ack message for r6 send failed.")));
    EXPECT_TRUE(log.contains(QStringLiteral("ack message for r7 send failed.")));
    // One refused attempt for r6 and r7 together; they are not tried again one by one.
    EXPECT_EQ(writes.size(), 4);
}

// The stream belongs to the manager's thread. A send from elsewhere is passed over to it, and the
// writer runs once that thread handles its events.
TEST_F(MessagingTest, SendsFromAnotherThreadAreWrittenOnTheManagersThread)
{
    QThread *writer = nullptr;
    manager->setStanzaWriter([&](const KXmppStanza &) {
        writer = QThread::currentThread();
        return true;
    });
    std::unique_ptr<QThread> other(QThread::create([&] { manager->sendChatMessage(chatTo(QStringLiteral("u1002")), 0, 0); }));
    other->start();
    // The sending thread has ended before the wait begins, so the write cannot depend on it any
    // more.
    other->wait();
    ASSERT_TRUE(waitFor([&] { return writer != nullptr; }));
    EXPECT_EQ(writer, manager->thread());
}

// A sign-out (an account switch) leaves the account's unconfirmed sends
// behind: none of them, nor a receipt posted from another thread just
// before, is written once the next account's stream is up.
TEST_F(MessagingTest, ASignOutDropsTheAccountsUnconfirmedSends)
{
    // With the stream refusing, m1 stays pending as an unconfirmed send of the old account.
    writable = false;
    auto handler = QSharedPointer<ResultRecorder>::create();
    manager->sendChatMessage(chatTo(QStringLiteral("u1002")), 10, 6, handler);
    ASSERT_TRUE(manager->hasTask(QStringLiteral("m1")));
    std::unique_ptr<QThread> other(QThread::create(
        [&] { manager->sendChatMessage(chatTo(QStringLiteral("u1003"), QStringLiteral("m2")), 10, 6, handler); }));
    other->start();
    // After this the send of m2 is certainly posted but not yet handled, which is the moment the
    // sign-out has to cover.
    other->wait();
    manager->setSuspended(true);
    manager->forgetSession();
    // Delivers the posted send after the session was forgotten. It has to be recognised as the old
    // session's and must not become a task.
    QCoreApplication::processEvents();
    EXPECT_EQ(manager->pendingCount(), 0);
    writable = true;
    written.clear();
    manager->setSuspended(false);
    // More than the 10 x 6 = 60 ticks a message needs to use up its attempts, so a task left over
    // would have been written or reported by now.
    tick(70);
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(handler->results.isEmpty());
}

// The worker's thread parked until the test lets it go on.
class ParkedWorker
{
public:
    // The connection is direct, so the semaphore is released on the thread that announces and the
    // test needs no event loop. Each announcement adds one, which lets the test count them.
    ParkedWorker() : m_worker(&m_thread)
    {
        QObject::connect(&m_worker, &MessageWorker::messagesReady, &m_worker, [this] { m_announced.release(); },
                         Qt::DirectConnection);
    }
    // Waits for the thread to finish before the members go, as the worker's thread uses both
    // semaphores. It cannot finish while parked, so each park needs a matching go-on before the
    // end of the test.
    ~ParkedWorker()
    {
        m_thread.quit();
        m_thread.wait();
    }

    MessageWorker &worker() { return m_worker; }
    // Whatever is handed in after this waits behind the park.
    void park()
    {
        // Queued behind what was handed in earlier; the worker's thread blocks when it gets to
        // this event.
        QMetaObject::invokeMethod(&m_worker, [this] { m_go.acquire(); }, Qt::QueuedConnection);
    }
    // Lets the worker go on past one park and takes what the announcement
    // that follows offers, by id.
    QStringList goOnAndTake()
    {
        const ParsedMessages taken = goOnAndTakeMessages();
        // A marker and not an empty list, so that a missing announcement shows up by name in the
        // failed comparison.
        if (taken.isEmpty())
            return {QStringLiteral("(nothing announced)")};
        QStringList ids;
        for (const QSharedPointer<ChatMessage> &message : taken)
            ids.append(message->msgId());
        return ids;
    }
    ParsedMessages goOnAndTakeMessages()
    {
        m_go.release();
        // Waits up to ten seconds for the announcement. If none comes, the parsed messages are not
        // even looked at.
        return m_announced.tryAcquire(1, 10000) ? m_worker.takeParsed() : ParsedMessages();
    }
    // Should be zero once the expected announcements are taken; more means that one run was split.
    int announcementsLeft() const { return m_announced.available(); }

private:
    QThread m_thread;
    MessageWorker m_worker;
    QSemaphore m_go;
    QSemaphore m_announced;
};

// Hands in echoes named prefix0, prefix1 and so on and returns their ids in that order, ready for
// comparison with what comes out.
QStringList handIn(MessageWorker &worker, const QString &prefix, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        ids.append(QStringLiteral("%1%2").arg(prefix).arg(i));
        worker.submitText(echoXml(ids.last(), QStringLiteral("1")).toUtf8());
    }
    return ids;
}

// What is handed in together is announced once it is all parsed, so that
// it is filed in one run; a run's worth is announced without waiting for
// more; a hand-in of an ended session is dropped without holding back the
// next session's.
TEST(MessageWorkerGathering, HandInsAreAnnouncedOnceThoseBehindThemAreParsed)
{
    ParkedWorker parked;
    MessageWorker &worker = parked.worker();

    parked.park();
    const QStringList together = handIn(worker, QStringLiteral("t"), 5);
    // All five were waiting behind the park, so they come out of a single announcement.
    EXPECT_EQ(parked.goOnAndTake(), together);
    EXPECT_EQ(parked.announcementsLeft(), 0);

    parked.park();
    // A hundred make a full run, which is announced although thirty more are on their way. The
    // second park between them keeps the worker from reading those too before the first take.
    const QStringList run = handIn(worker, QStringLiteral("r"), 100);
    parked.park();
    const QStringList rest = handIn(worker, QStringLiteral("s"), 30);
    EXPECT_EQ(parked.goOnAndTake(), run);
    EXPECT_EQ(parked.goOnAndTake(), rest);

    parked.park();
    handIn(worker, QStringLiteral("old"), 2);
    // Called while "old" is handed in but unread. The worker then has to drop both and still
    // announce "new" without waiting for them.
    worker.forgetSession();
    const QStringList next = handIn(worker, QStringLiteral("new"), 1);
    EXPECT_EQ(parked.goOnAndTake(), next);
    EXPECT_EQ(parked.announcementsLeft(), 0);
}

// Secure bodies are deciphered aside and finish after the plain records
// behind them: what comes out keeps the order things were handed in, with
// an unreadable text in its place as an empty message; one of a session
// that ended meanwhile is dropped without holding back the next session's.
TEST_F(MessagingTest, PulledSecureRecordsKeepTheirPlaceAmongPlainOnes)
{
    TestSession peer(QStringLiteral("u1002"));
    peer.security = true;
    me_.security = true;
    // Each side gets the other's published keys, so that the peer can write to the account and the
    // account can check who wrote.
    me_.publishTo(peer);
    peer.publishTo(me_);
    // The messages have to be made as u1002. The account signs in again below, before the worker
    // reads them, because they are deciphered as the signed-in one.
    signIn(peer);
    QStringList secure;
    QStringList secureIds;
    // Six go into the mixed round, and the seventh is kept for the session that ends.
    for (int i = 0; i < 7; ++i) {
        auto factory = Xmpp::factoryForType(Message::Text);
        factory->setWith(QStringLiteral("u1001"));
        factory->setContent(QStringLiteral("secret %1").arg(i));
        std::unique_ptr<Message> sent(factory->create());
        std::unique_ptr<ChatMessage> stanza = sent->dump();
        sent->removeAllProperties();
        ASSERT_NE(stanza, nullptr);
        stanza->setFrom(QStringLiteral("u1002@tarnovelix.test/pc"));
        stanza->setTo(QStringLiteral("u1001@tarnovelix.test"));
        secureIds.append(stanza->msgId());
        secure.append(xmlOf(*stanza));
    }
    signIn(me_);

    ParkedWorker parked;
    MessageWorker &worker = parked.worker();
    parked.park();
    QStringList expected;
    // One secure record followed by three plain ones, six times. With the broken text and the last
    // two that makes 6 x 4 + 1 + 2 = 27 messages, all expected in one announcement.
    for (int i = 0; i < 6; ++i) {
        worker.submitElement(PulledElement::create(elementOf(secure.at(i))), 3);
        expected.append(secureIds.at(i));
        expected += handIn(worker, QStringLiteral("p%1_").arg(i), 3);
    }
    worker.submitText("<broken");
    // The unreadable text still takes its place, as a message whose id is empty.
    expected.append(QString());
    expected += handIn(worker, QStringLiteral("last"), 2);
    const ParsedMessages taken = parked.goOnAndTakeMessages();
    QStringList ids;
    for (const QSharedPointer<ChatMessage> &message : taken) {
        ids.append(message->msgId());
        // Is -1 for the plain messages, which are then compared by order alone.
        const int secureIndex = secureIds.indexOf(message->msgId());
        if (secureIndex >= 0) {
            EXPECT_EQ(message->body(), QStringLiteral("secret %1").arg(secureIndex));
            EXPECT_EQ(message->secureOutcome(), SecureOutcome::Verified);
            EXPECT_EQ(message->serverStatus(), 3);
        }
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(parked.announcementsLeft(), 0);

    parked.park();
    // Handed in while the worker is parked and given up before it is read; the secure record must
    // not leave an open place in front of the next session's messages.
    worker.submitElement(PulledElement::create(elementOf(secure.last())), 3);
    worker.forgetSession();
    const QStringList next = handIn(worker, QStringLiteral("next"), 2);
    EXPECT_EQ(parked.goOnAndTake(), next);
    EXPECT_EQ(parked.announcementsLeft(), 0);
}

// A place kept on the worker's thread holds back everything after it until
// it is filled or left empty, and the messages come out in arrival order.
TEST(MessageWorkerGathering, KeptPlacesHoldTheirTurnInArrivalOrder)
{
    ParkedWorker parked;
    MessageWorker &worker = parked.worker();
    const auto pulled = [](const QString &id) {
        return PulledElement::create(elementOf(echoXml(id, QStringLiteral("1"))));
    };
    MessageWorker::Place filled;
    MessageWorker::Place empty;
    // As the page's records reach the worker's thread.
    QMetaObject::invokeMethod(
        &worker,
        [&] {
            // Places are taken on the worker's thread, where the order of arrival is decided. The
            // result is open, b, open, c; the blocking call makes sure that both places are set
            // before the test uses them.
            filled = worker.keepPlace();
            worker.readPulled(pulled(QStringLiteral("b")), 3);
            empty = worker.keepPlace();
            worker.readPulled(pulled(QStringLiteral("c")), 3);
        },
        Qt::BlockingQueuedConnection);
    // Gives up the second place, but the first is still open, so b and c have to wait although
    // both are read.
    worker.skip(empty);
    // Leaves time for a premature announcement to show.
    QThread::msleep(50);
    EXPECT_EQ(parked.announcementsLeft(), 0);
    parked.park();
    worker.submitElement(pulled(QStringLiteral("x")), 3, filled);
    // x was handed in last but comes out first, because it fills the place kept ahead of b.
    EXPECT_EQ(parked.goOnAndTake(), (QStringList{QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(parked.announcementsLeft(), 0);
}

// The worker's thread is a child of the manager and already runs after construction. The manager's
// destructor has to stop it and wait for it: the signal is counted right after the reset, with no
// event loop in between.
TEST(MessageManagerLife, DestroyingTheManagerStopsItsWorkerThread)
{
    auto manager = std::make_unique<XmppMessageManager>();
    QThread *worker = manager->findChild<QThread *>();
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(worker->isRunning());
    QSignalSpy finished(worker, &QThread::finished);
    manager.reset();
    EXPECT_EQ(finished.count(), 1);
}

}  // namespace
