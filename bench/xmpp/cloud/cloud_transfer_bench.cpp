// A 50 MB file up and down through the cloud-file manager, for each store
// of the local server, plain and secure, beside what it cannot do without:
// a bare QNetworkAccessManager post of the same form and read back of the
// same bytes to the same store, and bare zlib, SM4-CBC and HMAC-SM3 passes
// (qCompress) over the bytes. Plain files aim at 1.5 times the bare transfer; secure
// ones at 1.5 times the bare transfer plus the three passes.
#include "support/dev_server.h"

#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/cloudstoresettings.h"
#include "xmpp/cloud/qiniucloudfiletransmitter.h"
#include "xmpp/cloud/storeforms.h"
#include "xmpp/e2e/e2ekeybundle.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/session/deploymentsettings.h"
#include "xmpp/session/xmppmanager.h"

#include "crypto/sm3.h"
#include "crypto/sm4.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>


#include <functional>
#include <memory>

namespace {

// The transfer benchmarks share one signed-in rig, built on first use, and each points the
// process-wide store settings at its own store before it sends anything. Network work is
// asynchronous on the calling thread, so a benchmark starts a transfer and then turns the event
// loop in waitFor until a callback or reply has set what it waits for. The managed round feeds the
// outcome of its upload into its download, while the bare round posts and reads back through fixed
// addresses. The three computing passes use the shared byte buffer alone and need no server.
constexpr int kFileBytes = 50 * 1000 * 1000;
const QString kPeer = QStringLiteral("u1002");

// Runs the caller's event loop in slices of at most 5 ms, since replies and callbacks are
// delivered there and a blocking wait would hold them up. The condition is asked once more at the
// end, so one that turns true in the last slice counts even when the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 300000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QByteArray fileBytes()
{
    // Built on the first call and then kept. Callers get implicitly shared copies, so the 50 MB
    // are not duplicated as long as nobody writes to theirs.
    static const QByteArray bytes = [] {
        QByteArray data(kFileBytes, Qt::Uninitialized);
        // A fixed seed gives the same bytes in each run, which keeps compression figures
        // comparable between runs.
        quint32 state = 12345;
        // Half of it compresses, half does not: like a mix of documents
        // and pictures.
        for (int i = 0; i < data.size(); ++i) {
            // Unsigned arithmetic wraps at 32 bits, as this generator needs. It steps for
            // compressible bytes too, and the top byte is used because the low bits repeat after
            // short periods.
            state = state * 1664525u + 1013904223u;
            // Blocks of 4096 bytes alternate. Bytes 0 to 4095 are runs of 64 equal values (byte
            // 130 gives 130 / 64 = 2), bytes 4096 to 8191 come from the generator, and byte 8192
            // starts runs again.
            data[i] = (i / 4096) % 2 ? char(state >> 24) : char(i / 64);
        }
        return data;
    }();
    return bytes;
}

struct Rig
{
    std::unique_ptr<DevServer> server;
    QTemporaryDir folder;
    QString sourcePath;

    // The order matters: the server starts first because the namespace, ports and certificate used
    // below are read from it, and the sign-in needs an initialised manager. A failure of the
    // server or the sign-in ends the process through qFatal, so no benchmark meets a half-built
    // rig.
    Rig()
    {
        DevServer::Options options;
        options.accounts = {{QStringLiteral("u1001"), QStringLiteral("bench-1001")},
                            {QStringLiteral("u1002"), QStringLiteral("bench-1002")}};
        server = std::make_unique<DevServer>(options);
        if (!server->start())
            qFatal("the local server did not start: %s", qPrintable(server->errorString()));
        Xmpp::deploymentSettings().namespaceBase = server->namespaceBase();
        Xmpp::XmppManager::init();
        KXmppConfiguration configuration;
        configuration.setHost(QStringLiteral("127.0.0.1"));
        configuration.setPort(server->port());
        configuration.setDomain(server->domain());
        configuration.setUser(QStringLiteral("u1001"));
        configuration.setPassword(QStringLiteral("bench-1001"));
        configuration.setResource(QStringLiteral("bench"));
        configuration.setServerPublicKey(QStringLiteral("test-server-key"));
        configuration.setPlatform(QStringLiteral("desktop.win"));
        configuration.setAppVersion(QStringLiteral("1.0.0"));
        configuration.setStreamSecurityMode(KXmppConfiguration::TlsRequired);
        configuration.setCaCertificates({server->certificate()});
        Xmpp::XmppManager *session = Xmpp::XmppManager::instance();
        session->client().connectToServer(configuration);
        if (!waitFor([&] { return session->connectState() == Xmpp::XmppManager::Connected; }, 30000))
            qFatal("no sign-in");
        Xmpp::setSignedInUser(QStringLiteral("u1001"));
        // The keys a secure chat with the peer needs, made here.
        const PrivateKeyBundle own = generatePrivateKeyBundle(2);
        const PrivateKeyBundle peer = generatePrivateKeyBundle(2);
        // Only the public half of the peer's keys is stored; the private half is a local that goes
        // when the constructor ends. The benchmark's download therefore works from the secure
        // state its upload hands back.
        SMKeysStore::instance()->setPrivateKeyBundle(QStringLiteral("u1001"), own);
        SMKeysStore::instance()->setPublicKeyBundle(kPeer, peer.identity.publicKey,
                                                    signedPreKeyWireForm(peer.identity, peer.signedPreKey.publicKey),
                                                    peer.publicBundle().oneTimeKeys);
        sourcePath = folder.filePath(QStringLiteral("source.bin"));
        // The local QFile flushes and closes when the constructor ends, so the file is complete on
        // disk before rig() returns to its first caller.
        QFile source(sourcePath);
        source.open(QIODevice::WriteOnly);
        source.write(fileBytes());
        CloudFileManager::instance()->init();
    }

