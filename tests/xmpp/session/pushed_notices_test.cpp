// The notices the local organisation server pushes to the session manager,
// signed in as u1001, and the same notices forged by u1002 and by u1001's
// own second device.
#include "session_fixture.h"

#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "support/log_capture.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include "kxmpp/kxmppelement.h"
#include "kxmpp/kxmpplogger.h"
#include "kxmpp/kxmppmessage.h"
#include "kxmpp/kxmpppresence.h"
#include "kxmpp/kxmpputils.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Xmpp;

namespace {

// One presence notice: its namespace path and its payload's base64 text.
struct Notice
{
    // Starts with a slash and keeps its # part, because forge() appends it unchanged to the
    // server's namespace base to form the xmlns.
    QString path;
    QString text;
};

// Message cannot be deduced from the arguments, so a caller names it and leaves Fill to be deduced
// from its lambda. The message starts out empty: a field that fill does not set stays out of the
// encoded text.
template <typename Message, typename Fill>
Notice notice(const char *path, Fill fill)
{
    Message message;
    fill(message);
    return {QLatin1String(path), requestText(message)};
}

const char *const kDelete = "/protocol/xmpp/presence/session#delete";
const char *const kCleanUnread = "/protocol/xmpp/presence/session#cleanunread";
const char *const kDeleteMessages = "/protocol/xmpp/presence/singlechatmessage#delete";
const char *const kClearAll = "/protocol/xmpp/presence/cleanmessage#cleanallmessageforuser";
const char *const kAttention = "/protocol/xmpp/presence/attentionmessagemanagement";
const char *const kPinned = "/protocol/xmpp/presence/sessiongrouptopmessageconfirm";

// The id names a session as the account sees it: the account, an underscore, then the peer. A
// group's own id holds an underscore too, so u1001_u1001_1 is u1001's session with group u1001_1.
Notice deleted(const char *id)
{
    return notice<ChatSessionDeletePresence>(kDelete, [&](auto &m) { m.set_sessionid(id); });
}
Notice read(const char *id)
{
    return notice<ChatSessionCleanUnreadPresence>(kCleanUnread, [&](auto &m) { m.set_sessionid(id); });
}
Notice removed(const char *id, std::initializer_list<quint64> seqNos)
{
    return notice<ChatMessageDeletePresence>(kDeleteMessages, [&](auto &m) {
        m.set_sessionid(id);
        for (const quint64 n : seqNos)
            m.add_seqnos(n);
    });
}
Notice clearAll(const char *user)
{
    return notice<CleanAllMessageForUserPresenece>(kClearAll, [&](auto &m) { m.set_username(user); });
}
// The flag is the reverse of what the signal reports: cancel false arrives as on, and cancel true
// as off.
Notice attention(const char *id, std::initializer_list<quint64> seqNos, bool cancel)
{
    return notice<AttentionMessageManagementPresence>(kAttention, [&](auto &m) {
        m.set_sessionid(id);
        for (const quint64 n : seqNos)
            m.add_seqnos(n);
        m.set_cancel(cancel);
    });
}
Notice pinned(const char *id, std::initializer_list<quint64> seqNos)
{
    return notice<GroupTopMessageConfirmPresence>(kPinned, [&](auto &m) {
        m.set_sessionid(id);
        for (const quint64 n : seqNos)
            m.add_seqnos(n);
    });
}

// Records the manager's signals as short text lines in seen, so that a test compares lists of
// strings. Notices from the server go through push() and forged ones through forge(). The session,
// stores and rigs are shared by the tests of a suite, so what one test changes is still changed in
// the next.
class PushedNotices : public SessionCore
{
protected:
    // Runs once per suite. InfoSyncPushes inherits it, so that suite signs in anew with stores and
    // rigs of its own.
    static void SetUpTestSuite()
    {
        SessionCore::SetUpTestSuite();
        // The stores are opened ahead of the sign-in, whose full sync fills the contacts and
        // groups the tests look up.
        stores = new AccountStores(server->domain());
        ASSERT_TRUE(stores->isOpen());
        // The sign-in's full sync settles first, so that its signals are not
        // taken for a push's.
        bool fetched = false;
        // Connected before signIn(), so that a sync which finishes quickly is not missed.
        const QMetaObject::Connection settled =
            QObject::connect(XmppManager::instance(), &XmppManager::allSyncFetched, [&] { fetched = true; });
        ASSERT_TRUE(signIn());
        const bool synced = waitUntil([&] { return fetched; }, 30000);
        // Disconnected before the result is asserted: the lambda refers to the local fetched, and
        // a failing ASSERT leaves this function at once.
        QObject::disconnect(settled);
        ASSERT_TRUE(synced);
        // Two kinds of stranger to the domain: bruno is another account, while phone is the same
        // account under a different resource. Both are full clients that can send stanzas to the
        // manager's client.
        bruno = new OrgRig(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("pc"));
        phone = new OrgRig(*server, account(), password(), QStringLiteral("phone"));
        ASSERT_TRUE(bruno->signedIn() && phone->signedIn());
    }
    static void TearDownTestSuite()
    {
        // The order mirrors the set-up: the rigs made on the server go first, then the base
        // class's session, and the stores opened before the sign-in go last.
        delete bruno;
        delete phone;
        SessionCore::TearDownTestSuite();
        delete stores;
    }

