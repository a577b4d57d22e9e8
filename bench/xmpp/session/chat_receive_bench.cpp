// One-to-one messages that waited on the local organisation server, taken in
// by the session manager: the catch-up of 1,000 (half of them secure) pulled
// from the server as a sign-in's changed-session sync pulls them, and 300
// plain against 300 secure ones as the server delivers them; each parsed on
// the message worker, decrypted when secure, acknowledged, filed in the
// message store and announced. Beside them, in the same run: the same
// thousand pulled by the same request by an independent client (slixmpp),
// the same stanzas parsed alone, and one raw leveldb WriteBatch of the same
// number of entries. The catch-up should stay within 1.2 times the slixmpp
// client, its share after the first message within three times parsing
// alone; a secure message within three times a plain one.
//
// Each secure message can be decrypted once only (a second time is a
// replay), so every benchmark runs one iteration over stanzas of its own.
// The sign-in's changed-session sync pulls the session's newest message, and
// filing it pulls the stretch of up to 1,000 below it: the writer writes the
// benchmarks' messages first and then that many more and a last one, which
// no benchmark hands in, and the benchmarks start once the sync has ended
// and all of those are filed.
#include "../../support/benchmark_end.h"
#include "session_bench_rig.h"
#include "support/log_capture.h"
#include "support/raw_leveldb.h"
#include "support/test_environment.h"
#include "xmpp/session/secure_writer.h"

#include "core/crypto_random.h"
#include "core/path_helpers.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/historypaging.h"
#include "xmpp/session/reportedmessage.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Xmpp::Message;

constexpr int kCatchUp = 1000;
constexpr int kCompared = 300;
const QByteArray kHeadKey(32, '\x5a');

// The stamped stanzas of one benchmark, as the account's devices get them.
struct Batch
{
    std::vector<QDomElement> delivered;
    int secure = 0;
};

struct Rig
{
    std::unique_ptr<DevServer> server;
    QTemporaryDir folder;
    Batch catchUp;
    Batch plain;
    Batch secure;
    // The writer's newest messages, which the sign-in's sync pulls.
    Batch pulledAtSignIn;
    QString failure;
};

// Writes the messages as u1002 would, has the server number and deliver
// them to a device of u1001, and keeps what arrived.
bool writeAndCollect(Rig &rig, SecureWriter &writer, OrgRig &sender, OrgRig &collector, int count, int securePart,
                     Batch *batch)
{
    QSet<QString> ids;
    for (int i = 0; i < count; ++i) {
        const bool secure = i < securePart;
        std::unique_ptr<Xmpp::ChatMessage> stanza = writer.text(
            QStringLiteral("u1001"), QStringLiteral("message %1 of a catch-up, with a line of text in it").arg(i), secure);
        if (!stanza) {
            rig.failure = QStringLiteral("a message did not dump");
            return false;
        }
        ids.insert(stanza->id());
        sender.rig.client->sendPacket(*stanza);
        batch->secure += secure ? 1 : 0;
    }
    if (const int missing = collectDelivered(collector, ids, &batch->delivered, 120000)) {
        rig.failure = QStringLiteral("%1 messages were not delivered").arg(missing);
        return false;
    }
    return true;
}

// The organisation program has taken the server receipt of every message of
// the batch: it takes what it is sent in order, so a request sent sooner
// waits behind those receipts.
bool receiptsTaken(DevServer &server, const Batch &batch)
{
    QSet<QString> waiting;
    for (const QDomElement &element : batch.delivered)
        waiting.insert(element.attribute(QStringLiteral("id")));
    static const QRegularExpression receipt(QStringLiteral("<received [^>]*id=[\"']([^\"']+)"));
    const QString receipts = QStringLiteral("serverreceipts.") + server.domain();
    for (const QJsonValue &row : server.rows(QStringLiteral("received"))) {
        const QJsonObject entry = row.toObject();
        if (entry.value(QStringLiteral("address")).toString() != receipts)
            continue;
        const QRegularExpressionMatch match = receipt.match(entry.value(QStringLiteral("stanza")).toString());
        if (match.hasMatch())
            waiting.remove(match.captured(1));
    }
    return waiting.isEmpty();
}

