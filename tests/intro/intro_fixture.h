#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include "support/dev_server.h"

class SignIn;

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// One local organisation server with the demo data for the test program
// (refusals by a second challenge, as the organisation's own server does),
// a working folder of its own, and a deployment file written for the
// server and read by the program's own reader, so that the session finds
// the server by discovery as the messenger does. Each test starts signed
// out, with no server information and no saved account.
class IntroSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Logs out, waits until the stream is down and forgets the session.
    static void signOut();
    // Bounded: the sign-in's end, true when it succeeded; *text gets a
    // refusal's text.
    static bool finishes(SignIn& signIn, QString* text = nullptr, int timeoutMs = 30000);
    // The styles at 100 %, once, and the login screens' toolkit hooks.
    static void startScreens();
    // Lets the event loop run for what must not happen meanwhile.
    static void settle(int ms);
    // The demo password of u1001, the account most tests sign in.
    static QString password() { return QStringLiteral("demo-1001"); }

    static DevServer* server;
    // The working folder, kept until the program ends (its log stays open).
    static QTemporaryDir& folder();
    static QString discoveryHost;
};