    void SetUp() override
    {
        SessionCore::SetUp();
        XmppManager *manager = XmppManager::instance();
        seen.clear();
        // Assigned, not appended. A derived SetUp adds its connections with += and therefore has
        // to call this one first.
        connections = {
            QObject::connect(manager, &XmppManager::deleteSessionReceived,
                             [this](const QString &p) { seen.append("deleted " + p); }),
            QObject::connect(manager, &XmppManager::cleanSessionUnreadReceived,
                             [this](const QString &p) { seen.append("read " + p); }),
            QObject::connect(manager, &XmppManager::deleteLocalMsgReceived,
                             [this](const QString &p, const QStringList &ids) {
                                 // The ids are those of stored messages, not the sequence numbers
                                 // in the notice. The session looks the numbers up in the chat, so
                                 // a number without a stored message gives no id.
                                 seen.append("removed " + p + " " + ids.join(','));
                             }),
            QObject::connect(manager, &XmppManager::groupAttentionMsgsSetByPresence,
                             [this](const QString &g, const QList<quint64> &n, bool on) {
                                 // The flag is formatted as an integer, so on reads as 1 and off
                                 // as 0 in the recorded line.
                                 seen.append(QStringLiteral("attention %1 %2 %3").arg(g, numbers(n)).arg(on));
                             }),
            QObject::connect(manager, &XmppManager::groupTopMsgsConfrimByPresence,
                             [this](const QString &g, const QList<quint64> &n) {
                                 seen.append(QStringLiteral("pinned %1 %2").arg(g, numbers(n)));
                             }),
        };
    }
    void TearDown() override
    {
        // The lambdas hold this, and the manager lives on after the fixture object of one test is
        // destroyed. A connection left in place would write into a dead object during the next
        // test.
        for (const auto &connection : connections)
            QObject::disconnect(connection);
    }

    static QString numbers(const QList<quint64> &list)
    {
        // Joined without spaces, so the numbers 5 and 9 become 5,9, the form the expected lines
        // use.
        QStringList texts;
        for (const quint64 n : list)
            texts.append(QString::number(n));
        return texts.join(',');
    }

    static bool push(const Notice &notice)
    {
        // True means that the server took the command, not that the session has handled the
        // notice. That arrives over the connection later, so callers have to wait for its effect.
        // An answer without ok counts as false.
        const QJsonObject body{{"account", account()}, {"path", notice.path}, {"text", notice.text}};
        return server->control(QStringLiteral("push-notice"), body).value("ok").toBool();
    }

    // The notice as a directed presence from a rig to the manager's client.
    static void forge(OrgRig &from, const Notice &notice)
    {
        // ASSERT needs a function returning void, and its failure ends only this helper. The
        // calling test goes on and then fails at its own wait.
        QDomDocument document;
        // The true turns on namespace processing. Without it the xmlns would be a plain attribute
        // and the element would have no namespace to be routed by.
        ASSERT_TRUE(document.setContent(QStringLiteral("<x xmlns='%1%2'>%3</x>")
                                            .arg(server->namespaceBase(), notice.path, notice.text),
                                        true));
        KXmppPresence presence;
        // The address carries the resource, so the presence goes to the manager's client alone and
        // not to the account's phone.
        presence.setTo(account() + QLatin1Char('@') + server->domain() + QStringLiteral("/core"));
        presence.setExtensions({KXmppElement(document.documentElement())});
        ASSERT_TRUE(from.rig.client->sendPacket(presence));
    }

    // Bounded: true once the count of lines holding the text reached n.
    static bool logHolds(const LogCapture &log, const QString &text, int n)
    {
        // Counts occurrences in the whole captured text, so n is a total since the capture began,
        // not since this call.
        return waitUntil([&] { return log.text().count(text) >= n; }, 10000);
    }

    // One "deleted" line for each chat held but the one with oneself.
    static QStringList everyChatDeleted()
    {
        // The lines are later compared as an ordered list, so the order of contacts, groups,
        // channels and bots here is part of what is checked. The case table calls this while it is
        // being built, before the first notice is pushed.
        XmppPeerStorage *peers = XmppPeerStorage::instance();
        QStringList lines;
        for (const QStringList &ids : {peers->contactIds(), peers->groupIds(), peers->channelIds(), peers->botIds()})
            for (const QString &id : ids)
                if (id != account())
                    lines.append("deleted " + id);
        return lines;
    }

    static AccountStores *stores;
    static OrgRig *bruno;
    static OrgRig *phone;
    // One line per signal in the order of arrival. gtest makes a new fixture object for each test,
    // so nothing recorded carries over between tests, unlike the static members above.
    QStringList seen;
    QList<QMetaObject::Connection> connections;
};

AccountStores *PushedNotices::stores = nullptr;
OrgRig *PushedNotices::bruno = nullptr;
OrgRig *PushedNotices::phone = nullptr;

}  // namespace

