// Chat messages into and out of the session manager, signed in as u1001 on
// the local organisation server, with u1002 and u1003 as real peers and a
// second device of u1001.
#include "session_fixture.h"

#include "key_bundle_records.h"
#include "secure_writer.h"
#include "server_history.h"

#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "support/log_capture.h"
#include "support/test_environment.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/group.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/remotedestroymessages.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/historypaging.h"
#include "xmpp/session/pagemessages.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/resulthandlers.h"
#include "xmpp/store/usersettings.h"

#include "protobuf/velkchat.pb.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Xmpp;

namespace {

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class ChatMessages : public SessionCore
{
protected:
    static void SetUpTestSuite()
    {
        SessionCore::SetUpTestSuite();
        stores = new AccountStores(server->domain());
        ASSERT_TRUE(stores->isOpen());
        ASSERT_TRUE(signIn());
        // The organisation keeps every peer's keys; this device knows those
        // of u1002 and the group, and learns u1003's when it needs them.
        const auto hex = [](const QByteArray &bundle) { return QString::fromLatin1(bundle.toHex()); };
        groupKeys = new PrivateKeyBundle(generatePrivateKeyBundle(3));
        ASSERT_TRUE(server->seed({{"key_bundles", QJsonObject{{"u1002", hex(privateBundleRecord())},
                                                              {"u1003", hex(privateBundleRecord())},
                                                              {"u1001_1", hex(serialisedPrivateBundle(*groupKeys))}}}}));
        XmppManager *manager = XmppManager::instance();
        manager->queryPeerKeyBundle(QStringLiteral("u1002"));
        manager->queryPeerKeyBundle(QStringLiteral("u1001_1"));
        ASSERT_TRUE(waitUntil([&] {
            return manager->hasPeerKeyBundle(QStringLiteral("u1002")) && manager->hasPeerKeyBundle(QStringLiteral("u1001_1"));
        }, 20000));
        bruno = new OrgRig(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("pc"));
        chiara = new OrgRig(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("pc"));
        phone = new OrgRig(*server, account(), password(), QStringLiteral("phone"));
        ASSERT_TRUE(bruno->signedIn() && chiara->signedIn() && phone->signedIn());
    }
    static void TearDownTestSuite()
    {
        delete bruno;
        delete chiara;
        delete phone;
        delete groupKeys;
        SessionCore::TearDownTestSuite();
        delete stores;
    }

    void SetUp() override
    {
        SessionCore::SetUp();
        XmppManager *manager = XmppManager::instance();
        announced.clear();
        online.clear();
        connections = {
            QObject::connect(manager, &XmppManager::newMessageReceived,
                             [this](Message *m) { announced.append(m->uniqueId()); }),
            QObject::connect(manager, &XmppManager::onlineNewMessageReceived,
                             [this](Message *m) { online.append(m->uniqueId()); }),
        };
    }
    void TearDown() override
    {
        for (const auto &connection : connections)
            QObject::disconnect(connection);
    }

    // Sends a text with a chosen id from the rig.
    static void sendText(OrgRig &rig, const QString &chatType, const QString &peer, const QString &id)
    {
        const QString host = chatType == QLatin1String("group") ? server->mucDomain() : server->domain();
        ChatMessage message = textMessage(peer + QLatin1Char('@') + host, chatType, id, QStringLiteral("hello"));
        message.setSecurity(QStringLiteral("plain"));
        message.setWith(peer + QLatin1Char('@') + host);
        message.setImMsgType(QStringLiteral("text"));
        message.setDestroy(QStringLiteral("never_burn"));
        message.setTimestamp(QStringLiteral("1"));
        rig.rig.client->sendPacket(message);
    }

    // Hands an element to the receive path as the message manager does.
    static void receive(const QDomElement &element)
    {
        ChatMessage stanza;
        stanza.parse(element);
        ASSERT_TRUE(QMetaObject::invokeMethod(XmppManager::instance(), "onXmppMessageReceived",
                                              Q_ARG(ChatMessage *, &stanza)));
    }

    // The first control message of the kind naming the message id that
    // the rig saw; null on a time-out.
    static QDomElement controlSeen(OrgRig &rig, const QString &kind, const QString &id, int timeoutMs = 10000)
    {
        const QString key = ChatMessage::keyName(ChatMessage::CtrlMsgType);
        return rig.waitFor(
            [&](const QDomElement &e) {
                return property(e, key) == kind && e.firstChildElement(QStringLiteral("body")).text() == id;
            },
            timeoutMs);
    }

    // How many stanzas the organisation received from the manager with the
    // text in them.
    static int receivedWith(const QString &text)
    {
        int count = 0;
        for (const QJsonValue &row : server->rows(QStringLiteral("received"))) {
            const QJsonObject stanza = row.toObject();
            if (stanza.value(QStringLiteral("sender")).toString().endsWith(QStringLiteral("/core"))
                && stanza.value(QStringLiteral("stanza")).toString().contains(text))
                ++count;
        }
        return count;
    }

    // The count once no further such stanza came for a while: a sign-in's
    // own services send some of the same requests shortly after it.
    static int settledCountWith(const QString &text)
    {
        int count = receivedWith(text);
        for (int round = 0; round < 20; ++round) {
            waitUntil([] { return false; }, 700);
            const int now = receivedWith(text);
            if (now == count)
                break;
            count = now;
        }
        return count;
    }

    // The notice presence of a session change that a device of the account sees.
    template <typename Notice>
    static bool noticeSeen(OrgRig &rig, const QString &path, Notice *notice, int timeoutMs = 10000)
    {
        const QString ns = server->namespaceBase() + QStringLiteral("/protocol/xmpp/presence/") + path;
        const QDomElement presence = rig.waitFor(
            [&](const QDomElement &e) {
                return e.tagName() == QLatin1String("presence") && !e.firstChildElement(QStringLiteral("x")).isNull()
                       && e.firstChildElement(QStringLiteral("x")).namespaceURI() == ns;
            },
            timeoutMs);
        if (presence.isNull())
            return false;
        EXPECT_EQ(presence.attribute(QStringLiteral("from")), server->domain());
        const QByteArray wire = QByteArray::fromBase64(presence.firstChildElement(QStringLiteral("x")).text().toLatin1());
        return notice->ParseFromArray(wire.constData(), wire.size());
    }

    // The session pulls of the session received after row mark, each as
    // "from length".
    static QStringList pullsAfter(int mark, const std::string &sessionId)
    {
        QStringList asked;
        for (const auto &sent :
             requestsAfter<ChatSessionMessageGetRequest>(*server, mark, QStringLiteral("sessionmessage")))
            if (sent.second.sessionid() == sessionId)
                asked << QStringLiteral("%1 %2").arg(sent.second.messageseqno()).arg(sent.second.len());
        return asked;
    }

    static Message *stored(const QString &id) { return XmppMessageStorage::instance()->message(id); }
    static int unread(const QString &peer) { return XmppPeerStorage::instance()->peer(peer)->unreadCount(); }

    bool announcedOnce(const QString &id)
    {
        return waitUntil([&] { return announced.count(id) == 1 && online.count(id) == 1; }, 15000);
    }

    // Bruno writes two messages and destroys the second for everyone; false
    // when a step does not come through.
    bool keptAndDestroyed(QString *kept, QString *gone)
    {
        *kept = newId();
        sendText(*bruno, QStringLiteral("single"), account(), *kept);
        if (!announcedOnce(*kept))
            return false;
        *gone = newId();
        sendText(*bruno, QStringLiteral("single"), account(), *gone);
        if (!announcedOnce(*gone))
            return false;
        RemoteDestroyMessage destroy(account(), *gone);
        bruno->rig.client->sendPacket(destroy);
        return !bruno->waitForReceipt(destroy.id()).isNull();
    }

    // The destroyed message goes as the chat view removes it when the
    // destruction comes, and the deletion is forgotten as the next run
    // forgets it. Bruno's next message is numbered past the held newest: the
    // pull of what lies between brings the destroyed one, which is not filed.
    void expectNotFiledAgainByAPull(const QString &gone)
    {
        XmppMessageStorage::instance()->removeMessage(QStringLiteral("u1002"), gone);
        XmppMessageStorage::instance()->clearRequested();
        ASSERT_EQ(stored(gone), nullptr);
        const int mark = lastReceivedRow(*server);
        const QString after = newId();
        sendText(*bruno, QStringLiteral("single"), account(), after);
        ASSERT_TRUE(announcedOnce(after));
        ASSERT_TRUE(waitUntil([&] { return !pullsAfter(mark, "u1001_u1002").isEmpty(); }, 10000));
        waitUntil([] { return false; }, 1500);
        EXPECT_EQ(stored(gone), nullptr);
        EXPECT_TRUE(stored(after));
    }

    // A pulled message carries the server's status: announced, never as
    // a new one online.
    bool pulledOnce(const QString &id)
    {
        return waitUntil([&] { return stored(id) && announced.count(id) == 1; }, 15000) && !online.contains(id);
    }

    static AccountStores *stores;
    static OrgRig *bruno;
    static OrgRig *chiara;
    static OrgRig *phone;
    // The demo group's keys as the organisation keeps them.
    static PrivateKeyBundle *groupKeys;
    QStringList announced;
    QStringList online;
    QList<QMetaObject::Connection> connections;
};

AccountStores *ChatMessages::stores = nullptr;
OrgRig *ChatMessages::bruno = nullptr;
OrgRig *ChatMessages::chiara = nullptr;
OrgRig *ChatMessages::phone = nullptr;
PrivateKeyBundle *ChatMessages::groupKeys = nullptr;

TEST_F(ChatMessages, PeerMessageIsFiledCountedAndAnnouncedOnce)
{
    const int before = unread(QStringLiteral("u1002"));
    const QString id = newId();
    sendText(*bruno, QStringLiteral("single"), account(), id);
    ASSERT_TRUE(announcedOnce(id));
    Message *m = stored(id);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->src(), QStringLiteral("u1002"));
    EXPECT_EQ(m->with(), QStringLiteral("u1002"));
    EXPECT_EQ(m->dir(), Message::Recv);
    EXPECT_GT(m->seqNo(), 0u);
    EXPECT_EQ(XmppPeerStorage::instance()->peer(QStringLiteral("u1002"))->lastMessage(), id);
    EXPECT_EQ(unread(QStringLiteral("u1002")), before + 1);

