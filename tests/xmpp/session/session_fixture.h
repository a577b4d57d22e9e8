#pragma once

#include "devserver/org_rig.h"

#include "xmpp/session/xmppmanager.h"

#include <QDateTime>
#include <QTemporaryDir>

// The process's one session manager, made once for the test program, and
// the local organisation server with the demo accounts. The manager's
// client signs in as u1001.
class SessionCore : public DemoServerSuite
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static QString account() { return QStringLiteral("u1001"); }
    static QString password() { return QStringLiteral("demo-1001"); }
    static KXmppConfiguration configuration();
    // Bounded; true once the manager's client is connected.
    static bool signIn();
    static void signOut();

    // Just before the manager was made.
    static QDateTime startedAt;
};

// The signed-in account's local stores in a scratch folder: its database
// open, u1001 signed in, u1001 to u1003 known, u1002 and u1003 contacts, and
// the group u1001_1 of all three, owned by u1001. Closed and emptied by the
// destructor.
class AccountStores
{
public:
    explicit AccountStores(const QString &domain);
    ~AccountStores();
    bool isOpen() const { return m_open; }

private:
    QTemporaryDir m_folder;
    bool m_open = false;
};
