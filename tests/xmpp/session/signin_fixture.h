#pragma once

#include "support/dev_server.h"

#include "xmpp/session/xmppmanager.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

// The order in which the manager's sign-in signals fire: "p<progress>" for
// every progress write, the signal's name for the others, failure signals
// with their code and text ("loginFailed 401 text").
class SignInRecorder : public QObject
{
public:
    explicit SignInRecorder(Xmpp::XmppManager *manager);

    QStringList events;
    int count(const QString &event) const { return events.count(event); }
    // Index of the first event starting with prefix; -1 when none.
    int indexOf(const QString &prefix) const;
    bool waitFor(const QString &prefix, int timeoutMs = 20000) const;
};

// Lets the event loop run: for what must not happen meanwhile.
void settle(int ms);

// One organisation server for the test program (refusals by a second
// challenge, as the organisation's own server does) and the process's one
// session manager, whose server information points at it. Each test starts
// signed out with no session data.
class SignInSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static Xmpp::XmppManager *manager() { return Xmpp::XmppManager::instance(); }
    static QString account() { return QStringLiteral("u1001"); }
    static QString password() { return QStringLiteral("demo-1001"); }
    // Logs out and waits until the stream is down; forgets the session.
    static void signOut();
    // A password login as u1001 driven up to loginSucceed.
    static bool signInFirstTime(SignInRecorder &recorder);

    static DevServer *server;
    // The identity private key of the account's bundle on the server.
    static QByteArray ownPrivateKey;
};
