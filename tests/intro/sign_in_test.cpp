// The login page's sign-in route against the local organisation server:
// discovery first, the password and code routes, the refusals with their
// texts, and what is left on the machine afterwards.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>

#include "intro/sign_in.h"
#include "intro_fixture.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/savedaccounts.h"

using Xmpp::XmppManager;

namespace {

XmppManager* session() {
    return XmppManager::instance();
}

// No stream and no attempt to make one, for a while.
bool staysDown(int ms) {
    bool started = false;
    const auto watch = QObject::connect(session(), &XmppManager::velkConnectStateChanged, [&] {
        started = started || session()->connectProgress == XmppManager::ProgressServerExchange;
    });
    waitUntil([] { return false; }, ms);
    QObject::disconnect(watch);
    return !started && session()->connectState() == XmppManager::NotConnected;
}

}  // namespace

class SignInTest : public IntroSuite {};

TEST_F(SignInTest, ThePasswordRouteDiscoversSignsInAndRemembersThePassword) {
    ASSERT_TRUE(XmppServerInfo::instance()->xmppIp.isEmpty());
    SignIn signIn;
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), true));
    EXPECT_FALSE(signIn.startPassword(QStringLiteral("u1002"), QStringLiteral("demo-1002"), false));
    QString text;
    ASSERT_TRUE(finishes(signIn, &text)) << qPrintable(text);
    EXPECT_EQ(XmppServerInfo::instance()->xmppDomain, server->domain());
    EXPECT_EQ(session()->connectState(), XmppManager::Connected);

    Xmpp::SavedAccounts* accounts = Xmpp::SavedAccounts::instance();
    EXPECT_EQ(accounts->lastAccount(), "u1001");
    EXPECT_TRUE(accounts->recentAccounts().contains("u1001"));
    EXPECT_EQ(accounts->loginType("u1001"), "DRUV-DESKTOP-SIGNATURE-PWD");
    EXPECT_EQ(accounts->passwordSavedDuration("u1001"), SignIn::kRememberedPasswordMs);
    EXPECT_EQ(accounts->password("u1001"), password());
    EXPECT_TRUE(accounts->isPasswordValid("u1001"));
}

TEST_F(SignInTest, APasswordNotRememberedIsNotKept) {
    SignIn signIn;
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1002"), QStringLiteral("demo-1002"), false));
    QString text;
    ASSERT_TRUE(finishes(signIn, &text)) << qPrintable(text);
    Xmpp::SavedAccounts* accounts = Xmpp::SavedAccounts::instance();
    EXPECT_EQ(accounts->lastAccount(), "u1002");
    EXPECT_EQ(accounts->passwordSavedDuration("u1002"), 0);
    EXPECT_TRUE(accounts->password("u1002").isEmpty());
    EXPECT_FALSE(accounts->isPasswordValid("u1002"));
}

// Each refusal shows its text, stops the session and lets the page try
// again; the attempt after the table goes through.
TEST_F(SignInTest, RefusalsShowTheirTextAndLeaveNothingReconnecting) {
    struct Case {
        QString account;
        QString password;
        // The second challenge the server refuses with; empty: none.
        QString refusal;
        QString shown;
    };
    const QList<Case> cases = {
        {"u1001", "wrong", QString(), langText(lng_bad_password)},
        {"u9999", "whatever", QString(), langText(lng_bad_password)},
        // The server's refusals of an account it does not let in.
        {"u1001", "refused", "result=\"failed-accountlocked\"", langText(lng_user_locked)},
        {"u1001", "refused", "result=\"failed-sessionsexceeded\"", langText(lng_max_login_sessions)},
        {"u1001", "refused",
         "result=\"failed-x\",errorinfo={\"errorcode\":7,\"description\":\"Five desktops at once\"}",
         "Five desktops at once"},
    };
    SignIn signIn;
    for (const Case& c : cases) {
        if (!c.refusal.isEmpty()) {
            ASSERT_TRUE(server->control("sasl-refusal", QJsonObject{{"text", c.refusal}}).value("ok").toBool());
        }
        ASSERT_TRUE(signIn.startPassword(c.account, c.password, false)) << qPrintable(c.refusal);
        QString text;
        EXPECT_FALSE(finishes(signIn, &text));
        EXPECT_EQ(text, c.shown) << qPrintable(c.refusal);
        EXPECT_FALSE(signIn.running());
        EXPECT_TRUE(staysDown(1500)) << qPrintable(c.refusal);
        server->control(QStringLiteral("sasl-refusal"));
    }
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), false));
    QString text;
    EXPECT_TRUE(finishes(signIn, &text)) << qPrintable(text);
}

TEST_F(SignInTest, AFailedDiscoveryIsShownAndTheNextTryDiscoversAgain) {
    // Nothing listens on the application server's port once it is taken
    // from the deployment: a port of this server's that speaks no HTTPS.
    Xmpp::deploymentSettings().discoveryHost = QStringLiteral("127.0.0.1:%1").arg(server->port());
    SignIn signIn;
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), false));
    QString text;
    EXPECT_FALSE(finishes(signIn, &text));
    EXPECT_EQ(text, langText(lng_velk_error_server_discovery));
    EXPECT_TRUE(XmppServerInfo::instance()->xmppIp.isEmpty());

    Xmpp::deploymentSettings().discoveryHost = discoveryHost;
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), false));
    EXPECT_TRUE(finishes(signIn, &text)) << qPrintable(text);
}