    // The same stanza again (the server resends what it saw no
    // acknowledgement for): already in its chat, so nothing happens twice.
    const QDomElement copy = bruno->waitForMessage(id);
    ASSERT_FALSE(copy.isNull());
    const quint64 seqNo = m->seqNo();
    receive(copy);
    EXPECT_EQ(announced.count(id), 1);
    EXPECT_EQ(online.count(id), 1);
    EXPECT_EQ(unread(QStringLiteral("u1002")), before + 1);
    EXPECT_EQ(stored(id)->seqNo(), seqNo);
}

TEST_F(ChatMessages, ThirdAccountReusingAnIdChangesNothing)
{
    const QString id = newId();
    sendText(*bruno, QStringLiteral("single"), account(), id);
    ASSERT_TRUE(announcedOnce(id));
    const quint64 seqNo = stored(id)->seqNo();
    const int brunoUnread = unread(QStringLiteral("u1002"));
    const int chiaraUnread = unread(QStringLiteral("u1003"));

    LogCapture log;
    // The server numbers it in u1003's own conversation and delivers it.
    sendText(*chiara, QStringLiteral("single"), account(), id);
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("its id belongs to another sender")); }, 15000));
    EXPECT_EQ(announced.count(id), 1);
    EXPECT_EQ(stored(id)->src(), QStringLiteral("u1002"));
    EXPECT_EQ(stored(id)->seqNo(), seqNo);
    EXPECT_EQ(unread(QStringLiteral("u1002")), brunoUnread);
    EXPECT_EQ(unread(QStringLiteral("u1003")), chiaraUnread);
}

TEST_F(ChatMessages, MessagesFiledInOneRunAreAnnouncedInOrderOnceWritten)
{
    XmppMessageStorage *store = XmppMessageStorage::instance();
    const int before = unread(QStringLiteral("u1002"));
    const QString first = newId();
    const QString second = newId();
    // What a receiver reads of the database when it is told.
    QStringList readBack;
    const auto reader = QObject::connect(XmppManager::instance(), &XmppManager::newMessageReceived, [&](Message *m) {
        readBack << m->uniqueId() + (store->isStored(m->uniqueId()) ? QStringLiteral(" stored") : QString());
    });
    LogCapture log;
    {
        // The live messages' own runs join this one.
        XmppMessageStorage::FilingRun run;
        sendText(*bruno, QStringLiteral("single"), account(), first);
        sendText(*bruno, QStringLiteral("single"), account(), second);
        ASSERT_TRUE(waitUntil([&] { return store->cachedMessage(first) && store->cachedMessage(second); }, 15000));
        // A copy of the first, and another sender's message under its id,
        // within the same run: the run's own filing holds the id.
        const QDomElement copy = phone->waitForMessage(first);
        ASSERT_FALSE(copy.isNull());
        receive(copy);
        sendText(*chiara, QStringLiteral("single"), account(), first);
        ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("its id belongs to another sender")); }, 15000));
        EXPECT_TRUE(announced.isEmpty());
        EXPECT_FALSE(store->isStored(first));
        EXPECT_EQ(XmppPeerStorage::instance()->peer(QStringLiteral("u1002"))->lastMessage(), second);
    }
    QObject::disconnect(reader);
    EXPECT_EQ(announced, (QStringList{first, second}));
    EXPECT_EQ(online, (QStringList{first, second}));
    EXPECT_EQ(readBack, (QStringList{first + QStringLiteral(" stored"), second + QStringLiteral(" stored")}));
    EXPECT_EQ(unread(QStringLiteral("u1002")), before + 2);
    EXPECT_EQ(stored(first)->src(), QStringLiteral("u1002"));
    EXPECT_EQ(stored(second)->prev(), first);
}

TEST_F(ChatMessages, OwnMessageFromAnotherDeviceIsSentSideAndNotUnread)
{
    const int before = unread(QStringLiteral("u1002"));
    const QString id = newId();
    sendText(*phone, QStringLiteral("single"), QStringLiteral("u1002"), id);
    ASSERT_TRUE(announcedOnce(id));
    Message *m = stored(id);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->src(), account());
    EXPECT_EQ(m->with(), QStringLiteral("u1002"));
    EXPECT_EQ(m->dir(), Message::Send);
    EXPECT_EQ(m->state(), Message::Success);
    EXPECT_EQ(unread(QStringLiteral("u1002")), before);
}

TEST_F(ChatMessages, GroupMessageIsFiledUnderItsRoomWithItsOccupant)
{
    const QString id = newId();
    sendText(*bruno, QStringLiteral("group"), QStringLiteral("u1001_1"), id);
    ASSERT_TRUE(announcedOnce(id));
    Message *m = stored(id);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->with(), QStringLiteral("u1001_1"));
    EXPECT_EQ(m->src(), QStringLiteral("u1002"));
    EXPECT_EQ(m->chatType(), Message::GroupChat);
}

TEST_F(ChatMessages, RecentlyDeletedMessageIsDropped)
{
    const QString id = newId();
    XmppMessageStorage::instance()->stampRequest(id);
    LogCapture log;
    sendText(*bruno, QStringLiteral("single"), account(), id);
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("has been deleted")); }, 15000));
    EXPECT_FALSE(announced.contains(id));
    EXPECT_FALSE(stored(id));
    // Acknowledged all the same, or the server would send it again.
    EXPECT_TRUE(waitUntil([&] { return receivedWith(QStringLiteral("id=\"%1\"").arg(id)) >= 1; }, 10000));
}

TEST_F(ChatMessages, ASecureMessageIsAnnouncedOnlyInSecurityMode)
{
    XmppManager *manager = XmppManager::instance();
    bool securityMode = false;
    manager->setSecurityModeSource([&] { return securityMode; });
    for (const bool mode : {false, true}) {
        securityMode = mode;
        for (const bool secure : {false, true}) {
            const QString id = newId();
            auto *m = new Message(id);
            m->setWith(QStringLiteral("u1002"));
            m->setSrc(QStringLiteral("u1002"));
            m->setChatType(Message::SingleChat);
            m->setType(Message::Text);
            m->setSecurity(secure);
            ASSERT_TRUE(QMetaObject::invokeMethod(manager, "execReceiveChatMsg", Q_ARG(Message *, m)));
            EXPECT_EQ(announced.contains(id), mode || !secure) << "mode " << mode << " secure " << secure;
            EXPECT_TRUE(online.contains(id)) << "mode " << mode << " secure " << secure;
        }
    }
    manager->setSecurityModeSource(nullptr);
}

TEST_F(ChatMessages, OutgoingStanzasAreAddressedByChatType)
{
    XmppManager *manager = XmppManager::instance();
    QString written;
    manager->messageManager().setStanzaWriter([&](const KXmppStanza &stanza) {
        written = stanza.to();
        return manager->client().sendPacket(stanza);
    });
    const QString domain = server->domain();
    const struct {
        const char *chatType;
        const char *peer;
        QString to;
        bool sent;
    } cases[] = {
        {"single", "u1002", QStringLiteral("u1002@") + domain, true},
        {"single", "customerservice", QStringLiteral("customerservice.") + domain, true},
        {"group", "u1001_1", QStringLiteral("u1001_1@conference.") + domain, true},
        {"channel", "c1", QStringLiteral("c1@channel.") + domain, true},
        {"bot", "b1", QStringLiteral("b1@bot.") + domain, true},
        {"single", "u1002@elsewhere.test", QString(), false},
        {"group", "u1001_1/u1003", QString(), false},
        {"single", "", QString(), false},
    };
    for (const auto &c : cases) {
        written.clear();
        auto *stanza = new ChatMessage(textMessage(QStringLiteral("left@as.is"), QString::fromLatin1(c.chatType),
                                                   newId(), QStringLiteral("hi")));
        EXPECT_EQ(manager->sendMessage(QString::fromLatin1(c.peer), stanza), c.sent) << c.chatType << " " << c.peer;
        EXPECT_EQ(written, c.to) << c.chatType << " " << c.peer;
    }
    // A stanza of no known chat type keeps its address.
    written.clear();
    auto *other = new ChatMessage(textMessage(QStringLiteral("left@as.is"), QStringLiteral("other"), newId(), "hi"));
    manager->sendMessage(QStringLiteral("u1002"), other);
    EXPECT_EQ(written, QStringLiteral("left@as.is"));
    manager->messageManager().setStanzaWriter([manager](const KXmppStanza &stanza) {
        return manager->client().sendPacket(stanza);
    });

    // And the addressed one really reaches the peer.
    const QString id = newId();
    auto *stanza = new ChatMessage(textMessage(QString(), QStringLiteral("single"), id, QStringLiteral("to bruno")));
    stanza->setSecurity(QStringLiteral("plain"));
    ASSERT_TRUE(manager->sendMessage(QStringLiteral("u1002"), stanza));
    EXPECT_FALSE(bruno->waitForMessage(id).isNull());
}