TEST_F(PushedNotices, SessionNoticesFromTheServerReachTheSession)
{
    // A message of u1002's chat with a sequence number.
    const QString id = QStringLiteral("pushed-notices-kept");
    // The same number goes into the stored message and into the removed notice below, which is how
    // the session gets from the notice to the message's id.
    const quint64 seqNo = 7;
    ASSERT_TRUE(XmppMessageStorage::instance()->createTipsMessage(QStringLiteral("u1002"), 51, id, QString(), QString(),
                                                                  QString(), QString(), false, QStringLiteral("kept"),
                                                                  QString(), QString::number(seqNo)));
    // 1099511627779, well past 32 bits. Cut to 32 bits it would become 3, and the expected
    // attention line would no longer match.
    const quint64 big = (quint64(1) << 40) + 3;
    struct Case
    {
        Notice notice;
        // Empty means that the notice has to leave no line at all.
        QStringList expected;
    };
    // Among the refused ids, u10011_u1001_1 begins with the characters of u1001, so comparing the
    // account by prefix alone would let it through. The second number of the removed case is
    // 4294967303, which is 7 in its low 32 bits, and the expected line holds the message id just
    // once.
    const QList<Case> cases = {
        {deleted("u1001_u1002"), {"deleted u1002"}},
        {deleted("u1001_u1001_1"), {"deleted u1001_1"}},
        {read("u1001_u1003"), {"read u1003"}},
        // A number past the slot's range, cut, would name the same message again.
        {removed("u1001_u1002", {seqNo, (quint64(1) << 32) + seqNo}), {"removed u1002 " + id}},
        // Every chat the sign-in brought: contacts, groups, channels, bots.
        {clearAll("u1001"), everyChatDeleted()},
        {attention("u1001_u1001_1", {5, big}, false), {QStringLiteral("attention u1001_1 5,%1 1").arg(big)}},
        {attention("u1001_u1001_1", {5}, true), {"attention u1001_1 5 0"}},
        {pinned("u1001_u1001_1", {2, 3}), {"pinned u1001_1 2,3"}},
        // Another account's sessions and another user's clear-all change
        // nothing here.
        {deleted("u1003_u1002"), {}},
        {clearAll("u1002"), {}},
        {clearAll(""), {}},
        {attention("u1002_u1001_1", {5}, false), {}},
        {pinned("u10011_u1001_1", {2}), {}},
    };
    for (const Case &c : cases) {
        // Also removes the marker line of the previous case, which would otherwise end the wait
        // below before this case's notice had arrived.
        seen.clear();
        ASSERT_TRUE(push(c.notice)) << qPrintable(c.notice.path);
        // A marker notice behind it: once it is seen, the case's own effect
        // (or its absence) has been settled too.
        ASSERT_TRUE(push(read("u1001_u1002")));
        // This relies on notices being handled in the order in which they were pushed. With that,
        // a case expecting nothing needs no fixed delay to show that nothing happened.
        ASSERT_TRUE(waitUntil([&] { return seen.contains(QStringLiteral("read u1002")); }, 10000))
            << qPrintable(c.notice.path);
        QStringList effect = seen;
        // No case expects this line itself, since the read case uses u1003, so taking the marker
        // out cannot hide an effect.
        effect.removeAll(QStringLiteral("read u1002"));
        EXPECT_EQ(effect, c.expected) << qPrintable(c.notice.path) << " " << qPrintable(seen.join('|'));
    }
}

TEST_F(PushedNotices, ASessionDeletedOnAnotherDeviceIsDeletedHere)
{
    // No notice is injected here. The account's phone sends an ordinary delete request, and it is
    // the server's own reaction to it that has to reach the manager.
    ChatSessionDeleteRequest request;
    request.set_sessionid("u1001_u1003");
    const QString ns = server->namespaceBase() + QStringLiteral("/protocol/xmpp/iq/session#delete");
    const QString id = phone->sendIq(QStringLiteral("set"),
                                     QStringLiteral("<session xmlns='%1'><req>%2</req></session>").arg(ns, requestText(request)));
    // This answer goes to the phone and shows that the request was handled. The manager's notice
    // travels on another connection and is waited for separately.
    ASSERT_FALSE(phone->waitForIq(id).isNull());
    EXPECT_TRUE(waitUntil([&] { return seen.contains(QStringLiteral("deleted u1003")); }, 10000));
}

TEST_F(PushedNotices, NoticesFromAnyoneButTheDomainAreDropped)
{
    // The same account and sessions as in the accepted cases, so that the sender is the one thing
    // that can cause the refusal.
    const QList<Notice> notices = {deleted("u1001_u1002"), read("u1001_u1002"), removed("u1001_u1002", {7}),
                                   clearAll("u1001"), attention("u1001_u1001_1", {5}, false),
                                   pinned("u1001_u1001_1", {2})};
    LogCapture log;
    // Ends at 12: six notices from each of two rigs.
    int forged = 0;
    for (OrgRig *rig : {bruno, phone})
        for (const Notice &n : notices) {
            forge(*rig, n);
            ++forged;
        }
    // Waiting for a refusal per forged notice comes first. Checking seen earlier would pass just
    // because the notices were still on their way.
    EXPECT_TRUE(logHolds(log, QStringLiteral("not an accepted sender"), forged)) << qPrintable(log.text());
    EXPECT_EQ(seen, QStringList());
    // The payload never reaches the log, only the route and the sender.
    EXPECT_FALSE(log.text().contains(notices.first().text));
}

namespace {

// The kinds an all-sync request asks for, by their numbers.
QList<int> kindsOf(const AllSyncRequest &request)
{
    // A request carrying just the friends part gives {3}, one with the private settings and the
    // friends gives {1, 3}. The list is always ascending.
    QList<int> kinds;
    // The position in this array is the kind's number, which the tests below use as bare digits: 0
    // own public data, 1 private settings, 3 friends, 4 group rooms, 6 global parameters.
    // Reordering the entries would change what those tests check.
    const bool present[] = {request.has_my_public_sync(),    request.has_my_private_sync(),
                            request.has_velk_sekro_sync(),   request.has_friends_sync_request(),
                            request.has_mucrooms_sync_request(), request.has_channels_sync(),
                            request.has_global_params_sync()};
    // The bound has to match the number of entries in present.
    for (int kind = 0; kind < 7; ++kind)
        if (present[kind])
            kinds.append(kind);
    return kinds;
}

// Pushes that the server sends when the account's data change, and what
// the session makes of them.
class InfoSyncPushes : public PushedNotices
{
protected:
    void SetUp() override
    {
        PushedNotices::SetUp();
        XmppManager *manager = XmppManager::instance();
        // Added to the base class's list, so that its TearDown disconnects these as well.
        connections += {
            QObject::connect(manager, &XmppManager::peersUserUpdated,
                             [this](User *u) { seen.append("user " + u->name()); }),
            QObject::connect(manager, &XmppManager::peersGroupUpdated,
                             [this](Group *g) { seen.append("group " + g->name()); }),
            QObject::connect(manager, &XmppManager::peersSelfUpdated, [this] { seen.append("self"); }),
            QObject::connect(manager, &XmppManager::peersSelfVelkChanged, [this] { seen.append("velk"); }),
            QObject::connect(manager, &XmppManager::newPeerAdded,
                             [this](const QString &p) { seen.append("new friend " + p); }),
            QObject::connect(manager, &XmppManager::userAndGroupInform, [this] { seen.append("inform"); }),
            QObject::connect(manager, &XmppManager::groupJoinReqeust, [this] { seen.append("join"); }),
            QObject::connect(manager, &XmppManager::newMessageReceived, [this](Message *m) {
                // Tips messages are told apart by the type number inside their JSON content, so
                // just that number is recorded.
                TipsContentProbe probe(m->content());
                seen.append(QStringLiteral("notice %1").arg(probe.type));
            }),
        };
        // Taken at the end of the set-up, so that the requests of the sign-in and of earlier tests
        // do not count as this test's.
        mark = lastReceived();
    }

