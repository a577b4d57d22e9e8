// The account sync against the organisation server: what a sign-in asks
// for, what the one-kind syncs bring, and what a failed sync does.
#include "signin_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "support/log_capture.h"

#include "devserver/org_rig.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/model/user.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/syncversions.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QSignalSpy>
#include <QXmlStreamWriter>

#include <ostream>

using Xmpp::SyncKind;
using Xmpp::XmppManager;

namespace {

// The server's versions of u1001's kinds; the organisation's two kinds are
// kept under "".
const Xmpp::SyncVersions serverVersions = {5, 6, 4, 7, 8, 9, 3};

// The all-sync requests the organisation received after row n, in order.
QList<AllSyncRequest> allSyncRequestsAfter(DevServer &server, int n)
{
    QList<AllSyncRequest> requests;
    for (const QJsonValue &row : server.rows(QStringLiteral("received"))) {
        const QJsonObject fields = row.toObject();
        if (fields.value("n").toInt() <= n)
            continue;
        QDomDocument stanza;
        if (!stanza.setContent(fields.value("stanza").toString(), true))
            continue;
        const QDomElement query = stanza.documentElement().firstChildElement(QStringLiteral("allinfosync"));
        if (query.isNull())
            continue;
        const QByteArray bytes = QByteArray::fromBase64(query.firstChildElement("req").text().toLatin1());
        AllSyncRequest request;
        if (request.ParseFromArray(bytes.constData(), bytes.size()))
            requests << request;
    }
    return requests;
}

int lastReceivedRow(DevServer &server)
{
    int last = 0;
    for (const QJsonValue &row : server.rows(QStringLiteral("received")))
        last = qMax(last, row.toObject().value("n").toInt());
    return last;
}

// The versions a request carries, kind order; -1 for a part left out.
QList<qint64> versionsOf(const AllSyncRequest &request)
{
    const auto part = [](bool present, quint64 version) { return present ? qint64(version) : qint64(-1); };
    return {part(request.has_my_public_sync(), request.my_public_sync().versioncode()),
            part(request.has_my_private_sync(), request.my_private_sync().versioncode()),
            part(request.has_velk_sekro_sync(), request.velk_sekro_sync().versioncode()),
            part(request.has_friends_sync_request(), request.friends_sync_request().versioncode()),
            part(request.has_mucrooms_sync_request(), request.mucrooms_sync_request().versioncode()),
            part(request.has_channels_sync(), request.channels_sync().versioncode()),
            part(request.has_global_params_sync(), request.global_params_sync().versioncode())};
}

}  // namespace

class AccountSyncSuite : public SignInSuite
{
protected:
    static void SetUpTestSuite()
    {
        SignInSuite::SetUpTestSuite();
        // The signals name peers by this alias.
        qRegisterMetaType<QString>("PeerName");
        // The account's local databases, which the program opens at sign-in.
        ASSERT_TRUE(Local::openDb(account() + QLatin1Char('@') + server->domain(), QByteArray(32, '\x5a')));
        QJsonObject own, organisation;
        for (int kind : {0, 1, 3, 4, 5})
            own.insert(QString::number(kind), qint64(serverVersions[size_t(kind)]));
        for (int kind : {2, 6})
            organisation.insert(QString::number(kind), qint64(serverVersions[size_t(kind)]));
        ASSERT_TRUE(server->seed(QJsonObject{
            {"versions", QJsonObject{{"u1001", own}, {"", organisation}}},
            {"channel_subscriptions", QJsonObject{{"u1001", QJsonArray{"c1"}}}},
            {"org_settings",
             QJsonObject{{"customer_service", QJsonObject{{"username", "customerservice"}, {"nickname", "Desk"}}},
                         {"global_params", QJsonObject{{"support_plain_mode", true}}}}}}));
    }

    static void TearDownTestSuite()
    {
        SignInSuite::TearDownTestSuite();
        Local::closeDb();
    }

    void SetUp() override
    {
        SignInSuite::SetUp();
        Xmpp::deploymentSettings().syncRetrySeconds = 1;
    }

    void TearDown() override
    {
        Xmpp::deploymentSettings().syncRetrySeconds = 15;
        SignInSuite::TearDown();
    }

