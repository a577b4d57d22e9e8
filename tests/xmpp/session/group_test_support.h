#pragma once

#include "session_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "support/dev_server.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/resulthandlers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSharedPointer>

// What the session's group tests share: the manager signed in with its
// user known, a caller's result handler that keeps the outcome kinds it is
// given, and the server's member table.

// The manager signed in as the fixture's account, which it knows as the
// current user, with no server fault left over.
class SignedInSession : public SessionCore
{
protected:
    void SetUp() override
    {
        SessionCore::SetUp();
        XmppServerInfo::instance()->xmppDomain = server->domain();
        ASSERT_TRUE(signIn());
        Xmpp::setSignedInUser(account());
        server->clearFaults();
    }
    void TearDown() override { server->clearFaults(); }

    Xmpp::XmppManager &manager() { return *Xmpp::XmppManager::instance(); }
};

// A caller's result handler that keeps the outcome kinds it is given.
class HandlerOutcomes : public Xmpp::XmppAbstractResultHandler
{
public:
    QList<int> kinds;
    void iqResult(int kind, const KXmppIq &) override { kinds.append(kind); }
    void messageResult(int, const QString &) override {}
    void controlResult(int, const QString &, const QString &) override {}
};

// The handler's first outcome, waited for (bounded); -1 when none came.
inline int outcomeOf(const QSharedPointer<HandlerOutcomes> &outcomes)
{
    return waitUntil([&] { return !outcomes->kinds.isEmpty(); }, 15000) ? outcomes->kinds.first() : -1;
}

// The role of each member of a group as the server stored it.
inline QMap<QString, QString> serverRoles(DevServer &server, const QString &group)
{
    QMap<QString, QString> roles;
    for (const QJsonValue &row : server.rows(QStringLiteral("group_members"))) {
        if (row[QStringLiteral("group_id")].toString() == group)
            roles.insert(row[QStringLiteral("account")].toString(), row[QStringLiteral("role")].toString());
    }
    return roles;
}

// The account-sync changes the server noted for an account's list of a
// kind (3 friends, 4 groups), as "item op" in the order they were made.
inline QStringList syncChanges(DevServer &server, const QString &account, int kind)
{
    QStringList changes;
    for (const QJsonValue &row : server.rows(QStringLiteral("sync_changes"))) {
        if (row[QStringLiteral("account")].toString() == account && row[QStringLiteral("kind")].toInt() == kind)
            changes << row[QStringLiteral("item")].toString() + QLatin1Char(' ') + row[QStringLiteral("op")].toString();
    }
    return changes;
}