    struct TipsContentProbe
    {
        explicit TipsContentProbe(const QString &content)
        {
            // Content that is not a JSON object, or has no numeric type, gives 0 rather than an
            // error.
            type = QJsonDocument::fromJson(content.toUtf8()).object().value("type").toInt();
        }
        int type = 0;
    };

    static QJsonArray received() { return server->rows(QStringLiteral("received")); }
    // The number of the last stanza the server received; the table keeps
    // only the newest rows, so positions in it shift.
    static int lastReceived()
    {
        // Takes the last row's number, so it relies on the rows being in order of arrival. An
        // empty table gives 0.
        const QJsonArray rows = received();
        return rows.isEmpty() ? 0 : rows.last().toObject().value("n").toInt();
    }

    // The kinds of every all-sync the manager asked for since the test began.
    QList<QList<int>> syncsAsked() const
    {
        // Static, so the pattern is compiled once although waits call this function again and
        // again. It captures the base64 text between the req tags.
        static const QRegularExpression req(QStringLiteral("<req>([^<]*)</req>"));
        QList<QList<int>> asked;
        for (const QJsonValue row : received()) {
            // The row numbered mark was already there when counting began, so it is skipped too.
            if (row.toObject().value("n").toInt() <= mark)
                continue;
            const QString stanza = row.toObject().value("stanza").toString();
            // The account's address has to appear in the stanza, so an all-sync by another account
            // such as u1002 is not taken for the manager's.
            if (!stanza.contains(QLatin1String("allinfosync")) || !stanza.contains(account() + "@"))
                continue;
            AllSyncRequest request;
            const QByteArray bytes = QByteArray::fromBase64(req.match(stanza).captured(1).toLatin1());
            // A request that does not parse is left out of the list, so it shows up as a missing
            // sync and not as an empty one.
            if (request.ParseFromArray(bytes.constData(), bytes.size()))
                asked.append(kindsOf(request));
        }
        return asked;
    }

    bool syncAsked(int kind, int timeoutMs = 10000) const
    {
        // Looks for a request with this kind and no other: one for {1, 3} does not satisfy
        // syncAsked(1). A request made earlier counts as long as it is newer than mark, so a test
        // moves mark forward before it expects a second one.
        return waitUntil([&] { return syncsAsked().contains(QList<int>{kind}); }, timeoutMs);
    }

    static bool change(const char *command, const QJsonObject &body)
    {
        return server->control(QLatin1String(command), body).value("ok").toBool();
    }

    bool seenAll(const QStringList &lines, int timeoutMs = 10000)
    {
        // The order of the lines and extra lines between them do not matter. Lines recorded before
        // the call count as well, so a test clears seen when it needs a fresh signal.
        return waitUntil([&] {
            for (const QString &line : lines)
                if (!seen.contains(line))
                    return false;
            return true;
        }, timeoutMs);
    }