Rig *rig()
{
    static Rig *made = [] {
        auto *r = new Rig;
        // Its server stopped and its folders removed once every entry ran.
        atBenchmarkEnd([r] { delete r; });
        LogCapture log;
        initOpenSsl();
        DevServer::Options options;
        options.demo = true;
        r->server = std::make_unique<DevServer>(options);
        if (!r->server->start()) {
            r->failure = r->server->errorString();
            return r;
        }
        XmppServerInfo::instance()->xmppDomain = r->server->domain();
        const PrivateKeyBundle mine = generatePrivateKeyBundle(3);
        SecureWriter writer(QStringLiteral("u1002"));
        writer.exchangeKeys(QStringLiteral("u1001"), mine, *SMKeysStore::instance());
        {
            OrgRig sender(*r->server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("pc"));
            OrgRig collector(*r->server, QStringLiteral("u1001"), QStringLiteral("demo-1001"),
                             QStringLiteral("collect"));
            if (!sender.signedIn() || !collector.signedIn())
                r->failure = QStringLiteral("the writer or the collector did not sign in");
            else if (writeAndCollect(*r, writer, sender, collector, kCompared, 0, &r->plain)
                     && writeAndCollect(*r, writer, sender, collector, kCompared, kCompared, &r->secure)
                     && writeAndCollect(*r, writer, sender, collector, kCatchUp, kCatchUp / 2, &r->catchUp))
                writeAndCollect(*r, writer, sender, collector, int(Xmpp::kCatchUpLimit) + 1, 0, &r->pulledAtSignIn);
        }
        if (!r->failure.isEmpty())
            return r;

        if (!startReaderSession(r->folder.path(), *r->server, QStringLiteral("u1001"), kHeadKey, &r->failure))
            return r;
        Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
        for (const char *id : {"u1001", "u1002"})
            peers->addUser(Xmpp::User(QString::fromLatin1(id)), false);
        peers->setContactIds({QStringLiteral("u1002")}, false);
        SMKeysStore &keys = Xmpp::Session::keyStore();
        keys.setPrivateKeyBundle(Xmpp::e2eAddressOf(QStringLiteral("u1001")), mine);
        // The account's store starts anew with its databases: the writer's
        // keys go into it again.
        publishKeys(keys, Xmpp::e2eAddressOf(QStringLiteral("u1002")), writer.bundle);
        if (!connectSessionManager(*r->server, QStringLiteral("u1001"), QStringLiteral("demo-1001"), &r->failure))
            return r;
        // Online, and what the sync pulled filed.
        const auto synced = [&] {
            if (Xmpp::XmppManager::instance()->connectProgress != Xmpp::XmppManager::ProgressOnline)
                return false;
            for (const QDomElement &element : r->pulledAtSignIn.delivered)
                if (!Xmpp::XmppMessageStorage::instance()->message(element.attribute(QStringLiteral("id"))))
                    return false;
            return true;
        };
        if (!waitUntil(synced, 60000)) {
            r->failure = QStringLiteral("the session manager did not sync");
            return r;
        }
        // And quiet: the receipts of what the sync filed taken, as they are
        // long since when the independent client, which starts a process of
        // its own first, sends its request.
        if (!waitUntil([&] { return receiptsTaken(*r->server, r->pulledAtSignIn); }, 30000))
            r->failure = QStringLiteral("the server did not take the sync's receipts");
        else if (!waitQuiet(2000, 30000))
            r->failure = QStringLiteral("the server did not go quiet after the sync");
        return r;
    }();
    return made;
}

// False, with the reason, when the stanzas could not be made.
bool ready(benchmark::State &state) { return rigReady(state, rig()->failure); }

// Every message of the batch read and filed; the benchmark fails otherwise.
bool allRead(benchmark::State &state, const Batch &batch)
{
    // A message that could not be read would be filed too: count only the
    // ones whose text came through.
    int read = 0;
    for (const QDomElement &element : batch.delivered) {
        const Message *m = Xmpp::XmppMessageStorage::instance()->message(element.attribute(QStringLiteral("id")));
        read += m && m->content().startsWith(QLatin1String("message ")) ? 1 : 0;
    }
    if (read != int(batch.delivered.size())) {
        state.SkipWithError("not every message was read");
        return false;
    }
    state.SetItemsProcessed(int64_t(batch.delivered.size()));
    state.counters["secure"] = batch.secure;
    return true;
}

