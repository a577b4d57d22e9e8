// Signing in to the local organisation server through the session manager:
// the chain of a first connection and of a reconnect, logout, and every way
// a sign-in fails.

#include "signin_fixture.h"

#include "kxmpp/stream/client_rig.h"
#include "support/log_capture.h"
#include "lang/langtext.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/savedaccounts.h"

#include "kxmpp/kxmppclientextension.h"
#include "kxmpp/kxmpppingiq.h"
#include "kxmpp/kxmpprostermanager.h"

#include "core/working_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <utility>

namespace {

using Xmpp::XmppManager;

// The events of the first connection up to the database step, in order.
const QStringList firstConnection = {"p3", "p4", "connectionChanged", "p6", "upgradingDB",
                                     "p7", "upgradedDB", "loginSucceed"};

QStringList upTo(const QStringList &events, const QString &last)
{
    const int end = events.indexOf(last);
    return end < 0 ? events : QStringList(events.mid(0, end + 1));
}

TEST_F(SignInSuite, AFirstConnectionRunsTheChainInOrderUpToTheSessionServices)
{
    Xmpp::SavedAccounts::instance()->add(account());
    Xmpp::SavedAccounts::instance()->setPassword(account(), QStringLiteral("remembered-before"));
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder)) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(upTo(recorder.events, "loginSucceed"), firstConnection);
    // A password sign-in renews the password the account remembers.
    EXPECT_EQ(Xmpp::SavedAccounts::instance()->password(account()), password());
    EXPECT_EQ(recorder.count("reloginSucceed"), 0);
    EXPECT_EQ(XmppManager::currentUsername(), account());
    EXPECT_TRUE(XmppManager::previousUsername().isEmpty());
    const QString token = manager()->client().configuration().serverParameters().value("access_token");
    EXPECT_EQ(token.size(), 32);
    EXPECT_EQ(manager()->loginAccessToken(), token);
    EXPECT_TRUE(manager()->hasPeerKeyBundle(account()));

    // The dialog list's load task asks for the data; the all-sync is the
    // info-sync manager's, so the test announces it.
    QStringList sipCalls;
    XmppManager::CallServices calls;
    calls.startSipUserAgent = [&](const QString &host, const QString &user, quint16 port) {
        sipCalls << QStringLiteral("%1 %2 %3").arg(host, user).arg(port);
    };
    manager()->setCallServices(calls);
    XmppServerInfo::instance()->conferenceByOpenMcu = true;
    XmppServerInfo::instance()->mcuIp = QStringLiteral("127.0.0.1");
    XmppServerInfo::instance()->mcuPort = 5070;
    EXPECT_TRUE(manager()->fetchAllData());
    EXPECT_EQ(manager()->connectProgress, XmppManager::ProgressFetchingData);
    ASSERT_TRUE(waitUntil([&] { return manager()->client().rosterManager()->isRosterReceived(); }));
    emit manager()->allSyncFetched();
    ASSERT_TRUE(recorder.waitFor("peersGroupsFetched")) << qPrintable(recorder.events.join(", "));
    // The bot sync's own follow-up runs before this recorder hears of it.
    EXPECT_GE(recorder.indexOf("fetchAllBotInfoResult 0"), 0);
    EXPECT_EQ(recorder.indexOf("peersContactsFetched") + 1, recorder.indexOf("peersGroupsFetched"));
    EXPECT_EQ(sipCalls, QStringList{"127.0.0.1 u1001 5070"});
    // The session services ask for the cloud notebook's capacity.
    EXPECT_TRUE(waitUntil([&] {
        for (const QJsonValue &row : server->rows(QStringLiteral("received")))
            if (row.toObject().value("stanza").toString().contains("seaweedfscapacity"))
                return true;
        return false;
    }));
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->bot("bot_weather"));
    XmppServerInfo::instance()->conferenceByOpenMcu = false;
    manager()->setCallServices({});

    // A bot sync answer for another request changes nothing.
    recorder.events.clear();
    emit manager()->fetchAllBotInfoResult(QStringLiteral("not-the-sync"), 0, QString());
    EXPECT_EQ(recorder.count("peersContactsFetched"), 0);
}