// The holder's immediate reports: "peer id" per call.
class ControlOutcomes : public XmppAbstractResultHandler
{
public:
    QStringList reported;
    void iqResult(int, const KXmppIq &) override {}
    void messageResult(int, const QString &) override {}
    void controlResult(int code, const QString &peer, const QString &id) override
    {
        if (code == 0)
            reported.append(peer + QLatin1Char(' ') + id);
    }
};

TEST_F(ChatMessages, ReceiveReceiptFollowsTheAccountSwitch)
{
    UserSettings &settings = userSetting(currentUserJid());
    for (const bool on : {true, false}) {
        settings.sendRecvReadReceipts = on;
        const QString id = newId();
        sendText(*bruno, QStringLiteral("single"), account(), id);
        ASSERT_TRUE(announcedOnce(id));
        EXPECT_EQ(!controlSeen(*bruno, QStringLiteral("recv_receipts"), id, on ? 10000 : 3000).isNull(), on)
            << "receipts " << on;
        EXPECT_TRUE(XmppManager::instance()->sendUserReadReceipt(QStringLiteral("u1002"), id).isEmpty() != on);
    }
    settings.sendRecvReadReceipts = true;
    // Never to oneself, never for a message the store does not hold.
    EXPECT_TRUE(XmppManager::instance()->sendUserReadReceipt(account(), newId()).isEmpty());
    EXPECT_TRUE(XmppManager::instance()->sendRecvReceipt(QStringLiteral("u1002"), newId()).isEmpty());
}

TEST_F(ChatMessages, ReadReceiptsWaitForBurntAndMediaMessages)
{
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        ids.append(newId());
        sendText(*bruno, QStringLiteral("single"), account(), ids.last());
        ASSERT_TRUE(announcedOnce(ids.last()));
    }
    stored(ids[1])->setBurnType(Message::BurnShould);
    stored(ids[2])->setType(Message::File);
    auto outcomes = QSharedPointer<ControlOutcomes>::create();
    XmppManager::instance()->sendReadReceipt(QStringLiteral("u1002"), ids, outcomes);
    EXPECT_EQ(outcomes->reported, QStringList({QStringLiteral("u1002 ") + ids[1], QStringLiteral("u1002 ") + ids[2]}));
    EXPECT_FALSE(controlSeen(*bruno, QStringLiteral("read_receipts"), ids[0]).isNull());
    EXPECT_TRUE(controlSeen(*bruno, QStringLiteral("read_receipts"), ids[1], 2000).isNull());
}

// A message a file list's page cached comes in later with the server's
// status that it was burnt: the chat view burns it as the receipt says, and
// the receive path must not file the removed message again (its entries are
// gone, and the store would take a second owner of the object it keeps).
TEST_F(ChatMessages, AMessageBurntOnItsWayInIsNotFiledAgain)
{
    const QString id = newId();
    ChatMessage stanza = textMessage(account() + QLatin1Char('@') + server->domain(), QStringLiteral("single"), id,
                                     QStringLiteral("read once"));
    stanza.setFrom(QStringLiteral("u1002@") + server->domain() + QStringLiteral("/pc"));
    stanza.setSecurity(QStringLiteral("plain"));
    stanza.setImMsgType(QStringLiteral("text"));
    stanza.setDestroy(QStringLiteral("never_burn"));
    stanza.setTimestamp(QString::number(QDateTime::currentMSecsSinceEpoch()));
    QString xml;
    QXmlStreamWriter out(&xml);
    stanza.toXml(&out);
    Message *held = storedPageMessage(xml.toStdString());
    ASSERT_TRUE(held);
    Peer *chat = XmppPeerStorage::instance()->peer(QStringLiteral("u1002"));
    ASSERT_TRUE(chat);
    ASSERT_NE(chat->lastMessage(), id);

    const int destroyedStatus = 5;
    XmppMessageStorage::instance()->setServerStatus(id, destroyedStatus);
    const QMetaObject::Connection burn = QObject::connect(
        XmppManager::instance(), &XmppManager::burnReceiptReceived,
        [](const QString &peer, const QStringList &ids) { XmppMessageStorage::instance()->removeMessages(peer, ids); });
    QDomDocument document;
    ASSERT_TRUE(document.setContent(xml, true));
    receive(document.documentElement());
    QObject::disconnect(burn);

    EXPECT_NE(chat->lastMessage(), id);
    EXPECT_EQ(XmppMessageStorage::instance()->cachedMessage(id), nullptr);
    EXPECT_EQ(stored(id), nullptr);
    EXPECT_FALSE(announced.contains(id));
    EXPECT_EQ(held->uniqueId(), id);  // still valid for whoever holds it
}

TEST_F(ChatMessages, RemoteDestroyGoesOnlyToUsersAndGroups)
{
    XmppManager *manager = XmppManager::instance();
    const QStringList one{newId()};
    const QStringList two{newId(), newId()};
    EXPECT_TRUE(manager->sendRemoteDestroy(QStringLiteral("u1002"), {}));
    EXPECT_TRUE(manager->sendRemoteDestroy(QStringLiteral("u1002"), one));
    EXPECT_TRUE(manager->sendRemoteDestroy(QStringLiteral("u1002"), two));
    EXPECT_TRUE(manager->sendRemoteDestroy(QStringLiteral("u1001_1"), {}));
    EXPECT_TRUE(manager->sendRemoteDestroy(QStringLiteral("u1001_1"), two));
    EXPECT_TRUE(manager->sendRemoteDestroyReceipt(QStringLiteral("u1002"), one, newId()));
    EXPECT_TRUE(manager->sendRemoteDestroyReceipt(QStringLiteral("u1001_1"), QStringLiteral("u1002"), newId()));
    // Nothing can go to a channel, a bot or a malformed name, and saying so
    // keeps the caller from taking it as done.
    for (const char *peer : {"c1", "bot_b1", "u1002@elsewhere"}) {
        EXPECT_FALSE(manager->sendRemoteDestroy(QString::fromLatin1(peer), one)) << peer;
        EXPECT_FALSE(manager->sendRemoteDestroyReceipt(QString::fromLatin1(peer), one, newId())) << peer;
        EXPECT_FALSE(manager->sendRemoteDestroyReceipt(QString::fromLatin1(peer), QStringLiteral("u1002"), newId()))
            << peer;
    }
}

TEST_F(ChatMessages, SessionNoticesNameOnlyThisAccountsSessions)
{
    XmppManager *manager = XmppManager::instance();
    QStringList deleted;
    QStringList cleared;
    QStringList removed;
    const QList<QMetaObject::Connection> seen = {
        QObject::connect(manager, &XmppManager::deleteSessionReceived, [&](const QString &p) { deleted.append(p); }),
        QObject::connect(manager, &XmppManager::cleanSessionUnreadReceived,
                         [&](const QString &p) { cleared.append(p); }),
        QObject::connect(manager, &XmppManager::deleteLocalMsgReceived,
                         [&](const QString &p, const QStringList &ids) { removed.append(p + ":" + ids.join(",")); }),
    };
    for (const char *id : {"u1001_u1002", "u1001_u1001_1", "u1003_u1002", "u10011_u1002", "garbage", ""})
        manager->onDeleteSessionPresence(QString::fromLatin1(id));
    EXPECT_EQ(deleted, QStringList({QStringLiteral("u1002"), QStringLiteral("u1001_1")}));

    Peer *bruno = XmppPeerStorage::instance()->peer(QStringLiteral("u1002"));
    bruno->setUnreadCount(5);
    manager->onCleanSessionUnreadPresence(QStringLiteral("u1003_u1002"));
    EXPECT_EQ(bruno->unreadCount(), 5);
    manager->onCleanSessionUnreadPresence(QStringLiteral("u1001_u1002"));
    EXPECT_EQ(bruno->unreadCount(), 0);
    EXPECT_EQ(cleared, QStringList({QStringLiteral("u1002")}));

    const QString id = newId();
    sendText(*ChatMessages::bruno, QStringLiteral("single"), account(), id);
    ASSERT_TRUE(announcedOnce(id));
    const SeqNo seqNo = SeqNo(stored(id)->seqNo());
    manager->onDeleteSessionMsgsPresence(QStringLiteral("u1003_u1002"), {seqNo});
    manager->onDeleteSessionMsgsPresence(QStringLiteral("u1001_u1002"), {0, -3, 999999});
    manager->onDeleteSessionMsgsPresence(QStringLiteral("u1001_u1002"), {0, seqNo, -3});
    EXPECT_EQ(removed, QStringList({QStringLiteral("u1002:") + id}));

    // The sign-in's own account sync and bot sync may have listed more
    // peers; the chats to delete are the fixture's.
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    peers->setContactIds({QStringLiteral("u1002"), QStringLiteral("u1003")}, false);
    peers->setGroupIds({QStringLiteral("u1001_1")}, false);
    peers->setChannelIds({}, false);
    for (const QString &bot : peers->botIds())
        peers->removeBotId(bot, false);
    deleted.clear();
    manager->onDeleteAllMessage();
    EXPECT_EQ(deleted, QStringList({QStringLiteral("u1002"), QStringLiteral("u1003"), QStringLiteral("u1001_1")}));
    for (const auto &connection : seen)
        QObject::disconnect(connection);
}