// Runs the event loop as the application's own does, blocking until the next
// event (a polling wait would pause between its passes and count the
// pauses), until the check holds after an announcement of the signal or the
// time runs out.
template <typename Signal>
bool runUntilAnnounced(Signal signal, const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QObject guard;
    QObject::connect(Xmpp::XmppManager::instance(), signal, &guard, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Hands the stanzas to the manager as its stream does and waits until every
// one is filed and announced.
void takeIn(benchmark::State &state, const Batch &batch)
{
    if (!ready(state))
        return;
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    int filed = 0;
    QObject counter;
    QObject::connect(manager, &Xmpp::XmppManager::onlineNewMessageReceived, &counter, [&] { ++filed; });
    for (auto _ : state) {
        for (const QDomElement &element : batch.delivered)
            manager->messageManager().handleStanza(element);
        if (!runUntilAnnounced(&Xmpp::XmppManager::onlineNewMessageReceived,
                               [&] { return filed >= int(batch.delivered.size()); }, 60000)) {
            state.SkipWithError("not every message was filed");
            return;
        }
    }
    allRead(state, batch);
}

// The newest number among the batch's messages, read without opening them
// (a secure message opens once).
quint64 newestSeqNoOf(const Batch &batch)
{
    quint64 newest = 0;
    for (const QDomElement &element : batch.delivered)
        newest = qMax(newest, Xmpp::readReportedMessage(App::xmlBytes(element)).seqNo);
    return newest;
}

// The first-message time and the share of each message after it.
void reportCatchUp(benchmark::State &state, double firstMs, double totalMs, int count)
{
    state.counters["first_ms"] = firstMs;
    state.counters["after_first_ms"] = totalMs - firstMs;
    state.counters["per_message_after_first_ms"] = count > 1 ? (totalMs - firstMs) / (count - 1) : 0.0;
}

// Asks the server for the thousand it keeps, counted back from the newest,
// and waits until every one is filed.
void BM_CatchUpOf1000HalfSecure(benchmark::State &state)
{
    if (!ready(state))
        return;
    const Batch &batch = rig()->catchUp;
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    const quint64 newestSeqNo = newestSeqNoOf(batch);
    QSet<QString> waiting;
    for (const QDomElement &element : batch.delivered)
        waiting.insert(element.attribute(QStringLiteral("id")));
    // Secure ones are announced while the security mode is on.
    manager->setSecurityModeSource([] { return true; });
    // The server's share: until the first pulled message is filed, the
    // answer of about a megabyte was on its way through the local server.
    QElapsedTimer clock;
    qint64 firstFiledNs = -1;
    qint64 totalNs = 0;
    QObject counter;
    QObject::connect(manager, &Xmpp::XmppManager::newMessageReceived, &counter, [&](Message *m) {
        if (firstFiledNs < 0)
            firstFiledNs = clock.nsecsElapsed();
        waiting.remove(m->uniqueId());
    });
    for (auto _ : state) {
        clock.start();
        manager->requestChatMessages(QStringLiteral("u1001_u1002"), qint64(newestSeqNo), -qint64(kCatchUp));
        if (!runUntilAnnounced(&Xmpp::XmppManager::newMessageReceived, [&] { return waiting.isEmpty(); }, 60000)) {
            state.SkipWithError("not every message was filed");
            return;
        }
        totalNs = clock.nsecsElapsed();
    }
    manager->setSecurityModeSource(nullptr);
    reportCatchUp(state, double(firstFiledNs) / 1e6, double(totalNs) / 1e6, int(batch.delivered.size()));
    state.SetLabel("against BM_SlixmppCatchUpOf1000");
    allRead(state, batch);
}
BENCHMARK(BM_CatchUpOf1000HalfSecure)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same thousand pulled by the same request from the same server by an
// independent client (slixmpp, in a process of its own, signed in as another
// device of the account): the time it reports from its request to the last
// message read. It leaves the secure ones closed.
void BM_SlixmppCatchUpOf1000(benchmark::State &state)
{
    if (!ready(state))
        return;
    DevServer &server = *rig()->server;
    const Batch &batch = rig()->catchUp;
    for (auto _ : state) {
        QProcess client;
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral("/usr/bin/python3"),
                     {TestEnvironment::sourceDir() + QStringLiteral("/bench/xmpp/session/slixmpp_catch_up.py"),
                      QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                      QString::number(server.port()), QStringLiteral("--jid"),
                      QStringLiteral("u1001@") + server.domain() + QStringLiteral("/slix"), QStringLiteral("--password"),
                      QStringLiteral("demo-1001"), QStringLiteral("--ca"), server.certificatePath(),
                      QStringLiteral("--namespace-base"), server.namespaceBase(), QStringLiteral("--generated"),
                      TestEnvironment::binaryDir() + QStringLiteral("/devserver"), QStringLiteral("--session"),
                      QStringLiteral("u1001_u1002"), QStringLiteral("--seq"), QString::number(newestSeqNoOf(batch)),
                      QStringLiteral("--length"), QString::number(-kCatchUp)});
        if (!waitUntil([&] { return client.state() == QProcess::NotRunning; }, 90000)) {
            client.kill();
            client.waitForFinished(5000);
            state.SkipWithError("the slixmpp client did not end");
            return;
        }
        const QString output = QString::fromUtf8(client.readAll());
        const QRegularExpressionMatch figures =
            QRegularExpression(QStringLiteral("pulled (\\d+) in ([0-9.]+) first ([0-9.]+)")).match(output);
        if (client.exitCode() != 0 || !figures.hasMatch() || figures.captured(1).toInt() != kCatchUp) {
            state.SkipWithError(qPrintable(QStringLiteral("the slixmpp client failed: ") + output.trimmed()));
            return;
        }
        const double totalMs = figures.captured(2).toDouble();
        state.SetIterationTime(totalMs / 1000);
        reportCatchUp(state, figures.captured(3).toDouble(), totalMs, kCatchUp);
    }
    state.SetItemsProcessed(kCatchUp);
}
BENCHMARK(BM_SlixmppCatchUpOf1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_PlainMessagesTakenIn(benchmark::State &state) { takeIn(state, rig()->plain); }
BENCHMARK(BM_PlainMessagesTakenIn)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SecureMessagesTakenIn(benchmark::State &state) { takeIn(state, rig()->secure); }
BENCHMARK(BM_SecureMessagesTakenIn)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BaselineSameStanzasParsedAlone(benchmark::State &state)
{
    if (!ready(state))
        return;
    const Batch &batch = rig()->catchUp;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        for (const QDomElement &element : batch.delivered) {
            Xmpp::ChatMessage stanza;
            stanza.parse(element);
            benchmark::DoNotOptimize(stanza.msgId());
        }
    }
    state.counters["per_message_ms"] =
        double(clock.nsecsElapsed()) / 1e6 / double(state.iterations() * int64_t(batch.delivered.size()));
    state.SetItemsProcessed(state.iterations() * int64_t(batch.delivered.size()));
}
BENCHMARK(BM_BaselineSameStanzasParsedAlone)->Unit(benchmark::kMillisecond);

void BM_BaselineSameEntriesInOneWriteBatch(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig *r = rig();
    RawEntries entries;
    for (const QDomElement &element : r->catchUp.delivered) {
        QString text;
        QTextStream stream(&text);
        element.save(stream, 0);
        entries.emplace_back(element.attribute(QStringLiteral("id")).toStdString(), text.toStdString());
    }
    const std::unique_ptr<leveldb::DB> db = openRaw(r->folder.path() + QStringLiteral("/bare"), true);
    if (!db) {
        state.SkipWithError("the bare database did not open");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(writeInOneBatch(db.get(), entries));
    state.SetItemsProcessed(state.iterations() * int64_t(entries.size()));
}
BENCHMARK(BM_BaselineSameEntriesInOneWriteBatch)->Unit(benchmark::kMillisecond);

}  // namespace