// Takes the first roster answer away, as a server that never answers would.
class RosterSwallower : public KXmppClientExtension
{
public:
    bool handleStanza(const QDomElement &element) override
    {
        if (swallowed || element.tagName() != "iq"
            || element.firstChildElement("query").namespaceURI() != "jabber:iq:roster")
            return false;
        swallowed = true;
        return true;
    }
    bool swallowed = false;
};

TEST_F(SignInSuite, ARosterThatIsNotAnsweredIsAskedForAgain)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    Xmpp::deploymentSettings().rosterRetrySeconds = 1;
    auto *swallower = new RosterSwallower;
    ASSERT_TRUE(manager()->client().insertExtension(0, swallower));
    LogCapture log;
    manager()->fetchAllData();
    ASSERT_TRUE(waitUntil([&] { return manager()->client().rosterManager()->isRosterReceived(); }, 15000))
        << qPrintable(log.text());
    EXPECT_TRUE(swallower->swallowed);
    EXPECT_TRUE(log.contains("roster not answered, asking again (1)"));
    settle(2500);
    EXPECT_FALSE(log.contains("asking again (2)"));
    Xmpp::deploymentSettings().rosterRetrySeconds = 15;
}

TEST_F(SignInSuite, AReconnectAfterADropSkipsTheDatabaseAndSaysRelogin)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    recorder.events.clear();
    // The account signed in without "Remember password", as the login page
    // leaves it: the reconnect must not put the password on the disk.
    Xmpp::SavedAccounts::instance()->add(account());
    Xmpp::SavedAccounts::instance()->setPassword(account(), QString());
    // What only this connection saw is forgotten when it drops, and the
    // message tracker stops counting down meanwhile.
    Xmpp::XmppMessageStorage::instance()->stampRequest(QStringLiteral("deleted-before-the-drop"));
    Xmpp::XmppPeerStorage::instance()->noteGroupCreated(QStringLiteral("u1001_77"));
    QStringList whileDown;
    QObject watcher;
    QObject::connect(manager(), &XmppManager::connectionChanged, &watcher, [&] {
        if (!manager()->loginAccessToken().isEmpty())
            return;
        whileDown << QStringLiteral("requested %1").arg(Xmpp::XmppMessageStorage::instance()->isRecentlyRequested(
                         QStringLiteral("deleted-before-the-drop")))
                  << QStringLiteral("created %1").arg(
                         Xmpp::XmppPeerStorage::instance()->isGroupJustCreated(QStringLiteral("u1001_77")))
                  << QStringLiteral("suspended %1").arg(manager()->messageManager().isSuspended());
    });
    ASSERT_TRUE(server->dropAfter(account(), 1));
    KXmppPingIq ping;
    ping.setTo(server->domain());
    ASSERT_TRUE(manager()->client().sendPacket(ping));
    ASSERT_TRUE(recorder.waitFor("reloginSucceed", 30000)) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(recorder.events.first(), "p5");
    EXPECT_GE(recorder.indexOf("loginFailed 9999"), 0);
    EXPECT_EQ(recorder.count("upgradingDB"), 0);
    EXPECT_EQ(recorder.count("loginSucceed"), 0);
    EXPECT_EQ(XmppManager::previousUsername(), account());
    EXPECT_EQ(manager()->connectProgress, XmppManager::ProgressFetchingData);
    EXPECT_EQ(whileDown.mid(0, 3), QStringList({"requested 0", "created 0", "suspended 1"}));
    EXPECT_FALSE(manager()->messageManager().isSuspended());
    EXPECT_TRUE(Xmpp::SavedAccounts::instance()->password(account()).isEmpty());
}

