// From "connect" to the stream's session: the session manager's password
// login until connectionChanged, beside a bare stream client signing in to
// the same local organisation server with the same mechanism. The manager
// adds its configuration, the access-token step and the trackers' resume.
#include "support/dev_server.h"
#include "support/log_capture.h"

#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppoutgoingclient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

// The first call starts the server and later calls return the same one, so both benchmarks sign in
// to a single instance. A failed start ends the process through qFatal, so callers need no null
// check.
DevServer *server()
{
    static std::unique_ptr<DevServer> running = [] {
        DevServer::Options options;
        options.accounts = {{QStringLiteral("u1001"), QStringLiteral("bench-1001")}};
        auto started = std::make_unique<DevServer>(options);
        if (!started->start())
            qFatal("the local server did not start: %s", qPrintable(started->errorString()));
        return started;
    }();
    return running.get();
}

// Runs the event loop while it waits, because the sign-in proceeds through events on this thread.
// processEvents returns as soon as nothing is pending, so the loop polls without sleeping and adds
// little delay to the measured time. The condition is tested once more at the end, so one that
// came true in the last pass still counts.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Port, domain and certificate are read from the running server, so calling this also starts it if
// need be.
KXmppConfiguration streamConfiguration()
{
    KXmppConfiguration configuration;
    configuration.setHost(QStringLiteral("127.0.0.1"));
    configuration.setPort(server()->port());
    configuration.setDomain(server()->domain());
    configuration.setUser(QStringLiteral("u1001"));
    configuration.setPassword(QStringLiteral("bench-1001"));
    configuration.setResource(QStringLiteral("bare"));
    configuration.setSaslAuthMechanism(QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"));
    configuration.setServerPublicKey(QStringLiteral("test-server-key"));
    configuration.setStreamSecurityMode(KXmppConfiguration::TlsRequired);
    configuration.setCaCertificates({server()->certificate()});
    return configuration;
}

void BM_StreamSignIn(benchmark::State &state)
{
    // Built before the loop, which keeps the server's start out of the timing.
    const KXmppConfiguration configuration = streamConfiguration();
    KXmppClient client;
    int connected = 0;
    QObject::connect(&client, &KXmppClient::connected, [&] { ++connected; });
    for (auto _ : state) {
        // Sign-ins are counted rather than flagged, so each round waits for a new one: in the
        // third, before is 2 and the wait ends at 3.
        const int before = connected;
        client.connectToServer(configuration);
        if (!waitFor([&] { return connected > before; }))
            state.SkipWithError("no sign-in");
        state.PauseTiming();
        client.disconnectFromServer();
        // The next round must start from a closed stream, so the disconnect is waited for while
        // the clock is stopped.
        waitFor([&] { return !client.stream()->isConnected(); });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StreamSignIn)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SessionSignIn(benchmark::State &state)
{
    // The manager outlasts this function, so the setup is done for the first run only. The
    // deployment settings are filled in before init, the server's address after it.
    if (!Xmpp::XmppManager::instance()) {
        LogCapture log;
        Xmpp::deploymentSettings().namespaceBase = server()->namespaceBase();
        Xmpp::deploymentSettings().serverPublicKey = QStringLiteral("test-server-key");
        Xmpp::deploymentSettings().caCertificates = {server()->certificate()};
        NetworkMonitoring::setDefaultHost(QStringLiteral("localhost"));
        Xmpp::XmppManager::init();
        XmppServerInfo *info = XmppServerInfo::instance();
        info->xmppIp = QStringLiteral("127.0.0.1");
        info->xmppPort = server()->port();
        info->xmppDomain = server()->domain();
    }
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    int changes = 0;
    // Declared after the counter and so destroyed before it, which cuts the connection while the
    // counter still exists.
    QObject watcher;
    QObject::connect(manager, &Xmpp::XmppManager::connectionChanged, &watcher, [&] { ++changes; });
    for (auto _ : state) {
        const int before = changes;
        manager->passwordLogin(QStringLiteral("u1001"), QStringLiteral("bench-1001"), QStringLiteral("desk"), false);
        // A connection change alone does not end the timed part: the access token must be there
        // too, so the time includes that step.
        if (!waitFor([&] { return changes > before && !manager->loginAccessToken().isEmpty(); }))
            state.SkipWithError("no sign-in");
        state.PauseTiming();
        manager->logout();
        // The sign-in accounts for one change and the logout for another. If before is 4, sign-in
        // brings it to 5 and this waits for 6. Without that, a late signal from the logout could
        // pass for the next round's sign-in.
        waitFor([&] { return manager->connectState() == Xmpp::XmppManager::NotConnected && changes > before + 1; });
        Xmpp::XmppManager::clearSessionData();
        state.ResumeTiming();
    }
}
// The iteration count is fixed at 20, as for the bare stream, so both averages cover equally many
// sign-ins.
BENCHMARK(BM_SessionSignIn)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
