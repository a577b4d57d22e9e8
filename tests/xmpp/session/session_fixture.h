#pragma once

#include "devserver/org_rig.h"

#include "xmpp/session/xmppmanager.h"

#include <QDateTime>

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