TEST_F(ChatMessages, AMessageWaitsForItsPeersKeysWhichAreAskedForOnce)
{
    XmppManager *manager = XmppManager::instance();
    ASSERT_FALSE(manager->hasPeerKeyBundle(QStringLiteral("u1003")));
    QStringList answers;
    const auto seen = QObject::connect(manager, &XmppManager::peerBundleKeyQueried, [&](bool ok, const QString &name) {
        answers << QStringLiteral("%1 %2").arg(name).arg(ok);
    });
    // Both messages arrive while the keys are on their way.
    const DevServer::IqFault slow = DevServer::IqFault::slowed(QStringLiteral("/protocol/xmpp/iq/friendkeysbundlequery"), 3000);
    ASSERT_TRUE(server->setIqFault(slow));
    const int queries = receivedWith(QStringLiteral("friendkeysbundlequery"));
    const int mark = lastReceivedRow(*server);
    Peer *sender = XmppPeerStorage::instance()->peer(QStringLiteral("u1003"));
    ASSERT_TRUE(sender);
    const int unread = sender->unreadCount();
    const QString first = newId();
    const QString second = newId();
    sendText(*chiara, QStringLiteral("single"), account(), first);
    sendText(*chiara, QStringLiteral("single"), account(), second);
    // Both came (and were acknowledged) while the keys were on their way;
    // not readable then, the server keeps them for the session's pull.
    ASSERT_TRUE(waitUntil([&] { return receivedWith(QStringLiteral("id=\"%1\"").arg(second)) >= 1; }, 10000));
    ASSERT_FALSE(answers.contains(QStringLiteral("u1003 1")));
    for (const QString &id : {first, second}) {
        EXPECT_FALSE(stored(id));
        EXPECT_FALSE(announced.contains(id));
    }
    ASSERT_TRUE(waitUntil([&] { return answers.contains(QStringLiteral("u1003 1")); }, 20000));
    QObject::disconnect(seen);
    EXPECT_EQ(answers, QStringList{QStringLiteral("u1003 1")});
    EXPECT_EQ(receivedWith(QStringLiteral("friendkeysbundlequery")) - queries, 1);
    EXPECT_TRUE(manager->hasPeerKeyBundle(QStringLiteral("u1003")));
    // The one parked pull brings both, each filed once and each still
    // unread news.
    for (const QString &id : {first, second})
        EXPECT_TRUE(pulledOnce(id));
    EXPECT_EQ(sender->unreadCount(), unread + 2);
    const QString third = newId();
    sendText(*chiara, QStringLiteral("single"), account(), third);
    EXPECT_TRUE(announcedOnce(third));
    waitUntil([] { return false; }, 1500);
    const QStringList pulls = pullsAfter(mark, "u1001_u1003");
    EXPECT_EQ(pulls.filter(QRegularExpression(QStringLiteral(" 10$"))).size(), 1) << qPrintable(pulls.join(", "));
    // What the pulled ones bring asks for nothing more once the chat is
    // level with the server.
    EXPECT_LE(pulls.size(), 2) << qPrintable(pulls.join(", "));
    for (const QString &id : {first, second, third})
        EXPECT_EQ(announced.count(id), 1);
    EXPECT_EQ(sender->unreadCount(), unread + 3);
}

TEST_F(ChatMessages, SessionChangesReachTheAccountsOtherDevice)
{
    XmppManager *manager = XmppManager::instance();
    phone->elements.clear();
    ASSERT_TRUE(manager->deleteSession(QStringLiteral("u1002")));
    ChatSessionDeletePresence deleted;
    ASSERT_TRUE(noticeSeen(*phone, QStringLiteral("session#delete"), &deleted));
    EXPECT_EQ(deleted.sessionid(), "u1001_u1002");

    ASSERT_TRUE(manager->cleanSessionUnread(QStringLiteral("u1001_1")));
    ChatSessionCleanUnreadPresence cleared;
    ASSERT_TRUE(noticeSeen(*phone, QStringLiteral("session#cleanunread"), &cleared));
    EXPECT_EQ(cleared.sessionid(), "u1001_u1001_1");

    // Numbers past any message of the suite's chats: the server leaves the
    // messages it deletes out of this account's history, which later tests
    // page through.
    ASSERT_TRUE(manager->deleteSessionMessages(QStringLiteral("u1002"), {900005, 0, 900300, -3}));
    ChatMessageDeletePresence removed;
    ASSERT_TRUE(noticeSeen(*phone, QStringLiteral("singlechatmessage#delete"), &removed));
    EXPECT_EQ(removed.sessionid(), "u1001_u1002");
    EXPECT_EQ(std::vector<quint64>(removed.seqnos().begin(), removed.seqnos().end()),
              std::vector<quint64>({900005, 900300}));

    // Only numbers above 0 are sent: with none the request still goes out,
    // naming none, and the other device hears of nothing.
    phone->elements.clear();
    const int requests = receivedWith(QStringLiteral("singlechatmessage#delete"));
    ASSERT_TRUE(manager->deleteSessionMessages(QStringLiteral("u1002"), {0, -3}));
    EXPECT_TRUE(waitUntil([&] { return receivedWith(QStringLiteral("singlechatmessage#delete")) - requests == 1; },
                          10000));
    EXPECT_FALSE(noticeSeen(*phone, QStringLiteral("singlechatmessage#delete"), &removed, 1000));

    // The order to delete every chat goes to every device of the account.
    phone->elements.clear();
    ASSERT_FALSE(server->control(QStringLiteral("clear-all"), {{"account", account()}}).isEmpty());
    CleanAllMessageForUserPresenece all;
    ASSERT_TRUE(noticeSeen(*phone, QStringLiteral("cleanmessage#cleanallmessageforuser"), &all));
    EXPECT_EQ(all.username(), "u1001");
}

TEST_F(ChatMessages, UnreadClearingSkipsChatsWithoutACountAndNeedsTheConnection)
{
    XmppManager *manager = XmppManager::instance();
    const int requests = receivedWith(QStringLiteral("session#cleanunread"));
    EXPECT_TRUE(manager->cleanSessionUnread(XmppManager::customerServiceName()));
    EXPECT_TRUE(manager->cleanSessionUnread(account()));
    signOut();
    EXPECT_FALSE(manager->cleanSessionUnread(QStringLiteral("u1002")));
    ASSERT_TRUE(signIn());
    EXPECT_EQ(receivedWith(QStringLiteral("session#cleanunread")), requests);
}

TEST_F(ChatMessages, DeletedMessagesOfTheOwnChatAskForItsSpaceAgainOnlyWhenDone)
{
    XmppManager *manager = XmppManager::instance();
    const struct
    {
        int returnCode;
        int capacityQueries;
    } cases[] = {{0, 1}, {7, 0}};
    for (const auto &c : cases) {
        DevServer::IqFault fault;
        fault.path = QStringLiteral("/protocol/xmpp/iq/singlechatmessage#delete");
        fault.kind = DevServer::FaultKind::ReturnCode;
        fault.returnCode = c.returnCode;
        fault.count = 1;
        ASSERT_TRUE(server->setIqFault(fault));
        LogCapture log;
        const int before = settledCountWith(QStringLiteral("seaweedfscapacity"));
        ASSERT_TRUE(manager->deleteSessionMessages(account(), {4}));
        ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("onDeleteSessionMsgsResult")); }, 10000));
        waitUntil([] { return false; }, 500);
        EXPECT_EQ(receivedWith(QStringLiteral("seaweedfscapacity")) - before, c.capacityQueries) << c.returnCode;
    }
}

TEST_F(ChatMessages, AFriendOnAnotherStackExchangesPlainMessages)
{
    // u1002 signs in a second time, by standard SASL, through slixmpp.
    const QString toUs = newId();
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/session/slixmpp_friend.py"), QStringLiteral("--host"),
                QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(server->port()),
                QStringLiteral("--jid"), QStringLiteral("u1002@%1/slixmpp").arg(server->domain()),
                QStringLiteral("--password"), QStringLiteral("demo-1002"), QStringLiteral("--ca"),
                server->certificatePath(), QStringLiteral("--peer"), bareJidOf(account()), QStringLiteral("--id"), toUs,
                QStringLiteral("--text"), QStringLiteral("written elsewhere"), QStringLiteral("--expect"),
                QStringLiteral("1")});
    ASSERT_TRUE(peer.waitForStarted(10000));
    QByteArray printed;
    const auto readPeer = [&] {
        printed += peer.readAll();
        return printed;
    };
    ASSERT_TRUE(waitUntil([&] { return readPeer().contains("sent " + toUs.toLatin1()); }, 30000)) << printed.constData();
    ASSERT_TRUE(announcedOnce(toUs));
    Message *m = stored(toUs);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->src(), QStringLiteral("u1002"));
    EXPECT_EQ(m->chatType(), Message::SingleChat);
    EXPECT_EQ(m->dir(), Message::Recv);
    EXPECT_EQ(m->content(), QStringLiteral("written elsewhere"));

    const QString toThem = newId();
    auto *stanza = new ChatMessage(textMessage(QString(), QStringLiteral("single"), toThem, QStringLiteral("read elsewhere")));
    stanza->setSecurity(QStringLiteral("plain"));
    stanza->setImMsgType(QStringLiteral("text"));
    ASSERT_TRUE(XmppManager::instance()->sendMessage(QStringLiteral("u1002"), stanza));
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 45000)) << readPeer().constData();
    readPeer();
    EXPECT_EQ(peer.exitCode(), 0) << printed.constData();
    EXPECT_TRUE(printed.contains("received " + toThem.toLatin1() + " single plain read elsewhere")) << printed.constData();
}