TEST_F(SignInTest, AServerStoppedAfterDiscoveryIsABadNetwork) {
    SignIn signIn;
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), false));
    QString text;
    ASSERT_TRUE(finishes(signIn, &text)) << qPrintable(text);
    signOut();
    server->stop();
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), false));
    EXPECT_FALSE(finishes(signIn, &text));
    EXPECT_EQ(text, langText(lng_bad_network));
    EXPECT_TRUE(staysDown(1500));
    ASSERT_TRUE(server->start()) << qPrintable(server->errorString());
}

TEST_F(SignInTest, ACertificateOfAnotherAuthorityNeverSignsIn) {
    // Discovered through the right authority first.
    SignIn signIn;
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), false));
    QString text;
    ASSERT_TRUE(finishes(signIn, &text)) << qPrintable(text);
    signOut();
    bool signedIn = false;
    QObject::connect(session(), &XmppManager::loginSucceed, &signIn, [&] { signedIn = true; });
    Xmpp::deploymentSettings().caCertificates = {server->otherCertificate()};
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), false));
    EXPECT_FALSE(finishes(signIn, &text));
    EXPECT_EQ(text, langText(lng_security_ssl_fatal_error));
    EXPECT_TRUE(staysDown(1500));
    EXPECT_FALSE(signedIn);
}

// The stream of the first account ends after the server let it in but
// before its sign-in finished (its own key bundle not yet answered): the
// next account's sign-in is a first one of its own, with its database step,
// not a reconnect of the account that failed.
TEST_F(SignInTest, ASignInThatFailsAfterTheLoginLeavesNothingForTheNextAccount) {
    ASSERT_TRUE(server->setIqFault(DevServer::IqFault::unanswered(QStringLiteral("/protocol/xmpp/iq/keysbundlequery"), 1)));
    SignIn signIn;
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), false));
    ASSERT_TRUE(waitUntil([] { return XmppManager::currentUsername() == "u1001"; }, 20000));
    ASSERT_TRUE(server->endSessions(QStringLiteral("u1001"), QStringLiteral("Signed in on another desktop")));
    QString text;
    EXPECT_FALSE(finishes(signIn, &text));
    EXPECT_TRUE(staysDown(1500));
    server->clearFaults();

    bool databaseStep = false, reconnected = false;
    QObject::connect(session(), &XmppManager::upgradingDB, &signIn, [&] { databaseStep = true; });
    QObject::connect(session(), &XmppManager::reloginSucceed, &signIn, [&] { reconnected = true; });
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1002"), QStringLiteral("demo-1002"), false));
    EXPECT_TRUE(finishes(signIn, &text)) << qPrintable(text);
    EXPECT_EQ(XmppManager::currentUsername(), "u1002");
    EXPECT_TRUE(databaseStep);
    EXPECT_FALSE(reconnected);
    EXPECT_EQ(Xmpp::SavedAccounts::instance()->lastAccount(), "u1002");
}

TEST_F(SignInTest, TheCodeRouteSignsInWithTheLoginSessionItWasGranted) {
    SignIn signIn;
    bool requested = false;
    QObject::connect(&signIn, &SignIn::codeRequested, [&] { requested = true; });
    EXPECT_FALSE(signIn.startCode(password(), false));
    ASSERT_TRUE(signIn.requestCode(QStringLiteral("u1003")));
    ASSERT_TRUE(waitUntil([&] { return requested; }, 20000));
    EXPECT_TRUE(signIn.hasCodeSession());
    EXPECT_FALSE(server->rows(QStringLiteral("login_sessions")).isEmpty());
    // The local server's code is the account's password.
    ASSERT_TRUE(signIn.startCode(QStringLiteral("demo-1003"), false));
    QString text;
    ASSERT_TRUE(finishes(signIn, &text)) << qPrintable(text);
    Xmpp::SavedAccounts* accounts = Xmpp::SavedAccounts::instance();
    EXPECT_EQ(accounts->lastAccount(), "u1003");
    EXPECT_EQ(accounts->loginType("u1003"), "DRUV-DESKTOP");
    EXPECT_TRUE(accounts->password("u1003").isEmpty());
    EXPECT_FALSE(signIn.hasCodeSession());
}

TEST_F(SignInTest, ACodeRequestForAnUnknownAccountShowsTheServersText) {
    SignIn signIn;
    ASSERT_TRUE(signIn.requestCode(QStringLiteral("u9999")));
    QString text;
    EXPECT_FALSE(finishes(signIn, &text));
    EXPECT_EQ(text, "no such account");
    EXPECT_FALSE(signIn.hasCodeSession());
}

// Runs last in its file: whatever the tests before it did, no file of the
// working folder holds a password in any of its usual encodings.
TEST_F(SignInTest, AfterwardsNoFileOfTheWorkingFolderHoldsAPassword) {
    SignIn signIn;
    ASSERT_TRUE(signIn.startPassword(QStringLiteral("u1001"), password(), true));
    QString text;
    ASSERT_TRUE(finishes(signIn, &text)) << qPrintable(text);
    signOut();
    QList<QByteArray> forms;
    for (const QString& secret : {password(), QStringLiteral("demo-1002"), QStringLiteral("demo-1003")}) {
        const QByteArray utf8 = secret.toUtf8();
        forms << utf8 << utf8.toBase64() << utf8.toHex()
              << QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
    }
    int files = 0;
    QDirIterator it(folder().path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        ++files;
        const QByteArray bytes = file.readAll();
        for (const QByteArray& form : forms) {
            EXPECT_FALSE(bytes.contains(form)) << qPrintable(it.filePath()) << " holds " << form.constData();
        }
    }
    EXPECT_GT(files, 2);
}