    // Signs in and asks for the data as the dialog list's load task does;
    // true once the full sync's answer has been applied.
    static bool signInAndSync(SignInRecorder &recorder, QSignalSpy &fetched)
    {
        if (!signInFirstTime(recorder))
            return false;
        manager()->fetchAllData();
        return waitUntil([&] { return fetched.count() > 0; }, 20000);
    }

    static bool change(int kind, const QString &item, const QString &op)
    {
        return server->control(QStringLiteral("sync-change"),
                               QJsonObject{{"account", account()}, {"kind", kind}, {"item", item}, {"op", op}})
            .value("ok")
            .toBool();
    }
};

TEST_F(AccountSyncSuite, AFirstSignInAsksForEverythingAndARestartForTheStoredVersions)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    ASSERT_TRUE(signInFirstTime(recorder));
    // Nothing held yet, as on a machine the account never used.
    Xmpp::resetSyncVersions(Xmpp::currentUserJid());
    int mark = lastReceivedRow(*server);
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return fetched.count() > 0; }, 20000)) << qPrintable(recorder.events.join(", "));

    QList<AllSyncRequest> sent = allSyncRequestsAfter(*server, mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(versionsOf(sent.first()), QList<qint64>({0, 0, 0, 0, 0, 0, 0}));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    for (const char *friendId : {"u1002", "u1003", "u2001"})
        EXPECT_TRUE(peers->isContact(QLatin1String(friendId))) << friendId;
    EXPECT_TRUE(peers->group(QStringLiteral("u1001_1")));
    EXPECT_TRUE(peers->channelIds().contains(QStringLiteral("c1")));
    EXPECT_EQ(XmppManager::customerServiceName(), QStringLiteral("customerservice"));
    EXPECT_EQ(Xmpp::heldSyncVersions(Xmpp::currentUserJid()), serverVersions);
    // The chain goes on to the bot sync.
    EXPECT_TRUE(recorder.waitFor(QStringLiteral("fetchAllBotInfoResult 0")));

    // A restart: the stored five come back, the organisation's two are asked
    // for whole again.
    signOut();
    mark = lastReceivedRow(*server);
    fetched.clear();
    ASSERT_TRUE(signInAndSync(recorder, fetched));
    sent = allSyncRequestsAfter(*server, mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(versionsOf(sent.first()), QList<qint64>({5, 6, 0, 7, 8, 9, 0}));
}

TEST_F(AccountSyncSuite, OneKindSyncsAskWithTheHeldVersionAndBringTheChanges)
{
    SignInRecorder recorder(manager());
    QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
    ASSERT_TRUE(signInAndSync(recorder, fetched));
    const QString address = Xmpp::currentUserJid();
    Xmpp::SyncVersions &held = Xmpp::heldSyncVersions(address);
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();

    // A friend's new name and a new group, each announced as a change.
    ASSERT_TRUE(server->seed(QJsonObject{
        {"accounts", QJsonObject{{"u1002", QJsonObject{{"password", "demo-1002"}, {"nickname", "Bruno K."},
                                                      {"department", "d1"}}}}},
        {"groups", QJsonObject{{"u1002_7", QJsonObject{{"name", "Coffee"}, {"owner", "u1002"},
                                                      {"members", QJsonArray{"u1001"}}}}}}}));
    ASSERT_TRUE(change(3, "u1002", "update"));
    ASSERT_TRUE(change(4, "u1002_7", "add"));
    const quint64 friendsBefore = held[size_t(SyncKind::Friends)];
    const quint64 groupsBefore = held[size_t(SyncKind::Groups)];
    int mark = lastReceivedRow(*server);
    QSignalSpy added(manager(), &XmppManager::peersUserAdded);
    ASSERT_TRUE(manager()->syncFriendInfoWithVersion());
    ASSERT_TRUE(manager()->syncGroupInfoWithVersion(QString()));
    ASSERT_TRUE(waitUntil([&] { return held[size_t(SyncKind::Groups)] == groupsBefore + 1; }));
    ASSERT_TRUE(waitUntil([&] { return held[size_t(SyncKind::Friends)] == friendsBefore + 1; }));
    const QList<AllSyncRequest> sent = allSyncRequestsAfter(*server, mark);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(versionsOf(sent[0]), QList<qint64>({-1, -1, -1, qint64(friendsBefore), -1, -1, -1}));
    EXPECT_EQ(versionsOf(sent[1]), QList<qint64>({-1, -1, -1, -1, qint64(groupsBefore), -1, -1}));
    ASSERT_TRUE(peers->user(QStringLiteral("u1002")));
    EXPECT_EQ(peers->user(QStringLiteral("u1002"))->nickname(), QStringLiteral("Bruno K."));
    // An updated friend is no new one.
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(peers->group(QStringLiteral("u1002_7")));
    // Kept versions reach storage; a one-kind answer is no full sync.
    EXPECT_EQ(Xmpp::loadSyncVersions(address)[size_t(SyncKind::Groups)], groupsBefore + 1);
    EXPECT_EQ(fetched.count(), 1);

    // The global parameters: a switch that changes is announced once.
    QSignalSpy autoAdd(manager(), &XmppManager::serverParamAutoAddFriendChange);
    ASSERT_TRUE(server->seed(QJsonObject{
        {"org_settings", QJsonObject{{"global_params", QJsonObject{{"support_plain_mode", true},
                                                                   {"auto_add_friend", true}}}}}}));
    ASSERT_TRUE(change(6, QString(), "update"));
    ASSERT_TRUE(manager()->syncGlobalParamWithVersion());
    ASSERT_TRUE(waitUntil([&] { return autoAdd.count() > 0; }));
    EXPECT_TRUE(autoAdd.first().first().toBool());
    // Asking again with the version now held brings nothing new.
    ASSERT_TRUE(manager()->syncGlobalParamWithVersion());
    settle(1500);
    EXPECT_EQ(autoAdd.count(), 1);
}

TEST_F(AccountSyncSuite, AFailedFullSyncIsAskedAgainAndTheSignInGoesOnAfterTheLastTry)
{
    struct Case {
        const char *name;
        DevServer::IqFault fault;
        bool synced;
    };
    const QString path = QStringLiteral("/protocol/xmpp/iq/allinfosync");
    DevServer::IqFault once;
    once.path = path;
    once.count = 1;
    DevServer::IqFault headless = once;
    headless.kind = DevServer::FaultKind::ClearFields;
    headless.fields = QStringList{"result"};
    DevServer::IqFault always = once;
    always.count = -1;
    const Case cases[] = {{"one error answer", once, true},
                          {"one answer without its head", headless, true},
                          {"every answer an error", always, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signOut();
        SignInRecorder recorder(manager());
        QSignalSpy fetched(manager(), &XmppManager::allSyncFetched);
        ASSERT_TRUE(signInFirstTime(recorder));
        ASSERT_TRUE(server->setIqFault(c.fault));
        const int mark = lastReceivedRow(*server);
        LogCapture log;
        manager()->fetchAllData();
        // Waits of 1, 2 and 4 s before the last try.
        ASSERT_TRUE(recorder.waitFor(QStringLiteral("fetchAllBotInfoResult"), 30000)) << qPrintable(log.text());
        EXPECT_EQ(fetched.count(), c.synced ? 1 : 0);
        EXPECT_EQ(allSyncRequestsAfter(*server, mark).size(), c.synced ? 2 : 4);
        EXPECT_EQ(log.contains("going on with the data held"), !c.synced);
        server->clearFaults();
    }
}

namespace {

// A plain text chat message as a peer's client sends it, the form of the
// server's stored history.
QString historyTemplate(const QString &to, const QString &chatType)
{
    Xmpp::ChatMessage message = textMessage(to, chatType, QStringLiteral("template"), QStringLiteral("hello"));
    message.setSecurity(QStringLiteral("plain"));
    message.setWith(to);
    message.setImMsgType(QStringLiteral("text"));
    message.setTimestamp(QStringLiteral("1"));
    QString xml;
    QXmlStreamWriter writer(&xml);
    message.toXml(&writer);
    return xml;
}

// A message the client holds, numbered as the server numbered it.
Xmpp::Message *holdMessage(const QString &peer, const QString &id, quint64 seqNo)
{
    auto *message = new Xmpp::Message(id);
    const bool group = peer.contains(QLatin1Char('_'));
    message->setWith(peer);
    message->setSrc(group ? QStringLiteral("u1002") : peer);
    message->setChatType(group ? Xmpp::Message::GroupChat : Xmpp::Message::SingleChat);
    message->setDir(Xmpp::Message::Recv);
    message->setType(Xmpp::Message::Text);
    message->setState(Xmpp::Message::Success);
    message->setTimestamp(QString::number(1000 + seqNo));
    message->setSeqNo(seqNo);
    message->setLocalUpdateTime(0);
    Xmpp::XmppMessageStorage::instance()->addMessage(peer, message);
    return message;
}

struct Stretch {
    QString sessionId;
    quint64 seqNo;
    qint64 length;
    QString iqId;
    bool operator==(const Stretch &other) const
    {
        return sessionId == other.sessionId && seqNo == other.seqNo && length == other.length;
    }
};

std::ostream &operator<<(std::ostream &out, const Stretch &s)
{
    return out << qPrintable(s.sessionId) << " " << s.seqNo << " " << s.length;
}

// The requests of one element name (with "req" payloads) received after row n.
template <typename Request>
QList<QPair<QString, Request>> requestsAfter(DevServer &server, int n, const QString &element)
{
    QList<QPair<QString, Request>> found;
    for (const QJsonValue &row : server.rows(QStringLiteral("received"))) {
        const QJsonObject fields = row.toObject();
        if (fields.value("n").toInt() <= n)
            continue;
        QDomDocument stanza;
        if (!stanza.setContent(fields.value("stanza").toString(), true))
            continue;
        const QDomElement query = stanza.documentElement().firstChildElement(element);
        if (query.isNull())
            continue;
        const QByteArray bytes = QByteArray::fromBase64(query.firstChildElement("req").text().toLatin1());
        Request request;
        if (request.ParseFromArray(bytes.constData(), bytes.size()))
            found.append({stanza.documentElement().attribute("id"), request});
    }
    return found;
}

QList<Stretch> pullsAfter(DevServer &server, int n)
{
    QList<Stretch> pulls;
    for (const auto &sent : requestsAfter<ChatSessionMessageGetRequest>(server, n, QStringLiteral("sessionmessage")))
        pulls.append({QString::fromStdString(sent.second.sessionid()), sent.second.messageseqno(), sent.second.len(),
                      sent.first});
    return pulls;
}

// Whether the organisation received a server receipt naming the id.
bool acknowledged(DevServer &server, const QString &id)
{
    for (const QJsonValue &row : server.rows(QStringLiteral("received"))) {
        const QString stanza = row.toObject().value("stanza").toString();
        if (stanza.startsWith(QLatin1String("<message")) && stanza.contains(QStringLiteral("received"))
            && stanza.contains(QStringLiteral("id=\"%1\"").arg(id)))
            return true;
    }
    return false;
}

}  // namespace

TEST_F(AccountSyncSuite, TheChangedSessionsCatchEachChatUpAndTakeTheSignInOnline)
{
    const QString own = QStringLiteral("u1001@") + server->domain();
    const QString room = QStringLiteral("u1001_1@") + server->mucDomain();
    const struct {
        const char *peer;
        const char *sender;
        QString from;
        QString to;
        const char *chatType;
        int count;
    } histories[] = {{"u1002", "u1002", "u1002@" + server->domain() + "/pc", own, "single", 450},
                     {"u1003", "u1003", "u1003@" + server->domain() + "/pc", own, "single", 1400},
                     {"u1001_1", "u1002", room + "/u1002", room, "group", 1401}};
    for (const auto &history : histories) {
        const QJsonObject answer = server->control(
            QStringLiteral("seed-history"),
            QJsonObject{{"account", account()}, {"peer", history.peer}, {"sender", history.sender},
                        {"from", history.from}, {"template", historyTemplate(history.to, history.chatType)},
                        {"count", history.count}, {"prefix", QStringLiteral("s-%1").arg(history.peer)}});
        ASSERT_EQ(answer.value("last").toInt(), history.count) << history.peer;
    }

    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    for (const char *id : {"u1002", "u1003"}) {
        peers->addUser(Xmpp::User(QLatin1String(id)), false);
        peers->addContactId(QLatin1String(id), false);
    }
    Xmpp::Group team(QStringLiteral("u1001_1"));
    team.setOwner(account());
    team.setMembers({account(), QStringLiteral("u1002")});
    peers->addGroup(team, false);
    // Each chat is held up to 400; the group's last three held messages
    // are linked newest to oldest.
    holdMessage(QStringLiteral("u1002"), QStringLiteral("held-u1002"), 400);
    holdMessage(QStringLiteral("u1003"), QStringLiteral("held-u1003"), 400);
    for (int seq : {398, 399, 400})
        holdMessage(QStringLiteral("u1001_1"), QStringLiteral("held-group-%1").arg(seq), quint64(seq));
    ASSERT_TRUE(Xmpp::XmppMessageStorage::instance()->messageBySeq(QStringLiteral("u1001_1"), 399));

    LogCapture log;
    QSignalSpy removed(manager(), &XmppManager::deleteLocalMsgReceived);
    QSignalSpy unread(manager(), &XmppManager::peerUnreadUpdate);
    QSignalSpy online(manager(), &XmppManager::xmppOnline);
    const int mark = lastReceivedRow(*server);
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return online.count() > 0; }, 60000)) << qPrintable(recorder.events.join(", "));
    EXPECT_LT(recorder.indexOf("p9"), recorder.indexOf("p10"));
    EXPECT_GT(recorder.indexOf("p9"), recorder.indexOf("peersGroupsFetched"));

    // What the client said it holds.
    const auto reports = requestsAfter<ChangedMessageSyncRequest>(*server, mark, QStringLiteral("changedmessagesync"));
    ASSERT_EQ(reports.size(), 1);
    const ChangedMessageSyncRequest &report = reports.first().second;
    EXPECT_TRUE(report.enablechannel() && report.enablebot());
    QMap<QString, quint64> held;
    for (const ChangedChatSessionInfo &session : report.changedsessionlist())
        held.insert(QString::fromStdString(session.sessionid()), session.lastmessageseqno());
    EXPECT_EQ(held.value("u1001_u1002"), 400u);
    EXPECT_EQ(held.value("u1001_u1003"), 400u);
    EXPECT_EQ(held.value("u1001_u1001_1"), 400u);
    ASSERT_TRUE(held.contains("u1001_u1001"));
    EXPECT_EQ(held.value("u1001_u1001"), 0u);

    // 50 missing, 1000 missing, and 1001 missing: the held history goes and
    // only the newest is pulled.
    ASSERT_TRUE(waitUntil([&] { return pullsAfter(*server, mark).size() >= 3; }))
        << ::testing::PrintToString(pullsAfter(*server, mark).toStdList()) << qPrintable(log.text().right(6000));
    const QList<Stretch> pulls = pullsAfter(*server, mark);
    for (const Stretch &expected : {Stretch{"u1001_u1002", 450, -50, {}}, Stretch{"u1001_u1003", 1400, -1000, {}},
                                    Stretch{"u1001_u1001_1", 1401, -1, {}}})
        EXPECT_TRUE(pulls.contains(expected)) << expected;
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.first().at(0).toString(), QStringLiteral("u1001_1"));
    EXPECT_EQ(removed.first().at(1).toStringList(),
              QStringList({"held-group-400", "held-group-399", "held-group-398"}));
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    EXPECT_FALSE(messages->isStored(QStringLiteral("held-group-399")));
    EXPECT_TRUE(messages->isStored(QStringLiteral("held-u1002")));

    // The pulled messages arrive as received ones, and each answer is
    // acknowledged by its IQ id.
    EXPECT_TRUE(waitUntil([&] { return messages->isStored(QStringLiteral("s-u1002-450")); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return messages->isStored(QStringLiteral("s-u1001_1-1401")); }, 30000));
    EXPECT_FALSE(messages->isStored(QStringLiteral("s-u1001_1-1400")));
    for (const Stretch &pull : pulls)
        EXPECT_TRUE(waitUntil([&] { return acknowledged(*server, pull.iqId); })) << pull;

    // The unread counts changed for the three chats; the cloud-notes chat,
    // which the server did not list, has its welcome note.
    QStringList unreadPeers;
    for (const QList<QVariant> &call : unread)
        unreadPeers << call.first().toString();
    EXPECT_TRUE(unreadPeers.contains("u1002") && unreadPeers.contains("u1003") && unreadPeers.contains("u1001_1"))
        << qPrintable(unreadPeers.join(","));
    const Xmpp::User *self = peers->user(account());
    ASSERT_TRUE(self);
    EXPECT_FALSE(self->lastMessage().isEmpty());
}