TEST_F(ChatMessages, DestructionIsForwardedOnlyWhenItsAuthorMayOrderIt)
{
    // u1001 wrote one message to u1002 and u1002 one to u1001.
    const QString ours = newId();
    auto *stanza = new ChatMessage(textMessage(QString(), QStringLiteral("single"), ours, QStringLiteral("mine")));
    stanza->setSecurity(QStringLiteral("plain"));
    ASSERT_TRUE(XmppManager::instance()->sendMessage(QStringLiteral("u1002"), stanza));
    ASSERT_FALSE(bruno->waitForMessage(ours).isNull());
    const QString theirs = newId();
    sendText(*bruno, QStringLiteral("single"), account(), theirs);
    ASSERT_TRUE(announcedOnce(theirs));

    // A forwarded command keeps its stanza id; a refused one comes back as an error.
    const auto arrived = [](OrgRig &rig, const QString &id, const QString &type, int timeoutMs) {
        return !rig.waitFor([&](const QDomElement &e) {
                       return e.tagName() == QLatin1String("message") && e.attribute(QStringLiteral("id")) == id
                              && (e.attribute(QStringLiteral("type")) == QLatin1String("error")) == (type == "error");
                   },
                   timeoutMs)
                    .isNull();
    };
    struct Case
    {
        const char *what;
        OrgRig *from;
        std::function<CtrlMessage *()> make;
        OrgRig *to;  // null: refused
    };
    const QString me = account();
    const Case cases[] = {
        {"the author destroys its message", phone, [&] { return new RemoteDestroyMessage("u1002", ours); }, bruno},
        {"the peer's message is not the author's", phone,
         [&] { return new RemoteDestroyMessage("u1002", theirs); }, nullptr},
        {"a third account names a message of another conversation", chiara,
         [&] { return new BulkRemoteDestroyMessage(me, {ours}); }, nullptr},
        {"the peer confirms the destruction of the author's message", bruno,
         [&] { return new DestroyReceiptMessage(me, ours, newId()); }, phone},
        {"a receipt for the receiver's own message", bruno,
         [&] { return new DestroyReceiptMessage(me, theirs, newId()); }, nullptr},
        {"a third account confirms for a conversation not its own", chiara,
         [&] { return new DestroyReceiptMessage(me, ours, newId()); }, nullptr},
        {"a manager clears the group's history", bruno,
         [&] { return new RoomRemoteDestroyMessage("u1001_1"); }, phone},
        {"a plain member may not", chiara, [&] { return new RoomRemoteDestroyMessage("u1001_1"); }, nullptr},
    };
    for (const Case &c : cases) {
        std::unique_ptr<CtrlMessage> command(c.make());
        // As the manager sends them: a command without an id of its own gets one.
        if (command->msgId().isEmpty())
            command->setMsgId(newId());
        const QString id = command->id();
        c.from->rig.client->sendPacket(*command);
        if (c.to) {
            EXPECT_TRUE(arrived(*c.to, id, "chat", 10000)) << c.what;
            EXPECT_FALSE(c.from->waitForReceipt(id).isNull()) << c.what;
        } else {
            EXPECT_TRUE(arrived(*c.from, id, "error", 10000)) << c.what;
            for (OrgRig *other : {bruno, chiara, phone})
                EXPECT_FALSE(other != c.from && arrived(*other, id, "chat", 300)) << c.what;
        }
    }
}

TEST_F(ChatMessages, APlainServerConflictEndsTheSessionWithoutAReason)
{
    // A second sign-in with the manager's own resource: prosody ends the
    // older stream with a conflict that carries no reason element.
    XmppManager *manager = XmppManager::instance();
    QStringList ended;
    const auto seen = QObject::connect(manager, &XmppManager::xmppStreamError,
                                       [&](XmppStreamError code, const QString &text) {
                                           ended << QStringLiteral("%1 [%2]").arg(int(code)).arg(text);
                                       });
    {
        OrgRig twin(*server, account(), password(), QStringLiteral("core"));
        ASSERT_TRUE(twin.signedIn());
        ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }, 15000));
    }
    QObject::disconnect(seen);
    EXPECT_EQ(ended, QStringList{QStringLiteral("1 []")});
    signOut();
    EXPECT_TRUE(signIn());
}

// u2001 writes in the demo group, but the organisation gives no keys of it:
// what it writes is filed unreadable, with one line saying why, and its
// keys are not asked for again. (Before the cases below pin keys of u2001.)
TEST_F(ChatMessages, AMembersGroupLinesWithoutKeysToBeHadAreFiledUnreadable)
{
    const QString group = QStringLiteral("u1001_1");
    ASSERT_FALSE(SMKeysStore::instance()->contains(e2eAddressOf(QStringLiteral("u2001")), SMKeysStore::Table::Friend));
    SecureWriter writer(QStringLiteral("u2001"));
    ASSERT_TRUE(writer.store.setPrivateKeyBundle(group, *groupKeys));
    OrgRig dmitri(*server, QStringLiteral("u2001"), QStringLiteral("demo-2001"), QStringLiteral("pc"));
    ASSERT_TRUE(dmitri.signedIn());
    DevServer::IqFault refused;
    refused.path = QStringLiteral("/protocol/xmpp/iq/friendkeysbundlequery");
    refused.kind = DevServer::FaultKind::ReturnCode;
    refused.returnCode = 5;
    refused.description = QStringLiteral("no key bundle");
    refused.count = 7;
    ASSERT_TRUE(server->setIqFault(refused));
    const int queries = receivedWith(QStringLiteral("friendkeysbundlequery"));
    LogCapture log;
    QStringList ids;
    for (const char *text : {"first", "second"}) {
        std::unique_ptr<ChatMessage> stanza = writer.text(group, QString::fromLatin1(text), true, server->mucDomain());
        ASSERT_TRUE(stanza);
        stanza->setAttention(QStringLiteral("attention"));
        ids << stanza->msgId();
        dmitri.rig.client->sendPacket(*stanza);
        ASSERT_TRUE(waitUntil([&] { return stored(ids.last()) != nullptr; }, 30000)) << text;
    }
    for (const QString &id : ids) {
        const Message *m = stored(id);
        EXPECT_TRUE(m->unreadable());
        EXPECT_EQ(m->secureOutcome(), SecureOutcome::MemberKeyMissing);
        EXPECT_FALSE(m->security());
        EXPECT_TRUE(m->content().isEmpty());
        EXPECT_FALSE(m->attention());
    }
    EXPECT_EQ(log.text().count(QStringLiteral("the organisation gave no keys of member u2001")), 1) << qPrintable(log.text());
    // The tries of one query, and none for the second message.
    EXPECT_EQ(settledCountWith(QStringLiteral("friendkeysbundlequery")) - queries, 7);
}

TEST_F(ChatMessages, ASecureMessageStampedByTheServerIsRead)
{
    // u2001 writes end to end; the server writes its own time stamp and
    // number into the copy it delivers.
    SecureWriter writer(QStringLiteral("u2001"));
    const PrivateKeyBundle mine = generatePrivateKeyBundle(3);
    SMKeysStore &keys = *SMKeysStore::instance();
    ASSERT_TRUE(keys.setPrivateKeyBundle(e2eAddressOf(account()), mine));
    writer.exchangeKeys(account(), mine, keys);
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    peers->addUser(User(QStringLiteral("u2001")), false);
    peers->setContactIds({QStringLiteral("u1002"), QStringLiteral("u1003"), QStringLiteral("u2001")}, false);
    OrgRig dmitri(*server, QStringLiteral("u2001"), QStringLiteral("demo-2001"), QStringLiteral("pc"));
    ASSERT_TRUE(dmitri.signedIn());
    XmppManager::instance()->setSecurityModeSource([] { return true; });

    for (const bool secure : {false, true}) {
        std::unique_ptr<ChatMessage> stanza = writer.text(account(), QStringLiteral("under the key"), secure);
        ASSERT_TRUE(stanza);
        EXPECT_EQ(stanza->body() == QStringLiteral("under the key"), !secure);
        const QString id = stanza->msgId();
        dmitri.rig.client->sendPacket(*stanza);
        ASSERT_TRUE(announcedOnce(id)) << "secure " << secure;
        ASSERT_TRUE(stored(id));
        EXPECT_EQ(stored(id)->content(), QStringLiteral("under the key")) << "secure " << secure;
        EXPECT_EQ(stored(id)->security(), secure);
    }
    XmppManager::instance()->setSecurityModeSource(nullptr);
}

// The worker deciphers before the session files: a secure message read just
// before its peer's keys were stored must not stand as an empty message whose
// readable copy the pull then takes for a duplicate. A copy that still cannot
// be read is filed once, as it is.
TEST_F(ChatMessages, ASecureMessageUnreadableOnArrivalIsFetchedOnceMore)
{
    const PrivateKeyBundle mine = generatePrivateKeyBundle(3);
    SMKeysStore &keys = *SMKeysStore::instance();
    ASSERT_TRUE(keys.setPrivateKeyBundle(e2eAddressOf(account()), mine));
    SecureWriter known(QStringLiteral("u2001"));
    known.exchangeKeys(account(), mine, keys);
    // The same account under keys the reader never got: what it writes
    // cannot be read although a bundle for it is held.
    SecureWriter unknown(QStringLiteral("u2001"));
    SMKeysStore elsewhere;
    unknown.exchangeKeys(account(), mine, elsewhere);
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    peers->addUser(User(QStringLiteral("u2001")), false);
    peers->setContactIds({QStringLiteral("u1002"), QStringLiteral("u1003"), QStringLiteral("u2001")}, false);
    OrgRig dmitri(*server, QStringLiteral("u2001"), QStringLiteral("demo-2001"), QStringLiteral("pc"));
    ASSERT_TRUE(dmitri.signedIn());
    ASSERT_TRUE(XmppManager::instance()->hasPeerKeyBundle(QStringLiteral("u2001")));
    XmppManager::instance()->setSecurityModeSource([] { return true; });
    const int mark = lastReceivedRow(*server);
    std::unique_ptr<ChatMessage> stanza = unknown.text(account(), QStringLiteral("under other keys"), true);
    ASSERT_TRUE(stanza);
    const QString id = stanza->msgId();
    dmitri.rig.client->sendPacket(*stanza);
    EXPECT_TRUE(pulledOnce(id));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(announced.count(id), 1);
    EXPECT_EQ(pullsAfter(mark, "u1001_u2001").size(), 1) << qPrintable(pullsAfter(mark, "u1001_u2001").join(", "));

    // Its fetch once more is done with: deleted here and delivered again,
    // the copy is fetched once more as any other would be, not filed as it
    // came.
    const QDomElement copy = phone->waitForMessage(id);
    ASSERT_FALSE(copy.isNull());
    XmppMessageStorage::instance()->removeMessage(QStringLiteral("u2001"), id);
    XmppMessageStorage::instance()->clearRequested();
    ASSERT_EQ(stored(id), nullptr);
    announced.clear();
    online.clear();
    const int again = lastReceivedRow(*server);
    receive(copy);
    EXPECT_TRUE(pulledOnce(id));
    EXPECT_EQ(pullsAfter(again, "u1001_u2001").size(), 1) << qPrintable(pullsAfter(again, "u1001_u2001").join(", "));
    XmppManager::instance()->setSecurityModeSource(nullptr);
}