TEST_F(SignInSuite, AContactLeavingTheRosterTakesTheConversationAlong)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    peers->addUser(Xmpp::User(QStringLiteral("u1002")), false);
    peers->addContactId(QStringLiteral("u1002"), false);
    for (const char *id : {"left-1", "left-2"}) {
        auto *message = new Xmpp::Message(QString::fromLatin1(id));
        message->setWith(QStringLiteral("u1002"));
        message->setSrc(QStringLiteral("u1002"));
        message->setType(Xmpp::Message::Text);
        message->setChatType(Xmpp::Message::SingleChat);
        message->setContent(QStringLiteral("hello"));
        message->setDir(Xmpp::Message::Recv);
        message->setTimestamp(QString::number(QDateTime::currentMSecsSinceEpoch()));
        Xmpp::XmppMessageStorage::instance()->addMessage(QStringLiteral("u1002"), message);
    }
    ASSERT_EQ(peers->peer(QStringLiteral("u1002"))->lastMessage(), "left-2");
    emit manager()->client().rosterManager()->itemRemoved(QStringLiteral("u1002@") + server->domain());
    EXPECT_FALSE(peers->isContact(QStringLiteral("u1002")));
    EXPECT_TRUE(peers->peer(QStringLiteral("u1002"))->lastMessage().isEmpty());
    for (const char *id : {"left-1", "left-2"})
        EXPECT_TRUE(Xmpp::XmppMessageStorage::instance()->isRecentlyRequested(QString::fromLatin1(id))) << id;
    // A removal without a user name changes nothing.
    emit manager()->client().rosterManager()->itemRemoved(QStringLiteral("@") + server->domain());
}

TEST_F(SignInSuite, AfterLogoutNoNewConnectionIsMade)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    recorder.events.clear();
    EXPECT_TRUE(manager()->logout());
    EXPECT_EQ(recorder.events.mid(0, 2), QStringList({"logoutSucceed", "p2"}));
    ASSERT_TRUE(waitUntil([&] { return manager()->connectState() == XmppManager::NotConnected; }));
    EXPECT_TRUE(waitUntil([&] { return manager()->loginAccessToken().isEmpty(); }));
    settle(3000);
    EXPECT_EQ(manager()->connectState(), XmppManager::NotConnected);
    EXPECT_EQ(recorder.count("p4"), 0);
}

// Opening or upgrading the account's database may take a while; the user
// may log out meanwhile (or a refused sign-in logs itself out).
TEST_F(SignInSuite, ALogoutWhileTheDatabaseOpensReportsNoSignIn)
{
    SignInRecorder recorder(manager());
    {
        QObject watcher;
        // As the window's logout does: the session, then its data.
        QObject::connect(manager(), &XmppManager::upgradingDB, &watcher, [] {
            manager()->logout();
            XmppManager::clearSessionData();
        });
        ASSERT_TRUE(manager()->passwordLogin(account(), password(), "desk", false));
        ASSERT_TRUE(recorder.waitFor("logoutSucceed")) << qPrintable(recorder.events.join(", "));
        ASSERT_TRUE(waitUntil([&] { return manager()->connectState() == XmppManager::NotConnected; }));
        settle(2000);
    }
    EXPECT_EQ(recorder.count("upgradedDB"), 0) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(recorder.count("loginSucceed"), 0);
    EXPECT_EQ(manager()->connectProgress, int(XmppManager::ProgressStopped));

    // The next sign-in is reported once, as a first one.
    recorder.events.clear();
    ASSERT_TRUE(signInFirstTime(recorder));
    settle(500);
    EXPECT_EQ(recorder.count("loginSucceed"), 1) << qPrintable(recorder.events.join(", "));
}