    // A stanza from a rig to the manager's client, given as XML text.
    static void forgeText(OrgRig &from, const QString &xml)
    {
        // The XML is a template, not the stanza as sent. The root's name picks message or
        // presence, its child elements become extensions, and its attributes and own text are
        // dropped.
        QDomDocument document;
        ASSERT_TRUE(document.setContent(xml, true)) << qPrintable(xml);
        const QDomElement stanza = document.documentElement();
        KXmppElementList children;
        for (QDomElement c = stanza.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            children.append(KXmppElement(c));
        // The receiver is set here, so the XML passed in needs no address.
        const QString to = account() + QLatin1Char('@') + server->domain() + QStringLiteral("/core");
        if (stanza.tagName() == QLatin1String("message")) {
            KXmppMessage message;
            message.setType(KXmppMessage::Normal);
            message.setTo(to);
            message.setExtensions(children);
            ASSERT_TRUE(from.rig.client->sendPacket(message));
        } else {
            KXmppPresence presence;
            presence.setTo(to);
            presence.setExtensions(children);
            ASSERT_TRUE(from.rig.client->sendPacket(presence));
        }
    }

    // A reference to the signed-in account's settings, used both to preset a value before a push
    // and to read it afterwards.
    static UserSettings &settings() { return userSetting(currentUserJid()); }

    // The highest stanza number the server had received when counting began. syncsAsked() looks
    // only at rows above it.
    int mark = 0;
};

QString propertyXml(const char *name, const QString &value)
{
    // The value goes in unescaped, which suits the base64 texts and the 1 passed here. Text with <
    // or & would have to be escaped by the caller.
    return QStringLiteral("<presence><properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'>"
                          "<property><name>%1</name><value type='string'>%2</value></property>"
                          "</properties></presence>")
        .arg(QLatin1String(name), value);
}

}  // namespace

TEST_F(InfoSyncPushes, PrivateSettingsPushAppliesItsShareAndAsksForTheRest)
{
    // Both switches start as true, so finding them false afterwards can only come from the change.
    settings().searchMeByPhoneNumber = true;
    settings().sendRecvReadReceipts = true;
    ASSERT_TRUE(change("change-private-settings",
                       {{"account", account()},
                        {"switches", QJsonObject{{"phonesearch", false}, {"sendRecvReadReceipts", false}}},
                        {"aliases", QJsonObject{{"u1002", "Bruno at work"}}}}));
    // One push has two effects: the switches are reported as the own user's change, and the alias
    // as a change of u1002.
    ASSERT_TRUE(seenAll({"self", "user u1002"}));
    EXPECT_FALSE(settings().searchMeByPhoneNumber);
    EXPECT_FALSE(settings().sendRecvReadReceipts);
    EXPECT_EQ(XmppPeerStorage::instance()->user(QStringLiteral("u1002"))->alias(), QStringLiteral("Bruno at work"));
    // The push applies what it carries, and a request for the private settings alone still has to
    // follow.
    EXPECT_TRUE(syncAsked(1));
}

TEST_F(InfoSyncPushes, FriendshipNoticeNamesANewFriendForTheFriendsSync)
{
    // u2002 asked, and the user said yes on another device: nothing is left
    // to answer here, in the box or the badge.
    XmppManager::instance()->addFriendRequest(QStringLiteral("u2002"), QStringLiteral("hi"));
    // Drops the lines that adding the friend request may have caused, so that the inform checked
    // below belongs to the notice.
    seen.clear();
    ASSERT_TRUE(change("change-friendship", {{"subscriber", "u2002"}, {"authorizer", account()}, {"began", true}}));
    // The notice leads to a friends request, and the new friend line follows once its answer has
    // brought the contact. That is why the next wait is longer.
    ASSERT_TRUE(syncAsked(3));
    ASSERT_TRUE(seenAll({"new friend u2002"}, 15000)) << qPrintable(seen.join('|'));
    EXPECT_TRUE(XmppPeerStorage::instance()->contactIds().contains(QStringLiteral("u2002")));
    // The name is kept in newFriends only until the sync has brought the friend, so it has to be
    // gone by now.
    EXPECT_FALSE(XmppManager::instance()->infoSyncManager().newFriends().contains(QStringLiteral("u2002")));
    EXPECT_FALSE(XmppManager::instance()->hasFriendRequest(QStringLiteral("u2002")));
    EXPECT_TRUE(seen.contains(QStringLiteral("inform")));

    // The friendship ends while u2002 asks again: the request is dropped.
    XmppManager::instance()->addFriendRequest(QStringLiteral("u2002"), QStringLiteral("again?"));
    seen.clear();
    // Moved past the first friends request, which would otherwise satisfy the syncAsked(3) for the
    // ending friendship.
    mark = lastReceived();
    ASSERT_TRUE(change("change-friendship", {{"subscriber", "u2002"}, {"authorizer", account()}, {"began", false}}));
    ASSERT_TRUE(seenAll({"inform"}));
    EXPECT_FALSE(XmppManager::instance()->hasFriendRequest(QStringLiteral("u2002")));
    EXPECT_TRUE(syncAsked(3));
    // The request was dropped with the notice itself, but the contact goes only when the friends
    // sync is answered, so this check has to wait.
    EXPECT_TRUE(waitUntil(
        [] { return !XmppPeerStorage::instance()->contactIds().contains(QStringLiteral("u2002")); }, 10000));
}

TEST_F(InfoSyncPushes, UserUpdateNoticeFromAFriendChangesTheFriend)
{
    // u1002's own client changes its nickname and region; the server tells
    // its friends, u1001 among them, from u1002's address.
    UserPublicSetRequest request;
    // The notice's region ends up in the user's location, as the checks below show.
    request.set_nickname("Bruno Neu");
    request.set_region("Basel");
    const QString ns = server->namespaceBase() + QStringLiteral("/protocol/xmpp/iq/userpublicinfo");
    const QString id = bruno->sendIq(
        QStringLiteral("set"),
        QStringLiteral("<userpublicinfo xmlns='%1'><req>%2</req></userpublicinfo>").arg(ns, requestText(request)));
    ASSERT_FALSE(bruno->waitForIq(id).isNull());
    ASSERT_TRUE(seenAll({"user u1002"}));
    User *friendUser = XmppPeerStorage::instance()->user(QStringLiteral("u1002"));
    EXPECT_EQ(friendUser->nickname(), QStringLiteral("Bruno Neu"));
    EXPECT_EQ(friendUser->location(), QStringLiteral("Basel"));
    // The changed profile is a friend's, yet the request that follows is for kind 0, the account's
    // own public data.
    EXPECT_TRUE(syncAsked(0));
}

TEST_F(InfoSyncPushes, OwnProfileChangeElsewhereUpdatesTheSignedInUser)
{
    ASSERT_TRUE(change("change-profile", {{"account", account()}, {"fields", QJsonObject{{"duty", "Lead"}}}}));
    ASSERT_TRUE(seenAll({"self"}));
    EXPECT_EQ(XmppPeerStorage::instance()->user(account())->duty(), QStringLiteral("Lead"));
    // The own profile has a signal of its own and must not be reported as a change of some other
    // user as well.
    EXPECT_FALSE(seen.contains(QStringLiteral("user u1001")));
    EXPECT_TRUE(syncAsked(0));
}

TEST_F(InfoSyncPushes, GlobalParameterAnnouncementAsksForThem)
{
    ASSERT_TRUE(change("change-global-params", {{"params", QJsonObject{{"auto_add_friend", true}}}}));
    EXPECT_TRUE(syncAsked(6));
    // The announcement does not carry the parameters. The flag changes when the request's answer
    // arrives, hence a second wait.
    EXPECT_TRUE(waitUntil([] { return XmppServerInfo::instance()->globalParams.auto_add_friend; }, 10000));
}

// Before the group changes hands: the notice goes to its owner and managers.
TEST_F(InfoSyncPushes, JoinApplicationNoticeFetchesTheRecords)
{
    // Depends on gtest's default of running a suite's tests in the order they are defined: the
    // next test hands u1001_1 to u1002, and the server keeps that state.
    ASSERT_TRUE(change("join-application", {{"group", "u1001_1"}, {"account", account()}}));
    EXPECT_TRUE(seenAll({"join"}));
}

TEST_F(InfoSyncPushes, GroupUpdateNoticeChangesTheGroupAndFilesItsNotices)
{
    // Fetched before the change and read after it, so the test also shows that the group object is
    // updated in place and not replaced.
    Group *team = XmppPeerStorage::instance()->group(QStringLiteral("u1001_1"));
    ASSERT_TRUE(change("change-group", {{"group", "u1001_1"},
                                        {"owner", "u1002"},
                                        {"fields", QJsonObject{{"subject", "Launch crew"}, {"only_audio", true}}}}));
    // Owner, subject and the audio switch change in one push, and each change is filed as its own
    // notice. The group line and the three notices may come in any order.
    ASSERT_TRUE(seenAll({"group u1001_1", "notice 40", "notice 41", "notice 47"})) << qPrintable(seen.join('|'));
    EXPECT_EQ(team->owner(), QStringLiteral("u1002"));
    EXPECT_EQ(team->nickname(), QStringLiteral("Launch crew"));
    // The group list is asked for first, and the join applications again:
    // the account owns the group no more, so they are no longer its own.
    ASSERT_TRUE(waitUntil([&] { return !syncsAsked().isEmpty(); }, 10000));
    // Taking the first request checks the order too: the group list alone, ahead of other syncs.
    EXPECT_EQ(syncsAsked().first(), QList<int>{4});
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const QJsonValue row : received())
                if (row.toObject().value("stanza").toString().contains(QLatin1String("mucroom#request_new")))
                    return true;
            return false;
        },
        10000));
}


