#include "intro_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include "app/deployment_file.h"
#include "core/logs.h"
#include "gui_test_support.h"
#include "intro/intro_hooks.h"
#include "intro/sign_in.h"
#include "kxmpp/stream/client_rig.h"
#include "storage/storagepaths.h"
#include "style_test_support.h"
#include "support/log_tails.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/savedaccounts.h"

DevServer* IntroSuite::server = nullptr;
QTemporaryDir& IntroSuite::folder() {
    static QTemporaryDir working;
    return working;
}
QString IntroSuite::discoveryHost;

void IntroSuite::SetUpTestSuite() {
    DevServer::Options options;
    options.demoCommandLine = true;
    options.refuseByChallenge = true;
    server = new DevServer(options);
    ASSERT_TRUE(server->start()) << qPrintable(server->errorString());

    const QString working = folder().path() + QLatin1Char('/');
    Logs::startIn(working);
    Local::setWorkingDir(working);
    // The reachability look-up stays on this machine.
    NetworkMonitoring::setDefaultHost(QStringLiteral("localhost"));

    discoveryHost = QStringLiteral("127.0.0.1:%1").arg(server->appPort());
    const QString program = folder().filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    QFile file(QDir(program).filePath(App::deploymentFileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[server]\ndiscovery_host = %1\nca_file = %2\nserver_public_key = test-server-key\n"
                              "namespace_base = %3\n[data]\nblock_key = %4\nblock_iv = %5\n")
                   .arg(discoveryHost, server->certificatePath(), server->namespaceBase(),
                        QStringLiteral("5a").repeated(32), QStringLiteral("a5").repeated(16))
                   .toUtf8());
    file.close();
    ASSERT_TRUE(App::loadDeployment(program));
    Xmpp::XmppManager::init();
    Xmpp::XmppManager::initialiseData();
}

void IntroSuite::TearDownTestSuite() {
    signOut();
    printLogTailsIfFailed(folder().filePath(QStringLiteral("DebugLogs")), {QStringLiteral("*.txt")},
                          QStringLiteral("the messenger's"));
    delete server;
    server = nullptr;
}

void IntroSuite::SetUp() {
    ASSERT_TRUE(server);
    signOut();
    XmppServerInfo::instance()->reset();
    Xmpp::deploymentSettings().discoveryHost = discoveryHost;
    Xmpp::deploymentSettings().caCertificates = {server->certificate()};
    Xmpp::SavedAccounts::instance()->setLastAccount(QString());
}

void IntroSuite::TearDown() {
    server->clearFaults();
    server->control(QStringLiteral("sasl-refusal"));
}

void IntroSuite::signOut() {
    Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
    if (!session) {
        return;
    }
    session->logout();
    waitUntil([&] { return session->connectState() == Xmpp::XmppManager::NotConnected; }, 10000);
    Xmpp::XmppManager::clearSessionData();
}

bool IntroSuite::finishes(SignIn& signIn, QString* text, int timeoutMs) {
    bool ok = false, done = false;
    QString refusal;
    const auto succeeded = QObject::connect(&signIn, &SignIn::succeeded, [&] { ok = done = true; });
    const auto failed = QObject::connect(&signIn, &SignIn::failed, [&](const QString& t) {
        refusal = t;
        done = true;
    });
    waitUntil([&] { return done; }, timeoutMs);
    QObject::disconnect(succeeded);
    QObject::disconnect(failed);
    if (text) {
        *text = done ? refusal : QStringLiteral("<no end within %1 ms>").arg(timeoutMs);
    }
    return ok;
}

void IntroSuite::startScreens() {
    static const bool styles = (startGuiAt(k100), true);
    Q_UNUSED(styles);
    fillIntroHooks();
}

void IntroSuite::settle(int ms) {
    waitUntil([] { return false; }, ms);
}