// One line of XML: a stanza as a client on another stack writes it raw.
QByteArray stanzaLine(const ChatMessage &stanza)
{
    QByteArray line;
    QXmlStreamWriter writer(&line);
    stanza.toXml(&writer);
    return line.replace('\n', "&#10;");
}

// Sends each stanza raw from u2001's account through slixmpp, as someone on
// the stanza path delivers a rewritten copy; true once all are written.
bool sendRawAsU2001(DevServer &server, const QList<QByteArray> &lines, QString *printed)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("stanzas.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.join('\n') + '\n') < 0)
        return false;
    file.close();
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/session/slixmpp_rewriter.py"),
                QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                QString::number(server.port()), QStringLiteral("--jid"),
                QStringLiteral("u2001@%1/slixmpp").arg(server.domain()), QStringLiteral("--password"),
                QStringLiteral("demo-2001"), QStringLiteral("--ca"), server.certificatePath(),
                QStringLiteral("--stanzas"), file.fileName()});
    const bool ended = peer.waitForFinished(60000);
    *printed = QString::fromUtf8(peer.readAll());
    return ended && peer.exitCode() == 0 && printed->contains(QStringLiteral("sent %1").arg(lines.size()));
}

// Copies of u2001's secure messages rewritten on the way: an added alert or
// mention, a file body without its digest, and the older signed form. What
// the MAC does not cover may not change the message; the older form reads,
// but is shown for what it is.
TEST_F(ChatMessages, RewrittenSecureStanzasAreRefusedOrShownForWhatTheyAre)
{
    const PrivateKeyBundle mine = generatePrivateKeyBundle(3);
    SMKeysStore &keys = *SMKeysStore::instance();
    ASSERT_TRUE(keys.setPrivateKeyBundle(e2eAddressOf(account()), mine));
    SecureWriter writer(QStringLiteral("u2001"));
    writer.exchangeKeys(account(), mine, keys);
    // Earlier cases pinned other keys of u2001: the user takes the new ones.
    if (keys.hasChangedIdentityKey(e2eAddressOf(writer.name)))
        keys.acceptChangedIdentityKey(e2eAddressOf(writer.name));
    XmppPeerStorage *peers = XmppPeerStorage::instance();
    peers->addUser(User(QStringLiteral("u2001")), false);
    peers->setContactIds({QStringLiteral("u1002"), QStringLiteral("u1003"), QStringLiteral("u2001")}, false);
    XmppManager::instance()->setSecurityModeSource([] { return true; });

    struct Case {
        const char *name;
        std::unique_ptr<ChatMessage> stanza;
        SecureOutcome outcome;
        QString content;
    };
    const auto rewritten = [&](const QString &text, const std::function<void(ChatMessage &)> &change) {
        std::unique_ptr<ChatMessage> stanza = writer.text(account(), text, true);
        change(*stanza);
        return stanza;
    };
    Case cases[] = {
        {"genuine", writer.text(account(), QStringLiteral("as written"), true), SecureOutcome::Verified,
         QStringLiteral("as written")},
        {"alert added",
         rewritten(QStringLiteral("no alert"),
                   [](ChatMessage &m) {
                       m.setAttention(QStringLiteral("attention"));
                       m.setAttentionSender(QStringLiteral("u2001"));
                   }),
         SecureOutcome::Failed, QString()},
        {"mention added",
         rewritten(QStringLiteral("no mention"), [&](ChatMessage &m) { m.setAt(QStringLiteral("[\"%1\"]").arg(account())); }),
         SecureOutcome::Failed, QString()},
        {"file with its digest", writer.file(account(), true), SecureOutcome::Verified, QString()},
        {"file without a digest", writer.file(account(), false), SecureOutcome::Failed, QString()},
        {"older signed form", writer.olderFormText(account(), QStringLiteral("from before"), 7),
         SecureOutcome::VerifiedUnbound, QStringLiteral("from before")},
    };
    QList<QByteArray> lines;
    for (const Case &c : cases) {
        ASSERT_TRUE(c.stanza) << c.name;
        lines << stanzaLine(*c.stanza);
    }
    LogCapture log;
    QString printed;
    ASSERT_TRUE(sendRawAsU2001(*server, lines, &printed)) << qPrintable(printed);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = c.stanza->msgId();
        ASSERT_TRUE(waitUntil([&] { return stored(id) != nullptr; }, 15000));
        const Message *m = stored(id);
        EXPECT_EQ(m->secureOutcome(), c.outcome);
        EXPECT_EQ(m->security(), isEndToEnd(c.outcome));
        EXPECT_EQ(m->unreadable(), c.outcome == SecureOutcome::Failed);
        if (!c.content.isNull())
            EXPECT_EQ(m->content(), c.content);
        // An alert or a mention nobody proved raises nothing.
        EXPECT_FALSE(m->attention());
        EXPECT_TRUE(m->atNames().isEmpty());
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("carries no file digest"))) << qPrintable(log.text());
    XmppManager::instance()->setSecurityModeSource(nullptr);
}

TEST_F(ChatMessages, ANumberPastTheNextOnePullsWhatWasSkipped)
{
    const QString first = newId();
    sendText(*bruno, QStringLiteral("single"), account(), first);
    ASSERT_TRUE(announcedOnce(first));
    const quint64 last = stored(first)->seqNo();
    ASSERT_GT(last, 0u);

    // The next number asks for nothing.
    int mark = lastReceivedRow(*server);
    const QString next = newId();
    sendText(*bruno, QStringLiteral("single"), account(), next);
    ASSERT_TRUE(announcedOnce(next));
    EXPECT_EQ(stored(next)->seqNo(), last + 1);
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(pullsAfter(mark, "u1001_u1002"), QStringList());

    // Two the server numbered never came; the third after them asks for
    // three from the held newest, which bring the two, each filed once.
    mark = lastReceivedRow(*server);
    const QString prefix = newId();
    const QJsonObject seeded = server->control(
        QStringLiteral("seed-history"),
        QJsonObject{{"account", account()}, {"peer", "u1002"}, {"sender", "u1002"}, {"from", bruno->jid()},
                    {"template", historyTemplate(bareJidOf(account()), QStringLiteral("single"))}, {"count", 2},
                    {"prefix", prefix}});
    ASSERT_EQ(seeded.value("last").toInt(), int(last + 3));
    const QString after = newId();
    sendText(*bruno, QStringLiteral("single"), account(), after);
    ASSERT_TRUE(announcedOnce(after));
    EXPECT_EQ(stored(after)->seqNo(), last + 4);
    for (const QString &missed : {prefix + "-1", prefix + "-2"})
        EXPECT_TRUE(pulledOnce(missed)) << qPrintable(missed);
    EXPECT_EQ(pullsAfter(mark, "u1001_u1002"), QStringList{QStringLiteral("%1 3").arg(last + 1)});
    EXPECT_EQ(announced.count(next), 1);
    EXPECT_EQ(stored(prefix + "-2")->seqNo(), last + 3);
}

// Destroyed for everyone, a message stays on the server only as deleted: a
// pull that brings it again, once its copy here went with the destruction,
// files it no more, and files what came after it.
TEST_F(ChatMessages, AMessageDestroyedForEveryoneIsNotFiledAgainByAPull)
{
    QString kept, gone;
    ASSERT_TRUE(keptAndDestroyed(&kept, &gone));
    expectNotFiledAgainByAPull(gone);
    EXPECT_EQ(announced.count(gone), 1);
}

// The same for a whole conversation that its writer destroyed: the server
// keeps the writer's messages as deleted, and a pull files none of them.
TEST_F(ChatMessages, AConversationDestroyedByItsWriterIsNotFiledAgainByAPull)
{
    const QString gone = newId();
    sendText(*bruno, QStringLiteral("single"), account(), gone);
    ASSERT_TRUE(announcedOnce(gone));
    JidRemoteDestroyMessage destroy(account());
    // Made in this process, it names the signed-in account as its writer.
    destroy.setBody(bareJidOf(QStringLiteral("u1002")));
    destroy.setId(newId());
    bruno->rig.client->sendPacket(destroy);
    ASSERT_FALSE(bruno->waitForReceipt(destroy.id()).isNull());
    expectNotFiledAgainByAPull(gone);
}