namespace {

QString userNotice(const char *user, const std::function<void(UserPublicSetRequest &)> &fill)
{
    UserPublicPresenceMessage notice;
    notice.set_username(user);
    notice.set_userversioncode(1);
    notice.set_friendsversioncode(1);
    // mutable_update_fields() marks the sub-message as present, so a fill that sets nothing would
    // still send an empty set of changes.
    fill(*notice.mutable_update_fields());
    return requestText(notice);
}

QString roomInfo(const char *group, const MucRoomUpdatePresenceMessage &notice)
{
    // The notice is nested twice: the protobuf message as base64 text, and that text as a string
    // in a JSON object beside the group's name.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"name", QLatin1String(group)}, {"protoinfo", requestText(notice)}})
            .toJson(QJsonDocument::Compact));
}

}  // namespace

TEST_F(InfoSyncPushes, NoticeEdgeCases)
{
    // Sends the text as a presence property, by giving the server a property name where push()
    // gives a path.
    const auto pushProperty = [](const char *name, const QString &text) {
        return change("push-notice", {{"account", account()}, {"property", name}, {"text", text}});
    };
    User *chiara = XmppPeerStorage::instance()->user(QStringLiteral("u1003"));
    // Set to a known value first, so that the check below shows the empty nickname left it alone,
    // whatever earlier tests did to it.
    chiara->setNickname(QStringLiteral("Chiara Russo"));

    // An empty nickname leaves it; a region sets the location; labels are
    // the strings of the JSON array.
    ASSERT_TRUE(pushProperty("presence.prop.update.info", userNotice("u1003", [](UserPublicSetRequest &f) {
        // Setting an empty string is not the same as leaving the field out: the field is sent as
        // present, with no characters.
        f.set_nickname("");
        f.set_region("Torino");
        f.set_label("[\"a\",\"b\"]");
    })));
    ASSERT_TRUE(seenAll({"user u1003"}));
    EXPECT_EQ(chiara->nickname(), QStringLiteral("Chiara Russo"));
    EXPECT_EQ(chiara->location(), QStringLiteral("Torino"));
    EXPECT_EQ(chiara->labels(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));

    // Only a public key: nothing applied, no signal, the own profile asked for all the same.
    seen.clear();
    mark = lastReceived();
    ASSERT_TRUE(pushProperty("presence.prop.update.info",
                             userNotice("u1003", [](UserPublicSetRequest &f) { f.set_public_key("k"); })));
    // Waited for before seen is checked, because the request shows that the notice has been
    // handled.
    EXPECT_TRUE(syncAsked(0));
    EXPECT_EQ(seen, QStringList());

    // A friendship notice between two others still asks for the friends;
    // one whose type number is outside the enumeration changes nothing.
    mark = lastReceived();
    SubscribedMessage others;
    others.set_type(::Subscribed);
    others.set_subscriber("u1002");
    others.set_authorizer("u2002");
    ASSERT_TRUE(change("push-notice",
                       {{"account", account()}, {"path", "/protocol/newsubscribe"}, {"text", requestText(others)}}));
    EXPECT_TRUE(syncAsked(3));
    // The signed-in account is neither side of this friendship, so no name may be noted as its new
    // friend.
    EXPECT_TRUE(XmppManager::instance()->infoSyncManager().newFriends().isEmpty());
    others.clear_type();
    // clear_type() removes the valid value, and two raw bytes are put in front in its place: 0x08
    // is protobuf's tag for field 1 holding a varint, and 0x02 is the value 2. The length is given
    // because this is binary data, not text.
    const QByteArray outside = QByteArray("\x08\x02", 2) + QByteArray::fromBase64(requestText(others).toLatin1());
    // Moved again, since the friends request of the step before would make the check for none
    // fail.
    mark = lastReceived();
    LogCapture log;
    ASSERT_TRUE(change("push-notice", {{"account", account()},
                                       {"path", "/protocol/newsubscribe"},
                                       {"text", QString::fromLatin1(outside.toBase64())}}));
    // The global-parameter announcement behind it marks when it was handled.
    ASSERT_TRUE(pushProperty("presence.prop.update.global.params", QStringLiteral("1")));
    ASSERT_TRUE(syncAsked(6));
    // Holds only after the wait above: the announcement was pushed second, so once its request is
    // there the friendship notice has been dealt with.
    EXPECT_FALSE(syncsAsked().contains(QList<int>{3}));

    // A new owner who is no member is not taken; the rest of the notice is.
    Group *team = XmppPeerStorage::instance()->group(QStringLiteral("u1001_1"));
    // Compared with the owner at this moment and not with a fixed name, so the result does not
    // depend on whether the test that changes the owner ran first.
    const QString ownerBefore = team->owner();
    MucRoomUpdatePresenceMessage notice;
    notice.set_owner("u2002");
    notice.mutable_update_fields()->set_mucroommname("u1001_1");
    notice.mutable_update_fields()->set_news("Kick-off Monday");
    notice.set_versioncode(1);
    notice.set_listversioncode(1);
    seen.clear();
    mark = lastReceived();
    // Room updates travel as a message stanza with a roominfo text, unlike the presence notices
    // above.
    ASSERT_TRUE(change("push-notice", {{"account", account()},
                                       {"stanza", "message"},
                                       {"path", "/protocol/muc#roomupdate"},
                                       {"roominfo", roomInfo("u1001_1", notice)}}));
    // The changed news is applied and filed although the owner in the same notice is refused: each
    // part is judged on its own.
    ASSERT_TRUE(seenAll({"group u1001_1", "notice 42"}));
    // Its group-list request is waited for, so that the next step's is not
    // taken for it and none is left in flight for the next test.
    ASSERT_TRUE(syncAsked(4));
    EXPECT_EQ(team->owner(), ownerBefore);
    EXPECT_EQ(team->news(), QStringLiteral("Kick-off Monday"));

    // An empty roominfo is dropped with its line, after the group list was asked for.
    mark = lastReceived();
    ASSERT_TRUE(change("push-notice", {{"account", account()},
                                       {"stanza", "message"},
                                       {"path", "/protocol/muc#roomupdate"},
                                       {"roominfo", ""}}));
    // The request does not depend on the payload being readable, so even a broken notice gets the
    // group list refreshed.
    EXPECT_TRUE(syncAsked(4));
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("invalid group info update msg")); }, 10000));
}

