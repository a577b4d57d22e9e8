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

#include "kxmpp/kxmppelement.h"
#include "kxmpp/kxmpppresence.h"

#include <QDomDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Xmpp;

namespace {

// One presence notice: its namespace path and its payload's base64 text.
struct Notice
{
    QString path;
    QString text;
};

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

class PushedNotices : public SessionCore
{
protected:
    static void SetUpTestSuite()
    {
        SessionCore::SetUpTestSuite();
        stores = new AccountStores(server->domain());
        ASSERT_TRUE(stores->isOpen());
        ASSERT_TRUE(signIn());
        bruno = new OrgRig(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("pc"));
        phone = new OrgRig(*server, account(), password(), QStringLiteral("phone"));
        ASSERT_TRUE(bruno->signedIn() && phone->signedIn());
    }
    static void TearDownTestSuite()
    {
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
        connections = {
            QObject::connect(manager, &XmppManager::deleteSessionReceived,
                             [this](const QString &p) { seen.append("deleted " + p); }),
            QObject::connect(manager, &XmppManager::cleanSessionUnreadReceived,
                             [this](const QString &p) { seen.append("read " + p); }),
            QObject::connect(manager, &XmppManager::deleteLocalMsgReceived,
                             [this](const QString &p, const QStringList &ids) {
                                 seen.append("removed " + p + " " + ids.join(','));
                             }),
            QObject::connect(manager, &XmppManager::groupAttentionMsgsSetByPresence,
                             [this](const QString &g, const QList<quint64> &n, bool on) {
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
        for (const auto &connection : connections)
            QObject::disconnect(connection);
    }

    static QString numbers(const QList<quint64> &list)
    {
        QStringList texts;
        for (const quint64 n : list)
            texts.append(QString::number(n));
        return texts.join(',');
    }

    static bool push(const Notice &notice)
    {
        const QJsonObject body{{"account", account()}, {"path", notice.path}, {"text", notice.text}};
        return server->control(QStringLiteral("push-notice"), body).value("ok").toBool();
    }

    // The notice as a directed presence from a rig to the manager's client.
    static void forge(OrgRig &from, const Notice &notice)
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QStringLiteral("<x xmlns='%1%2'>%3</x>")
                                            .arg(server->namespaceBase(), notice.path, notice.text),
                                        true));
        KXmppPresence presence;
        presence.setTo(account() + QLatin1Char('@') + server->domain() + QStringLiteral("/core"));
        presence.setExtensions({KXmppElement(document.documentElement())});
        ASSERT_TRUE(from.rig.client->sendPacket(presence));
    }

    // Bounded: true once the count of lines holding the text reached n.
    static bool logHolds(const LogCapture &log, const QString &text, int n)
    {
        return waitUntil([&] { return log.text().count(text) >= n; }, 10000);
    }

    // One "deleted" line for each chat held but the one with oneself.
    static QStringList everyChatDeleted()
    {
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
    const quint64 seqNo = 7;
    ASSERT_TRUE(XmppMessageStorage::instance()->createTipsMessage(QStringLiteral("u1002"), 51, id, QString(), QString(),
                                                                  QString(), QString(), false, QStringLiteral("kept"),
                                                                  QString(), QString::number(seqNo)));
    const quint64 big = (quint64(1) << 40) + 3;
    struct Case
    {
        Notice notice;
        QStringList expected;
    };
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
        seen.clear();
        ASSERT_TRUE(push(c.notice)) << qPrintable(c.notice.path);
        // A marker notice behind it: once it is seen, the case's own effect
        // (or its absence) has been settled too.
        ASSERT_TRUE(push(read("u1001_u1002")));
        ASSERT_TRUE(waitUntil([&] { return seen.contains(QStringLiteral("read u1002")); }, 10000))
            << qPrintable(c.notice.path);
        QStringList effect = seen;
        effect.removeAll(QStringLiteral("read u1002"));
        EXPECT_EQ(effect, c.expected) << qPrintable(c.notice.path) << " " << qPrintable(seen.join('|'));
    }
}

TEST_F(PushedNotices, ASessionDeletedOnAnotherDeviceIsDeletedHere)
{
    ChatSessionDeleteRequest request;
    request.set_sessionid("u1001_u1003");
    const QString ns = server->namespaceBase() + QStringLiteral("/protocol/xmpp/iq/session#delete");
    const QString id = phone->sendIq(QStringLiteral("set"),
                                     QStringLiteral("<session xmlns='%1'><req>%2</req></session>").arg(ns, requestText(request)));
    ASSERT_FALSE(phone->waitForIq(id).isNull());
    EXPECT_TRUE(waitUntil([&] { return seen.contains(QStringLiteral("deleted u1003")); }, 10000));
}

TEST_F(PushedNotices, NoticesFromAnyoneButTheDomainAreDropped)
{
    const QList<Notice> notices = {deleted("u1001_u1002"), read("u1001_u1002"), removed("u1001_u1002", {7}),
                                   clearAll("u1001"), attention("u1001_u1001_1", {5}, false),
                                   pinned("u1001_u1001_1", {2})};
    LogCapture log;
    int forged = 0;
    for (OrgRig *rig : {bruno, phone})
        for (const Notice &n : notices) {
            forge(*rig, n);
            ++forged;
        }
    EXPECT_TRUE(logHolds(log, QStringLiteral("not an accepted sender"), forged)) << qPrintable(log.text());
    EXPECT_EQ(seen, QStringList());
    // The payload never reaches the log, only the route and the sender.
    EXPECT_FALSE(log.text().contains(notices.first().text));
}