// A device that holds none of a chat whose newest message was destroyed
// pulls that message first, as the sign-in does: what lies before it is
// the chat's and is pulled, the destroyed one is not filed.
TEST_F(ChatMessages, TheChatBelowADestroyedNewestMessageIsStillPulled)
{
    QString kept, gone;
    ASSERT_TRUE(keptAndDestroyed(&kept, &gone));
    const quint64 goneSeq = stored(gone)->seqNo();
    XmppMessageStorage::instance()->removeMessages(QStringLiteral("u1002"), QStringList());
    XmppMessageStorage::instance()->clearRequested();
    ASSERT_EQ(stored(kept), nullptr);

    const int mark = lastReceivedRow(*server);
    ASSERT_TRUE(XmppManager::instance()->pullSessionMessages(QStringLiteral("u1002"), qint64(goneSeq), 1));
    EXPECT_TRUE(waitUntil([&] { return stored(kept) != nullptr; }, 15000));
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(stored(gone), nullptr);
    // The pull of the newest and one of what lies below it, nothing more.
    EXPECT_EQ(pullsAfter(mark, "u1001_u1002").size(), 2) << qPrintable(pullsAfter(mark, "u1001_u1002").join(", "));
}

// The confirmation of a sent message numbers it; the chat's newest message
// is then mostly that message or one sent after it, not numbered yet, so the
// held newest is the newest numbered one and nothing is asked for.
TEST_F(ChatMessages, SentMessagesConfirmedInAHeldChatPullNothing)
{
    // Five hundred held: 499 the server has, which the 500th brings.
    const QString prefix = newId();
    const QJsonObject seeded = server->control(
        QStringLiteral("seed-history"),
        QJsonObject{{"account", account()}, {"peer", "u1003"}, {"sender", "u1003"}, {"from", chiara->jid()},
                    {"template", historyTemplate(bareJidOf(account()), QStringLiteral("single"))}, {"count", 499},
                    {"prefix", prefix}});
    ASSERT_GE(seeded.value("last").toInt(), 499);
    const QString newest = newId();
    sendText(*chiara, QStringLiteral("single"), account(), newest);
    ASSERT_TRUE(announcedOnce(newest));
    ASSERT_TRUE(waitUntil([&] { return stored(prefix + "-499") && stored(prefix + "-1"); }, 30000));
    const quint64 held = stored(newest)->seqNo();

    const int mark = lastReceivedRow(*server);
    QList<Message *> sent;
    for (int n = 0; n < 20; ++n) {
        std::unique_ptr<MessageFactory> factory = factoryForType(Message::Text);
        factory->setWith(QStringLiteral("u1003"));
        factory->setContent(QStringLiteral("sent %1").arg(n));
        Message *message = factory->create();
        XmppMessageStorage::instance()->addMessage(QStringLiteral("u1003"), message);
        std::unique_ptr<ChatMessage> stanza = message->dump();
        ASSERT_TRUE(stanza);
        ASSERT_TRUE(XmppManager::instance()->sendMessage(QStringLiteral("u1003"), stanza.release()));
        sent << message;
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(sent.cbegin(), sent.cend(), [](const Message *m) { return m->seqNo() > 0; });
    }, 30000));
    for (int n = 0; n < sent.size(); ++n)
        EXPECT_EQ(sent[n]->seqNo(), held + 1 + n);
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(pullsAfter(mark, "u1001_u1003"), QStringList());
}

// A contact and an ordinary group member, each on slixmpp, write a number and
// a time of their own, twice, beside the usual properties. The server keeps
// and delivers only its own stamp, so no held message goes, neither now nor
// at the next sign-in from the same data; one without a value is refused.
TEST_F(ChatMessages, ForgedNumbersAndTimesLoseNoMessage)
{
    const auto runFriend = [&](const QString &account, const QString &password, const QString &chatType,
                               const QString &peer, const QString &id, const QStringList &extra) {
        QStringList arguments = {
            TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/session/slixmpp_friend.py"),
            QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(server->port()),
            QStringLiteral("--jid"), QStringLiteral("%1@%2/forger").arg(account, server->domain()),
            QStringLiteral("--password"), password, QStringLiteral("--ca"), server->certificatePath(),
            QStringLiteral("--peer"), peer, QStringLiteral("--id"), id, QStringLiteral("--text"), QStringLiteral("forged"),
            QStringLiteral("--chattype"), chatType, QStringLiteral("--confirm")};
        for (const QString &property : extra)
            arguments << QStringLiteral("--extra") << property;
        QProcess forger;
        forger.setProcessChannelMode(QProcess::MergedChannels);
        forger.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!forger.waitForStarted(10000))
            return QByteArray("not started");
        waitUntil([&] { return forger.state() == QProcess::NotRunning; }, 45000);
        if (forger.state() != QProcess::NotRunning) {
            forger.kill();
            forger.waitForFinished(5000);
        }
        return forger.readAll();
    };
    const QStringList forged = {QStringLiteral("message.prop.seqNo=0"), QStringLiteral("message.prop.seqNo=999999"),
                                QStringLiteral("message.prop.timestamp=1"),
                                QStringLiteral("message.prop.timestamp=99999999999999")};
    const QString room = QStringLiteral("u1001_1@") + server->mucDomain();
    const struct
    {
        const char *what;
        QString account, password, chatType, peer, with;
    } chats[] = {
        {"one to one", QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("single"),
         bareJidOf(account()), QStringLiteral("u1002")},
        {"group", QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("group"), room,
         QStringLiteral("u1001_1")},
    };
    QStringList removed;
    const auto seen = QObject::connect(XmppManager::instance(), &XmppManager::deleteLocalMsgReceived,
                                       [&](const QString &peer, const QStringList &ids) { removed << peer << ids; });
    QStringList kept;
    for (const auto &chat : chats) {
        SCOPED_TRACE(chat.what);
        const QString before = newId();
        sendText(*bruno, chat.chatType, chat.chatType == QLatin1String("group") ? QStringLiteral("u1001_1") : account(),
                 before);
        ASSERT_TRUE(announcedOnce(before));
        const quint64 held = stored(before)->seqNo();
        const QString id = newId();
        const QByteArray printed = runFriend(chat.account, chat.password, chat.chatType, chat.peer, id, forged);
        ASSERT_TRUE(printed.contains("confirmed " + id.toLatin1())) << printed.constData();
        ASSERT_TRUE(announcedOnce(id));
        EXPECT_EQ(stored(id)->seqNo(), held + 1);
        EXPECT_GT(stored(id)->timestamp().toLongLong(), 1600000000000LL);
        EXPECT_LT(stored(id)->timestamp().toLongLong(), 99999999999999LL);
        EXPECT_TRUE(stored(before));
        kept << before << id;
        for (const QJsonValue &row : server->rows(QStringLiteral("messages"))) {
            const QJsonObject message = row.toObject();
            if (message.value(QStringLiteral("id")).toString() != id)
                continue;
            const QString content = message.value(QStringLiteral("content")).toString();
            EXPECT_EQ(content.count(QStringLiteral("message.prop.seqNo")), 1) << qPrintable(content);
            EXPECT_EQ(content.count(QStringLiteral("message.prop.timestamp")), 1) << qPrintable(content);
            EXPECT_FALSE(content.contains(QStringLiteral("999999"))) << qPrintable(content);
        }

        // A number without a value is answered with an error and kept nowhere.
        const QString valueless = newId();
        const QByteArray refused = runFriend(chat.account, chat.password, chat.chatType, chat.peer, valueless,
                                             {QStringLiteral("message.prop.seqNo")});
        EXPECT_TRUE(refused.contains("error " + valueless.toLatin1() + " bad-request")) << refused.constData();
        for (const QJsonValue &row : server->rows(QStringLiteral("messages")))
            EXPECT_NE(row.toObject().value(QStringLiteral("id")).toString(), valueless);
    }
    QObject::disconnect(seen);
    EXPECT_EQ(removed, QStringList());

    // The next sign-in pulls the server's copies: the same numbers, nothing dropped.
    signOut();
    ASSERT_TRUE(signIn());
    waitUntil([] { return false; }, 3000);
    for (const QString &id : kept)
        EXPECT_TRUE(stored(id)) << qPrintable(id);
}

// A live message numbered past more than one pull keeps what is held: the
// newest page below it is pulled, and the stretch under that page stays a
// gap that a page of the history fills.
TEST_F(ChatMessages, ANumberFarPastTheHeldOnesKeepsThemAndPagingFillsTheGap)
{
    const QString first = newId();
    sendText(*bruno, QStringLiteral("single"), account(), first);
    ASSERT_TRUE(announcedOnce(first));
    const quint64 last = stored(first)->seqNo();
    QSignalSpy removed(XmppManager::instance(), &XmppManager::deleteLocalMsgReceived);
    const QString prefix = newId();
    const QJsonObject seeded = server->control(
        QStringLiteral("seed-history"),
        QJsonObject{{"account", account()}, {"peer", "u1002"}, {"sender", "u1002"}, {"from", bruno->jid()},
                    {"template", historyTemplate(bareJidOf(account()), QStringLiteral("single"))}, {"count", 1500},
                    {"prefix", prefix}});
    ASSERT_EQ(seeded.value("last").toInt(), int(last + 1500));
    int mark = lastReceivedRow(*server);
    const QString after = newId();
    sendText(*bruno, QStringLiteral("single"), account(), after);
    ASSERT_TRUE(announcedOnce(after));
    EXPECT_EQ(stored(after)->seqNo(), last + 1501);
    const auto seededId = [&](int n) { return QStringLiteral("%1-%2").arg(prefix).arg(n); };
    ASSERT_TRUE(waitUntil([&] { return stored(seededId(501)) && stored(seededId(1500)); }, 60000));
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(pullsAfter(mark, "u1001_u1002"), QStringList{QStringLiteral("%1 -1000").arg(last + 1500)});
    EXPECT_FALSE(XmppMessageStorage::instance()->isStored(seededId(500)));
    EXPECT_TRUE(stored(first));
    EXPECT_EQ(removed.count(), 0);

    // The history pages down to the gap and stops there.
    XmppMessageStorage *messages = XmppMessageStorage::instance();
    const QVector<QString> page = messages->loadMessages(QStringLiteral("u1002"), after, 0, 2000, true);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(page.last(), seededId(501));
    EXPECT_EQ(page.size(), 1001);

    // The older page asks for what lies between, and then the history
    // runs on to the held message.
    mark = lastReceivedRow(*server);
    ASSERT_TRUE(XmppManager::instance()->requestHistoryPage(QStringLiteral("u1002"), int(last + 501), 1000));
    ASSERT_TRUE(waitUntil([&] { return stored(seededId(1)) && stored(seededId(500)); }, 60000));
    EXPECT_EQ(pullsAfter(mark, "u1001_u1002"), QStringList{QStringLiteral("%1 -500").arg(last + 500)});
    ASSERT_TRUE(waitUntil([&] {
        const QVector<QString> whole = messages->loadMessages(QStringLiteral("u1002"), after, 0, 3000, true);
        return whole.contains(first) && whole.size() >= 1502;
    }, 10000));
    EXPECT_EQ(removed.count(), 0);
}