TEST_F(InfoSyncPushes, ForgedPushesOfEachKindAreRefused)
{
    UserPrivateSyncResponse settingsPush;
    settingsPush.set_username(account().toStdString());
    settingsPush.set_versioncode(1);
    // The opposite of the current value, so that a push wrongly taken would show. The value from
    // before is kept next to it for the comparison.
    settingsPush.set_velkidsearch(!settings().searchMeByVelkId);
    const bool velkIdSearch = settings().searchMeByVelkId;
    SubscribedMessage friendship;
    friendship.set_type(::Subscribed);
    friendship.set_subscriber("u2001");
    friendship.set_authorizer(account().toStdString());
    MucRoomUpdatePresenceMessage room;
    room.mutable_update_fields()->set_mucroommname("u1001_1");
    room.mutable_update_fields()->set_subject("Taken over");
    const QString ns = server->namespaceBase();
    // Each entry is well formed and would have an effect if accepted. The room's JSON is escaped
    // because it is placed by hand inside XML text.
    const QStringList forged = {
        propertyXml("presence.privateprop.update.info", requestText(settingsPush)),
        QStringLiteral("<presence><x xmlns='%1/protocol/newsubscribe'>%2</x></presence>").arg(ns, requestText(friendship)),
        propertyXml("presence.prop.update.global.params", QStringLiteral("1")),
        QStringLiteral("<message><x xmlns='%1/protocol/muc#roomupdate'><roominfo>%2</roominfo></x></message>")
            .arg(ns, roomInfo("u1001_1", room).toHtmlEscaped()),
        QStringLiteral("<presence><x xmlns='%1/protocol/muc#joinapplication'/></presence>").arg(ns),
    };
    LogCapture log;
    for (const QString &xml : forged)
        forgeText(*bruno, xml);
    // u1002 may speak for its own profile only.
    forgeText(*bruno, propertyXml("presence.prop.update.info",
                                  userNotice("u1003", [](UserPublicSetRequest &f) { f.set_nickname("Mallory"); })));
    // Five refusals for the five entries of forged. The sixth push is not among them, as a friend
    // may send that kind of notice.
    EXPECT_TRUE(waitUntil([&] { return log.text().count(QStringLiteral("not an accepted sender")) >= forged.size(); },
                          10000))
        << qPrintable(log.text());
    // The sixth push gets past the sender check and is dropped for its content: it comes from
    // u1002 but names u1003.
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("about another user dropped")); }, 10000));
    // These checks follow both waits, so all six pushes have been handled and not merely delayed.
    EXPECT_EQ(seen, QStringList());
    EXPECT_EQ(settings().searchMeByVelkId, velkIdSearch);
    EXPECT_NE(XmppPeerStorage::instance()->group(QStringLiteral("u1001_1"))->nickname(), QStringLiteral("Taken over"));
    EXPECT_NE(XmppPeerStorage::instance()->user(QStringLiteral("u1003"))->nickname(), QStringLiteral("Mallory"));
    EXPECT_TRUE(XmppManager::instance()->infoSyncManager().newFriends().isEmpty());
    // Refused notices must not even cause a sync request, which a notice from the server would do
    // without its payload being used.
    EXPECT_EQ(syncsAsked(), QList<QList<int>>());

    // The account's own other device may push its private settings.
    forgeText(*phone, propertyXml("presence.privateprop.update.info", requestText(settingsPush)));
    EXPECT_TRUE(seenAll({"self"}));
    // The very payload refused from u1002 takes effect when the phone sends it, so the refusal
    // above was due to the sender and not to the content.
    EXPECT_NE(settings().searchMeByVelkId, velkIdSearch);
}