    // Fills in the addresses of both stores and lets the kind choose between them. The settings
    // outlive the call, so a benchmark that skipped this would run against the store of the one
    // before it.
    void useStore(cloudFile::StoreKind kind)
    {
        cloudFile::CloudStoreSettings &settings = cloudFile::storeSettings();
        settings.kind = kind;
        settings.bucketUploadUrl = QStringLiteral("https://127.0.0.1:%1/upload").arg(server->bucketPort());
        settings.bucketDownloadBase = QStringLiteral("https://127.0.0.1:%1/%2").arg(server->bucketPort()).arg(server->bucketName());
        settings.bucketName = server->bucketName();
        settings.chunkStoreAddress = QStringLiteral("127.0.0.1:%1").arg(server->chunkPort());
        settings.caCertificates = {server->certificate()};
    }
};

Rig &rig()
{
    // Constructed on the first call, so a run filtered down to the computing passes starts no
    // server and signs nobody in.
    static Rig running;
    return running;
}

// Argument 0 is the chunk store and any other value the bucket, matching the argument name
// "bucket" in the registrations.
cloudFile::StoreKind storeOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? cloudFile::StoreKind::Chunk : cloudFile::StoreKind::Bucket;
}

void BM_CloudUpAndDown(benchmark::State &state)
{
    Rig &r = rig();
    r.useStore(storeOf(state));
    const bool secure = state.range(1) != 0;
    for (auto _ : state) {
        CloudUploadRequest up;
        up.peer = kPeer;
        up.path = r.sourcePath;
        up.key = {QStringLiteral("bench"), QStringLiteral("source.bin")};
        up.timeoutSeconds = 600;
        if (secure) {
            SecureFileState keys;
            // Each secure round gets a new message state, and making it is part of the measured
            // time.
            e2eNewMessageState(QStringLiteral("u1001"), kPeer, &keys.state);
            up.secure = keys;
        }
        std::optional<CloudTransferOutcome> uploaded;
        CloudFileManager::instance()->upload(up, [&](const CloudTransferOutcome &o) { uploaded = o; });
        // The wait stands first so that the optional is read only once it holds a value.
        if (!waitFor([&] { return uploaded.has_value(); }) || uploaded->result != CloudFileSucceeded) {
            state.SkipWithError("upload failed");
            return;
        }
        CloudDownloadRequest down;
        // Asks for the key the upload reported, not the name that was requested above.
        down.key = {QStringLiteral("bench"), uploaded->objectKey};
        down.targetPath = r.folder.filePath(QStringLiteral("back.bin"));
        down.timeoutSeconds = 600;
        down.secure = uploaded->secure;
        std::optional<CloudTransferOutcome> downloaded;
        CloudFileManager::instance()->download(down, [&](const CloudTransferOutcome &o) { downloaded = o; });
        if (!waitFor([&] { return downloaded.has_value(); }) || downloaded->result != CloudFileSucceeded
            || downloaded->bytes != kFileBytes) {
            state.SkipWithError("download failed");
            return;
        }
    }
    // Counts both directions: three rounds give 3 * 50,000,000 * 2 = 300,000,000 bytes. The cast
    // keeps the product in 64 bits, as 22 rounds would already pass the range of int.
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes * 2);
}
// The product gives four runs, each store plain and secure. Wall time is used because a transfer
// includes waiting for the other end.
BENCHMARK(BM_CloudUpAndDown)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"bucket", "secure"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same form posted and the same bytes read back with nothing but the
// network access object, under a token or id asked for once.
void BM_BareTransfer(benchmark::State &state)
{
    Rig &r = rig();
    const cloudFile::StoreKind kind = storeOf(state);
    r.useStore(kind);
    Xmpp::XmppManager *session = Xmpp::XmppManager::instance();
    const QByteArray bytes = fileBytes();
    QUrl uploadUrl;
    QUrl readUrl;
    QList<QPair<QByteArray, QByteArray>> fields;
    if (kind == cloudFile::StoreKind::Bucket) {
        QString token;
        // Kept apart from the token so that a refusal ends the wait at once instead of using up
        // the 30 seconds.
        bool answered = false;
        session->requestUploadToken(kPeer, cloudFile::QiniuCloudFileTransmitter::policyText(r.server->bucketName()),
                                    quint64(bytes.size()), [&](bool ok, const QString &t, int, const QString &) {
                                        answered = true;
                                        if (ok)
                                            token = t;
                                    });
        waitFor([&] { return answered; }, 30000);
        fields = {{"token", token.toUtf8()}, {"key", "bare.bin"}};
        uploadUrl = QUrl(cloudFile::storeSettings().bucketUploadUrl);
        readUrl = QUrl(cloudFile::storeSettings().bucketDownloadBase + QStringLiteral("/bare.bin"));
    } else {
        QString fid;
        // Ties the connection to this block: the context is destroyed before fid, which the lambda
        // writes by reference, so a later signal cannot reach a dead string. Connecting before the
        // request means the answer is not missed.
        QObject context;
        QObject::connect(session, &Xmpp::XmppManager::getSeaweedChunksUploadTokenSucc, &context,
                         [&](const QString &, const QString &, const QString &f, quint64, const QStringList &) { fid = f; });
        session->requestSeaweedUploadToken(kPeer, quint64(bytes.size()));
        waitFor([&] { return !fid.isEmpty(); }, 30000);
        uploadUrl = QUrl(QStringLiteral("https://%1/%2").arg(cloudFile::storeSettings().chunkStoreAddress, fid));
        readUrl = uploadUrl;
    }
    QByteArray contentType;
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Adds the local server's certificate to the default authorities instead of replacing them.
    tls.setCaCertificates(tls.caCertificates() + QList<QSslCertificate>{r.server->certificate()});
    for (auto _ : state) {
        // Built inside the loop, so assembling the form around the 50 MB counts as part of the
        // bare cost. It also sets contentType, which the header below needs. For the chunk store
        // the field list is empty and only the file part goes in.
        const QByteArray form = cloudFile::multipartForm(fields, "file", "bare.bin", bytes, &contentType);
        QNetworkRequest post(uploadUrl);
        post.setSslConfiguration(tls);
        post.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        QNetworkReply *sent = network.post(post, form);
        waitFor([&] { return sent->isFinished(); });
        const bool stored = sent->error() == QNetworkReply::NoError;
        sent->deleteLater();
        QNetworkRequest get(readUrl);
        get.setSslConfiguration(tls);
        QNetworkReply *read = network.get(get);
        QByteArray back;
        QObject::connect(read, &QNetworkReply::readyRead, [&] { back += read->readAll(); });
        waitFor([&] { return read->isFinished(); });
        // Picks up what arrived after the last readyRead. readAll empties the reply's buffer, so
        // no byte is added twice.
        back += read->readAll();
        read->deleteLater();
        if (!stored || back.size() != bytes.size()) {
            state.SkipWithError("the bare transfer failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes * 2);
}
BENCHMARK(BM_BareTransfer)->Arg(0)->Arg(1)->ArgName("bucket")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BareZlib(benchmark::State &state)
{
    // Fetched before the loop, so generating the data on a first call stays out of the measured
    // time.
    const QByteArray bytes = fileBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(qCompress(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_BareZlib)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareSm4Cbc(benchmark::State &state)
{
    const QByteArray bytes = fileBytes();
    // SM4 takes a 128-bit key and works on 128-bit blocks, hence 16 bytes for both the key and the
    // initialisation vector.
    const QByteArray key(16, 'k');
    const QByteArray iv(16, 'i');
    QByteArray cipher;
    for (auto _ : state) {
        sm4CbcEncrypt(key, iv, bytes, cipher);
        benchmark::DoNotOptimize(cipher.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_BareSm4Cbc)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareHmacSm3(benchmark::State &state)
{
    const QByteArray bytes = fileBytes();
    // At 32 bytes the key is shorter than SM3's 64-byte block, so HMAC pads it and needs no extra
    // hash of the key.
    const QByteArray key(32, 'm');
    for (auto _ : state)
        benchmark::DoNotOptimize(hmacSm3(key, bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_BareHmacSm3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