// The login page's own logout after a refusal (the connection broke while
// the database opened) leaves the session data as it is: the next sign-in,
// of the same account or another, is still a first one.
TEST_F(SignInSuite, ASignInAfterARefusedOneWhoseDatabaseStepBeganIsAFirstOne)
{
    SignInRecorder recorder(manager());
    {
        QObject watcher;
        QObject::connect(manager(), &XmppManager::upgradingDB, &watcher, [] { manager()->logout(); });
        ASSERT_TRUE(manager()->passwordLogin(account(), password(), "desk", false));
        ASSERT_TRUE(recorder.waitFor("logoutSucceed")) << qPrintable(recorder.events.join(", "));
        ASSERT_TRUE(waitUntil([&] { return manager()->connectState() == XmppManager::NotConnected; }));
        settle(1000);
    }
    recorder.events.clear();
    ASSERT_TRUE(signInFirstTime(recorder)) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(recorder.count("upgradingDB"), 1);
    EXPECT_EQ(recorder.count("reloginSucceed"), 0);
    EXPECT_TRUE(XmppManager::previousUsername().isEmpty());
}

// The own key bundle may be answered twice for one sign-in: the query of a
// connection that dropped is sent again on the next one beside that one's
// own. Only the first answer opens the databases.
TEST_F(SignInSuite, ASecondOwnBundleAnswerStartsNoSecondDatabaseStep)
{
    SignInRecorder recorder(manager());
    {
        QObject watcher;
        bool answeredAgain = false;
        QObject::connect(manager(), &XmppManager::upgradingDB, &watcher, [&answeredAgain] {
            if (!std::exchange(answeredAgain, true))
                manager()->queryMyKeyBundle(0);
        });
        ASSERT_TRUE(signInFirstTime(recorder)) << qPrintable(recorder.events.join(", "));
        // And once the databases are open.
        manager()->queryMyKeyBundle(0);
        settle(1000);
    }
    EXPECT_EQ(recorder.count("upgradingDB"), 1) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(recorder.count("loginSucceed"), 1);
    EXPECT_EQ(recorder.count("reloginSucceed"), 0);
    EXPECT_EQ(manager()->connectProgress, int(XmppManager::ProgressDatabaseReady));
}

TEST_F(SignInSuite, ASecondPasswordLoginReplacesEveryField)
{
    manager()->login("u1002", "token", "first", "session-7", true);
    manager()->passwordLogin(account(), password(), "second", false);
    const KXmppConfiguration configuration = manager()->client().configuration();
    EXPECT_EQ(configuration.user(), account());
    EXPECT_EQ(configuration.resource(), "second");
    EXPECT_EQ(configuration.saslAuthMechanism(), "DRUV-DESKTOP-SIGNATURE-PWD");
    EXPECT_FALSE(configuration.autoReconnectionEnabled());
    // The session id is the token login's own.
    EXPECT_EQ(configuration.sessionId(), "session-7");
    EXPECT_EQ(configuration.streamSecurityMode(), KXmppConfiguration::TlsRequired);
    EXPECT_EQ(configuration.caCertificates(), QList<QSslCertificate>{server->certificate()});
    EXPECT_FALSE(configuration.ignoreSslErrors());
    EXPECT_FALSE(manager()->passwordLogin(account(), QString(), "x", false));
    EXPECT_FALSE(manager()->login(QString(), "t", "x", "0", false));
}