// The own devices' private settings come as a presence property: the lock
// pattern of the phone's app in them stays out of the traffic log, which
// the server may have collected.
TEST_F(InfoSyncPushes, APushedLockPatternStaysOutOfTheTrafficLog)
{
    UserPrivateSyncResponse push;
    push.set_username(account().toStdString());
    push.set_versioncode(1);
    push.set_applockpattern("1-4-7-8-9");
    // Turning the switch over gives the push a real change to apply.
    push.set_velkidsearch(!settings().searchMeByVelkId);
    // Kept, because the log is searched for exactly this text further down.
    const QString text = requestText(push);
    forgeText(*phone, propertyXml("presence.privateprop.update.info", text));
    // Once the own user's change is reported, the presence has been received, so the log can be
    // read.
    ASSERT_TRUE(seenAll({"self"}));

    QFile log(XmppManager::instance()->client().logger()->logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray written = log.readAll();
    // Shows that received presences do get into this file. Without it the next check would also
    // pass on an empty log.
    EXPECT_TRUE(written.contains(" RECEIVED <presence"));
    // Looks for the base64 text, the form in which the pattern travels. The plain digits would not
    // be found even if the whole stanza had been logged.
    EXPECT_FALSE(written.contains(text.toLatin1()));
}

TEST_F(InfoSyncPushes, OwnNicknameReachesFriendsThroughTheirNotice)
{
    // Forgets what bruno received in earlier tests, so that an old presence from u1001 cannot
    // match.
    bruno->elements.clear();
    ASSERT_TRUE(XmppManager::instance()->setUserPublicNickname(QStringLiteral("Ada L.")));
    const QDomElement pushed = bruno->waitFor([](const QDomElement &e) {
        // The sender is compared without its resource, as the notice may come from the bare
        // address or from one of the account's devices.
        return e.tagName() == QLatin1String("presence") && !e.firstChildElement("properties").isNull()
               && KXmppUtils::jidToBareJid(e.attribute("from")) == account() + QLatin1Char('@') + server->domain();
    });
    ASSERT_FALSE(pushed.isNull());
    const QDomElement value = pushed.firstChildElement("properties").firstChildElement("property").firstChildElement("value");
    UserPublicPresenceMessage notice;
    const QByteArray bytes = QByteArray::fromBase64(value.text().toLatin1());
    ASSERT_TRUE(notice.ParseFromArray(bytes.constData(), bytes.size()));
    EXPECT_EQ(notice.username(), "u1001");
    EXPECT_EQ(notice.update_fields().nickname(), "Ada L.");
    // Only the changed field is announced; one that was not touched is absent and not sent as
    // empty.
    EXPECT_FALSE(notice.update_fields().has_duty());
}

TEST_F(InfoSyncPushes, AnAliasComesBackToAFreshSignIn)
{
    XmppManager *manager = XmppManager::instance();
    bool set = false;
    // A refused alias leaves set false, so the wait below runs out and the test stops before
    // signing out.
    const QMetaObject::Connection done = QObject::connect(
        manager, &XmppManager::setUserAliasResult, [&](bool ok, const QString &, const QString &) { set = ok; });
    ASSERT_TRUE(manager->setUserAlias(QStringLiteral("u1003"), QStringLiteral("Chiara R.")));
    ASSERT_TRUE(waitUntil([&] { return set; }, 10000));
    QObject::disconnect(done);

    // Signed out, the account's local data gone: the next sign-in's full
    // sync brings the alias again.
    signOut();
    manager->resetSyncState();
    // The session has ended before its stores are deleted. The new ones go into the same static
    // pointer, so the suite's teardown deletes these.
    delete stores;
    stores = new AccountStores(server->domain());
    ASSERT_TRUE(stores->isOpen());
    // Without this the last check would prove nothing, as the alias could be a leftover of the
    // local data.
    ASSERT_TRUE(XmppPeerStorage::instance()->user(QStringLiteral("u1003"))->alias().isEmpty());
    bool fetched = false;
    // Connected ahead of the sign-in again, and the alias is read only after the full sync has
    // been reported, since it comes from the server.
    const QMetaObject::Connection settled =
        QObject::connect(manager, &XmppManager::allSyncFetched, [&] { fetched = true; });
    ASSERT_TRUE(signIn());
    EXPECT_TRUE(waitUntil([&] { return fetched; }, 30000));
    QObject::disconnect(settled);
    EXPECT_EQ(XmppPeerStorage::instance()->user(QStringLiteral("u1003"))->alias(), QStringLiteral("Chiara R."));
}
