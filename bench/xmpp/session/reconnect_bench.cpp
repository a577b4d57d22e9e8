// 10,000 one-to-one messages from a peer on slixmpp taken in by a signed-in
// session manager on the local organisation server: once with the
// connection left alone, once with it cut (ss -K) 3 s after each return
// while they come, in the same run. Each counts from the first message until
// every one is filed and the chat pages back through them to what was held
// before. The program's and the traffic log's bytes per 1,000 messages and
// the cuts stand beside each.
#include "../../support/benchmark_end.h"
#include "xmpp/session/burst_rig.h"

#include "kxmpp/stream/client_rig.h"
#include "support/dev_server.h"

#include "core/logs.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kMessages = 10000;
constexpr qint64 kCutAfterReturnMs = 3000;
const QString kPeer = QStringLiteral("u1002");

struct Rig
{
    std::unique_ptr<DevServer> server;
    QTemporaryDir folder;
    QString failure;
};

// Signed in as u1001 through the whole sign-in, online, on a data folder
// of its own whose logs are measured.
Rig *rig()
{
    static Rig *made = [] {
        auto *r = new Rig;
        // Its server stopped and its folders removed once every entry ran.
        atBenchmarkEnd([r] { delete r; });
        DevServer::Options options;
        // The demo data set with the key bundles the build made for it.
        options.demoCommandLine = true;
        r->server = std::make_unique<DevServer>(options);
        if (!r->server->start()) {
            r->failure = r->server->errorString();
            return r;
        }
        Logs::startIn(r->folder.path());
        Local::setWorkingDir(r->folder.path() + QLatin1Char('/'));
        Xmpp::DeploymentSettings &settings = Xmpp::deploymentSettings();
        settings.namespaceBase = r->server->namespaceBase();
        settings.serverPublicKey = QStringLiteral("test-server-key");
        settings.caCertificates = {r->server->certificate()};
        NetworkMonitoring::setDefaultHost(QStringLiteral("localhost"));
        Xmpp::XmppManager::init();
        XmppServerInfo *info = XmppServerInfo::instance();
        info->xmppIp = QStringLiteral("127.0.0.1");
        info->xmppPort = r->server->port();
        info->xmppDomain = r->server->domain();
        Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
        QObject::connect(manager, &Xmpp::XmppManager::loginSucceed, manager, [r, manager] {
            if (!Local::openDb(QStringLiteral("u1001@") + r->server->domain(), QByteArray(32, '\x5a')))
                r->failure = QStringLiteral("the account database did not open");
            else
                manager->fetchAllData();
        });
        manager->passwordLogin(QStringLiteral("u1001"), QStringLiteral("demo-1001"), QStringLiteral("desk"), false);
        if (!waitUntil(sessionOnline, 60000) && r->failure.isEmpty())
            r->failure = QStringLiteral("the session did not get online");
        // Whatever the sign-in pulled is in before the burst.
        QEventLoop settling;
        QTimer::singleShot(1500, &settling, &QEventLoop::quit);
        settling.exec();
        return r;
    }();
    return made;
}

qint64 logBytes()
{
    qint64 bytes = 0;
    QDirIterator files(rig()->folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        if (files.filePath().contains(QStringLiteral("/DebugLogs/")))
            bytes += files.fileInfo().size();
    }
    return bytes;
}

// The burst from its first message until the chat holds every one of them
// and pages back to what was held before; cut cuts the connection 3 s after
// each return while the burst lasts.
void takeIn(benchmark::State &state, bool cut)
{
    if (!rig()->failure.isEmpty()) {
        state.SkipWithError(qPrintable(rig()->failure));
        return;
    }
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    const Xmpp::Peer *peer = Xmpp::XmppPeerStorage::instance()->peer(kPeer);
    const QString held = peer ? peer->lastMessage() : QString();
    const QString prefix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const qint64 logBefore = logBytes();
    int cuts = 0;
    for (auto _ : state) {
        BurstSender sender(*rig()->server, prefix, kMessages, 0);
        QElapsedTimer onlineFor;
        QTimer cutter;
        QObject::connect(&cutter, &QTimer::timeout, [&] {
            if (!sessionOnline()) {
                onlineFor.invalidate();
            } else if (!onlineFor.isValid()) {
                onlineFor.start();
            } else if (onlineFor.elapsed() >= kCutAfterReturnMs) {
                cuts += killOwnConnectionsTo(rig()->server->port());
                onlineFor.invalidate();
            }
        });
        if (cut)
            cutter.start(100);
        const bool sent = sender.done(170000);
        cutter.stop();
        const QString newest = QStringLiteral("%1-%2").arg(prefix).arg(kMessages);
        if (!sent || !waitUntil(sessionOnline, 120000) || !waitUntil([&] { return messages->isStored(newest); }, 120000)) {
            state.SkipWithError("not every message was taken in");
            return;
        }
        const QString paging = pageHistoryDownTo(kPeer, held);
        if (!paging.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the history did not page through: ") + paging));
            return;
        }
        for (int n = 1; n <= kMessages; ++n)
            if (!messages->isStored(QStringLiteral("%1-%2").arg(prefix).arg(n))) {
                state.SkipWithError("a message is missing");
                return;
            }
    }
    state.SetItemsProcessed(kMessages);
    if (cut)
        state.SetLabel("against BM_TenThousandTakenIn");
    state.counters["cuts"] = cuts;
    state.counters["log_kb_per_1000"] = double(logBytes() - logBefore) / 1000.0 / (kMessages / 1000.0);
}

void BM_TenThousandTakenIn(benchmark::State &state) { takeIn(state, false); }
BENCHMARK(BM_TenThousandTakenIn)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_TenThousandTakenInCut3sAfterEachReturn(benchmark::State &state) { takeIn(state, true); }
BENCHMARK(BM_TenThousandTakenInCut3sAfterEachReturn)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