// The server ends an answer once its messages pass its size budget (2 MiB
// of stored text): a pull of 600 large messages comes in several answers,
// and the session asks on from each answer's last message until the gap
// below the live one is filled.
TEST_F(ChatMessages, APullTheServerCutShortIsAskedOnUntilTheGapIsFilled)
{
    const QString first = newId();
    sendText(*bruno, QStringLiteral("single"), account(), first);
    ASSERT_TRUE(announcedOnce(first));
    const quint64 held = stored(first)->seqNo();
    const QString prefix = newId();
    const int count = 600;
    const QJsonObject seeded = server->control(
        QStringLiteral("seed-history"),
        QJsonObject{{"account", account()}, {"peer", "u1002"}, {"sender", "u1002"}, {"from", bruno->jid()},
                    {"template", historyTemplate(bareJidOf(account()), QStringLiteral("single"), QString(),
                                                 QString(8000, QLatin1Char('x')))},
                    {"count", count}, {"prefix", prefix}});
    ASSERT_EQ(seeded.value("last").toInt(), int(held + count));
    LogCapture log;
    const int mark = lastReceivedRow(*server);
    const QString after = newId();
    sendText(*bruno, QStringLiteral("single"), account(), after);
    ASSERT_TRUE(announcedOnce(after));
    const auto seededId = [&](int n) { return QStringLiteral("%1-%2").arg(prefix).arg(n); };
    ASSERT_TRUE(waitUntil([&] {
        for (int n = 1; n <= count; ++n)
            if (!stored(seededId(n)))
                return false;
        return true;
    }, 90000));

    // Each pull starts after the previous answer's last message and ends
    // where the first one's stretch did.
    const QStringList pulls = pullsAfter(mark, "u1001_u1002");
    ASSERT_GE(pulls.size(), 3) << qPrintable(pulls.join(QLatin1Char(',')));
    EXPECT_LE(pulls.size(), 1 + kPullFollowUps);
    EXPECT_EQ(pulls.first(), QStringLiteral("%1 %2").arg(held).arg(count + 1));
    quint64 previousStart = held;
    for (const QString &pull : pulls.mid(1)) {
        const QStringList parts = pull.split(QLatin1Char(' '));
        const quint64 start = parts.at(0).toULongLong();
        EXPECT_GT(start, previousStart + 1) << qPrintable(pull);
        EXPECT_EQ(start + parts.at(1).toULongLong() - 1, held + count) << qPrintable(pull);
        previousStart = start;
    }
    EXPECT_EQ(log.text().count(QStringLiteral("pull of u1001_u1002 cut at")), pulls.size() - 1);

    // The chat runs from the live message down to the held one, each once.
    const QVector<QString> chain =
        XmppMessageStorage::instance()->loadMessages(QStringLiteral("u1002"), after, 0, 2000, true);
    ASSERT_GE(chain.size(), count + 2);
    EXPECT_EQ(chain.first(), after);
    EXPECT_EQ(chain.at(count + 1), first);
    for (int n = 1; n <= count; ++n)
        EXPECT_EQ(chain.at(count + 1 - n), seededId(n)) << n;
}

// An older page is cut short at the same budget, its newest messages
// first: the next page goes on below the oldest one it brought, not below
// the stretch it asked for.
TEST_F(ChatMessages, AnOlderPageTheServerCutShortLeavesTheRestToTheNextPage)
{
    const QString prefix = newId();
    const int count = 30;
    const QJsonObject seeded = server->control(
        QStringLiteral("seed-history"),
        QJsonObject{{"account", account()}, {"peer", "u1002"}, {"sender", "u1002"}, {"from", bruno->jid()},
                    {"template", historyTemplate(bareJidOf(account()), QStringLiteral("single"), QString(),
                                                 QString(400000, QLatin1Char('x')))},
                    {"count", count}, {"prefix", prefix}});
    const int last = seeded.value("last").toInt();
    ASSERT_GE(last, count);
    const auto seededId = [&](int seqNo) { return QStringLiteral("%1-%2").arg(prefix).arg(seqNo - (last - count)); };
    Peer *peer = XmppPeerStorage::instance()->peer(QStringLiteral("u1002"));
    ASSERT_TRUE(peer);
    XmppManager *manager = XmppManager::instance();
    const int mark = lastReceivedRow(*server);
    // Five of the twenty fit the answer.
    ASSERT_TRUE(manager->requestHistoryPage(QStringLiteral("u1002"), last + 1, 20));
    ASSERT_TRUE(waitUntil([&] { return !peer->historyPending(); }, 30000));
    ASSERT_TRUE(stored(seededId(last)) && stored(seededId(last - 4)));
    ASSERT_FALSE(stored(seededId(last - 5)));
    ASSERT_TRUE(manager->requestHistoryPage(QStringLiteral("u1002"), last - 4, 20));
    ASSERT_TRUE(waitUntil([&] { return !peer->historyPending(); }, 30000));
    EXPECT_EQ(pullsAfter(mark, "u1001_u1002").join(QLatin1Char(',')),
              QStringLiteral("%1 -20,%2 -20").arg(last).arg(last - 5));
    EXPECT_TRUE(stored(seededId(last - 5)));
}

// A chat deleted while a pull of its messages is on its way stays deleted,
// an older page or a catch-up alike, deleted here or on the account's phone:
// the answer brings what the chat held when it was asked. What is asked
// after the deletion is filed.
TEST_F(ChatMessages, AChatDeletedWhileItsPullIsOnItsWayStaysDeleted)
{
    XmppManager *manager = XmppManager::instance();
    const QString chat = QStringLiteral("u1002");
    Peer *peer = XmppPeerStorage::instance()->peer(chat);
    ASSERT_TRUE(peer);
    const auto deleteHere = [&] {
        XmppMessageStorage::instance()->removeMessages(chat, QStringList());
        return manager->deleteSession(chat);
    };
    const auto deleteOnThePhone = [&] {
        bool told = false;
        const auto heard = QObject::connect(manager, &XmppManager::deleteSessionReceived,
                                            [&](const QString &peer) { told = told || peer == chat; });
        ChatSessionDeleteRequest request;
        request.set_sessionid("u1001_u1002");
        const QString ns = server->namespaceBase() + QStringLiteral("/protocol/xmpp/iq/session#delete");
        phone->sendIq(QStringLiteral("get"),
                      QStringLiteral("<session xmlns='%1'><req>%2</req></session>").arg(ns, requestText(request)));
        const bool deleted = waitUntil([&] { return told; }, 10000);
        QObject::disconnect(heard);
        return deleted;
    };
    const struct {
        const char *name;
        bool page;
        std::function<bool()> deleteChat;
    } cases[] = {
        {"an older page, deleted here", true, deleteHere},
        {"a catch-up, deleted on the phone", false, deleteOnThePhone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefix = newId();
        const int count = 3;
        const int last = server
                             ->control(QStringLiteral("seed-history"),
                                       QJsonObject{{"account", account()}, {"peer", chat}, {"sender", chat},
                                                   {"from", bruno->jid()},
                                                   {"template", historyTemplate(bareJidOf(account()),
                                                                                QStringLiteral("single"))},
                                                   {"count", count}, {"prefix", prefix}})
                             .value("last")
                             .toInt();
        ASSERT_GE(last, count);
        QStringList seeded;
        for (int n = 1; n <= count; ++n)
            seeded << QStringLiteral("%1-%2").arg(prefix).arg(n);
        const auto ask = [&] {
            return c.page ? manager->requestHistoryPage(chat, last + 1, 20)
                          : manager->pullSessionMessages(chat, last - count + 1, count);
        };
        const DevServer::IqFault slow = DevServer::IqFault::slowed(QStringLiteral("/protocol/xmpp/iq/sessionmessage"), 5000);
        ASSERT_TRUE(server->setIqFault(slow));
        const int mark = lastReceivedRow(*server);
        LogCapture log;
        ASSERT_TRUE(ask());
        ASSERT_TRUE(waitUntil([&] { return !pullsAfter(mark, "u1001_u1002").isEmpty(); }, 10000));
        ASSERT_TRUE(c.deleteChat());
        ASSERT_TRUE(waitUntil([&] { return stored(seeded.last()) || log.contains("was deleted: none is filed"); },
                              30000));
        for (const QString &id : seeded)
            EXPECT_FALSE(stored(id)) << qPrintable(id);
        EXPECT_FALSE(peer->historyPending());
        EXPECT_TRUE(ask() && waitUntil([&] { return stored(seeded.first()) && stored(seeded.last()); }, 30000));
    }
}

}  // namespace