// The server's refusal texts, as the organisation's server sends them in a
// second challenge.
TEST_F(SignInSuite, RefusedSignInsReportTheServersReason)
{
    struct Case
    {
        QString text;
        QString expected;
        // Refused credentials are not tried again by themselves.
        bool stopsReconnecting;
    };
    const QList<Case> cases = {
        {"result=\"failed-accountlocked\"", "loginFailed 403 " + langText(lng_user_locked), false},
        {"result=\"failed-notauth\"", "loginFailed 401 " + langText(lng_bad_password), true},
        {"result=\"failed-x\",errorinfo={\"errorcode\":12,\"description\":\"server down\"}",
         "loginFailed 1001 server down", true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(server->control("sasl-refusal", QJsonObject{{"text", c.text}}).value("ok").toBool());
        SignInRecorder recorder(manager());
        manager()->passwordLogin(account(), "wrong", "desk", true);
        ASSERT_TRUE(recorder.waitFor("loginFailed")) << qPrintable(c.text);
        EXPECT_EQ(recorder.events.at(recorder.indexOf("loginFailed")), c.expected);
        EXPECT_EQ(manager()->client().configuration().autoReconnectionEnabled(), !c.stopsReconnecting)
            << qPrintable(c.text);
        settle(1500);
        EXPECT_EQ(recorder.count("p4"), 0);
        signOut();
    }
}

TEST_F(SignInSuite, TheServerEndingTheSessionIsReportedAndNotReconnected)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    recorder.events.clear();
    ASSERT_TRUE(server->endSessions(account(), "signed in on another desktop"));
    ASSERT_TRUE(recorder.waitFor("xmppStreamError"));
    EXPECT_EQ(recorder.events.at(recorder.indexOf("xmppStreamError")),
              "xmppStreamError 1 signed in on another desktop");
    settle(3000);
    EXPECT_EQ(recorder.count("p4"), 0);
    EXPECT_EQ(manager()->connectState(), XmppManager::NotConnected);
}

TEST_F(SignInSuite, AServerCertificateFromAnUnknownAuthorityEndsInSslFatalError)
{
    Xmpp::deploymentSettings().caCertificates = {server->otherCertificate()};
    SignInRecorder recorder(manager());
    manager()->passwordLogin(account(), password(), "desk", true);
    ASSERT_TRUE(recorder.waitFor("sslFatalError"));
    EXPECT_EQ(recorder.count("sslFatalError"), 1);
    EXPECT_GE(recorder.indexOf("logoutSucceed"), 0);
    settle(2000);
    EXPECT_EQ(recorder.count("p4"), 0) << qPrintable(recorder.events.join(", "));
    EXPECT_EQ(recorder.count("loginSucceed"), 0);
    EXPECT_EQ(manager()->connectState(), XmppManager::NotConnected);
}

// The program's own authorities stand when the deployment names none.
TEST_F(SignInSuite, ThePublicAuthoritySettingIsTrustedWhenNoListIsSet)
{
    Xmpp::deploymentSettings().caCertificates.clear();
    Xmpp::deploymentSettings().publicAuthorityPem = server->certificate().toPem();
    SignInRecorder recorder(manager());
    EXPECT_TRUE(signInFirstTime(recorder));
    EXPECT_EQ(manager()->client().configuration().caCertificates(), QList<QSslCertificate>{server->certificate()});
    signOut();

    Xmpp::deploymentSettings().publicAuthorityPem = server->otherCertificate().toPem();
    SignInRecorder refused(manager());
    manager()->passwordLogin(account(), password(), "desk", true);
    EXPECT_TRUE(refused.waitFor("sslFatalError"));
    EXPECT_EQ(refused.count("loginSucceed"), 0);
    Xmpp::deploymentSettings().publicAuthorityPem.clear();
}

// Runs last: everything the sign-ins above wrote is in the folder by now.
TEST_F(SignInSuite, NoLogFileHoldsThePasswordOrTheToken)
{
    SignInRecorder recorder(manager());
    ASSERT_TRUE(signInFirstTime(recorder));
    const QByteArray token = manager()->loginAccessToken().toLatin1();
    ASSERT_FALSE(token.isEmpty());
    const QList<QByteArray> secrets = {password().toUtf8(), password().toUtf8().toBase64(), token,
                                       token.toBase64(), ownPrivateKey, ownPrivateKey.toBase64()};
    int files = 0;
    QDirIterator it(workingFolder() + QStringLiteral("/DebugLogs"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        ++files;
        for (const QByteArray &secret : secrets)
            EXPECT_FALSE(content.contains(secret)) << qPrintable(file.fileName()) << " holds a secret";
    }
    EXPECT_GE(files, 2);
}

}  // namespace
