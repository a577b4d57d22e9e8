/*
 * Runs one in-process organisation server for the whole suite and steers the process's single
 * session manager through sign-ins against it. The suite setup starts the server, then points the
 * shared settings and server information at it; these stay in place from test to test, so a test
 * that changes them has to put them back. Signing out before each test and once more before the
 * server is deleted keeps sessions apart. A recorder turns the manager's signals into one ordered
 * list of strings, which the tests wait on and compare.
 */
#include "signin_fixture.h"

#include "key_bundle_records.h"

#include "kxmpp/stream/client_rig.h"
#include "support/log_capture.h"

#include "core/working_folder.h"

#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/net/velknetwork.h"
#include "xmpp/session/deploymentsettings.h"


#include <QDir>
#include <QFile>
#include <QJsonObject>

DevServer *SignInSuite::server = nullptr;
QByteArray SignInSuite::ownPrivateKey;

void settle(int ms)
{
    // The condition never holds, so the wait lasts the full time instead of ending early.
    waitUntil([] { return false; }, ms);
}

SignInRecorder::SignInRecorder(Xmpp::XmppManager *manager)
{
    using M = Xmpp::XmppManager;
    // The returned closure keeps only the pointer to the name, so pass string literals, which
    // outlive every connection.
    const auto note = [this](const char *name) { return [this, name] { events << QString::fromLatin1(name); }; };
    connect(manager, &M::velkConnectStateChanged, this,
            [this, manager] { events << QStringLiteral("p%1").arg(manager->connectProgress); });
    connect(manager, &M::connectionChanged, this, note("connectionChanged"));
    connect(manager, &M::upgradingDB, this, note("upgradingDB"));
    connect(manager, &M::upgradedDB, this, note("upgradedDB"));
    connect(manager, &M::loginSucceed, this, note("loginSucceed"));
    connect(manager, &M::reloginSucceed, this, note("reloginSucceed"));
    connect(manager, &M::logoutSucceed, this, note("logoutSucceed"));
    connect(manager, &M::sslFatalError, this, note("sslFatalError"));
    connect(manager, &M::peersContactsFetched, this, note("peersContactsFetched"));
    connect(manager, &M::peersGroupsFetched, this, note("peersGroupsFetched"));
    connect(manager, &M::queryMyKeyBundleFiled, this, note("queryMyKeyBundleFiled"));
    // The text is filled in last, so a "%1" inside a server's message is not taken for a
    // placeholder. Code 401 with text "no" gives "loginFailed 401 no".
    connect(manager, &M::loginFailed, this, [this](Xmpp::XmppAuthFailCode code, const QString &text) {
        events << QStringLiteral("loginFailed %1 %2").arg(int(code)).arg(text);
    });
    connect(manager, &M::xmppStreamError, this, [this](Xmpp::XmppStreamError code, const QString &text) {
        events << QStringLiteral("xmppStreamError %1 %2").arg(int(code)).arg(text);
    });
    connect(manager, &M::fetchAllBotInfoResult, this, [this](const QString &, int code, const QString &) {
        events << QStringLiteral("fetchAllBotInfoResult %1").arg(code);
    });
}

// Matches by prefix, unlike count(), which compares whole strings: "loginFailed" finds
// "loginFailed 401 no" here but counts as 0 there.
int SignInRecorder::indexOf(const QString &prefix) const
{
    for (int i = 0; i < events.size(); ++i) {
        if (events[i].startsWith(prefix))
            return i;
    }
    return -1;
}

// An event already recorded satisfies the wait, so clear the list before waiting for a second
// occurrence.
bool SignInRecorder::waitFor(const QString &prefix, int timeoutMs) const
{
    return waitUntil([&] { return indexOf(prefix) >= 0; }, timeoutMs);
}

void SignInSuite::SetUpTestSuite()
{
    DevServer::Options options;
    options.demo = true;
    options.refuseByChallenge = true;
    const auto hex = [](const QByteArray &bundle) { return QString::fromLatin1(bundle.toHex()); };
    // Only u1001's own bundle hands its private key back; the log test later searches the files
    // for it.
    options.data = QJsonObject{{"key_bundles", QJsonObject{{"u1001", hex(privateBundleRecord(&ownPrivateKey))},
                                                           {"u1002", hex(privateBundleRecord())},
                                                           {"u1003", hex(privateBundleRecord(nullptr, 1))},
                                                           {"u1001_1", hex(privateBundleRecord())}}},
                               {"bots", QJsonObject{{"bot_weather", QJsonObject{{"name", "Weather"}}}}},
                               {"subscriptions", QJsonArray{QJsonValue(QJsonArray{"u1001", "bot", "bot_weather"})}}};
    server = new DevServer(options);
    ASSERT_TRUE(server->start()) << qPrintable(server->errorString());

    // Opens the program log in a scratch working folder first.
    LogCapture log;
    Xmpp::DeploymentSettings &settings = Xmpp::deploymentSettings();
    settings.namespaceBase = server->namespaceBase();
    settings.serverPublicKey = QStringLiteral("test-server-key");
    // The reachability look-up stays on this machine.
    NetworkMonitoring::setDefaultHost(QStringLiteral("localhost"));
    Xmpp::XmppManager::init();
    // The application server's and the partner stand-ins' certificates.
    VelkNetWork::setExtraCaCertificates({server->certificate()});

    XmppServerInfo *info = XmppServerInfo::instance();
    info->xmppIp = QStringLiteral("127.0.0.1");
    info->xmppPort = server->port();
    info->xmppDomain = server->domain();
    info->appServerIp = QStringLiteral("127.0.0.1");
    info->appServerPort = server->appPort();
    info->appServerHttpPort = server->appPort();
}

void SignInSuite::TearDownTestSuite()
{
    // Comes first because the session's stream still leads to the server deleted next.
    signOut();
    delete server;
    server = nullptr;
}

void SignInSuite::SetUp()
{
    ASSERT_TRUE(server);
    signOut();
    // Set anew each time, since some tests swap or clear the list and the next sign-in would then
    // fail on the certificate.
    Xmpp::deploymentSettings().caCertificates = {server->certificate()};
}

void SignInSuite::TearDown()
{
    server->clearFaults();
    server->control(QStringLiteral("sasl-refusal"));
}

void SignInSuite::signOut()
{
    Xmpp::XmppManager *session = manager();
    if (!session)
        return;
    session->logout();
    // Logout finishes asynchronously; after ten seconds the data is cleared whatever the state.
    waitUntil([&] { return session->connectState() == Xmpp::XmppManager::NotConnected; }, 10000);
    Xmpp::XmppManager::clearSessionData();
}

bool SignInSuite::signInFirstTime(SignInRecorder &recorder)
{
    // The recorder must exist before this call, or early signals go unrecorded. A false return
    // means the request itself was turned down, so no logs are dumped.
    if (!manager()->passwordLogin(account(), password(), QStringLiteral("desk"), false))
        return false;
    if (recorder.waitFor(QStringLiteral("loginSucceed")))
        return true;
    // What the program logged says why.
    ADD_FAILURE() << qPrintable(LogCapture::allText().right(4000));
    // ADD_FAILURE does not end the function, so the tail of each traffic log is reported before
    // the caller gets false.
    QDir logs(workingFolder() + QStringLiteral("/DebugLogs"));
    for (const QString &name : logs.entryList({QStringLiteral("xmpp_*")})) {
        QFile traffic(logs.filePath(name));
        if (traffic.open(QIODevice::ReadOnly))
            ADD_FAILURE() << traffic.readAll().right(6000).constData();
    }
    return false;
}
