// 200 MB fetched from the local server's application server by the update
// downloader on its thread, beside a bare QNetworkAccessManager GET of the
// same address that appends to a file in the same way.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include "platform/updates/update_downloader.h"
#include "support/dev_server.h"

namespace {

// A local server publishes one file of this size, and two clients fetch it over https and are
// timed. The fixture starts the server and writes the file when a benchmark first asks for it, and
// both benchmarks then share it. One runs the update downloader on a thread of its own and follows
// it through signals; the other does a plain GET in an event loop on the calling thread. Both give
// up if the fixture did not become ready.
const qint64 kBytes = 200 * 1000 * 1000;

struct DownloadFixture {
    DownloadFixture() : server(DevServer::Options()) {
        if (!server.start()) {
            return;
        }
        const QString path = folder.path() + QStringLiteral("/big.bin");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const QByteArray block(1 << 20, 'u');
        // The file is written in blocks of 1 MiB, with the last one cut to fit: 190 full blocks
        // and then 770,560 bytes make exactly 200,000,000.
        for (qint64 written = 0; written < kBytes; written += block.size()) {
            file.write(block.constData(), qMin<qint64>(block.size(), kBytes - written));
        }
        file.close();
        server.control(QStringLiteral("update-publish"), {{"path", path}, {"name", "big.bin"}, {"behaviour", "200"}});
        url = QStringLiteral("https://127.0.0.1:%1/app/firmware/package/big.bin").arg(server.appPort());
        // Set last, so an early return above leaves it false and the benchmarks skip.
        ready = true;
    }
    DevServer server;
    QTemporaryDir folder;
    QString url;
    bool ready = false;
};

DownloadFixture& fixture() {
    static DownloadFixture value;
    return value;
}

void BM_UpdateDownloader(benchmark::State& state) {
    DownloadFixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the local server did not start");
        return;
    }
    Platform::UpdateDownloader::Options options;
    options.settings.workingFolder = f.folder.path() + QStringLiteral("/work/");
    options.settings.logError = [](const QString&) {};
    options.extraCaCertificates = {f.server.certificate()};
    for (auto _ : state) {
        QThread thread;
        auto* downloader = new Platform::UpdateDownloader(&thread, f.url, options);
        bool fetched = false;
        bool ended = false;
        QObject context;
        // The context object lives in this thread, so the lambdas run here while qWaitFor handles
        // events, and the plain flags need no lock. It is also destroyed before the flags they
        // refer to.
        QObject::connect(downloader, &Platform::UpdateDownloader::progress, &context,
                         [&](qint64 ready, qint64) { fetched = fetched || ready == kBytes; });
        QObject::connect(downloader, &Platform::UpdateDownloader::failed, &context, [&] { ended = true; });
        thread.start();
        // The timed part ends when all bytes are in or the downloader fails, and after two minutes
        // at the latest.
        const bool arrived = QTest::qWaitFor([&] { return fetched || ended; }, 120000);
        state.PauseTiming();
        // The bytes are no package: the check that follows refuses them.
        const bool refused = QTest::qWaitFor([&] { return ended; }, 120000);
        QMetaObject::invokeMethod(downloader, &QObject::deleteLater);
        thread.quit();
        thread.wait();
        // Judged only after wait(), since returning destroys the thread object, which must not
        // happen while it runs. A failure before the last byte sets ended but not fetched, so it
        // is caught here too.
        if (!arrived || !refused || !fetched) {
            state.SkipWithError("the download did not arrive");
            return;
        }
        state.ResumeTiming();
    }
    state.SetLabel("against BM_BareGet");
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_BareGet(benchmark::State& state) {
    DownloadFixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the local server did not start");
        return;
    }
    QNetworkAccessManager network;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The server's certificate is added to the default ones so that its https address is accepted.
    tls.setCaCertificates(tls.caCertificates() + QList<QSslCertificate>{f.server.certificate()});
    for (auto _ : state) {
        QFile out(f.folder.path() + QStringLiteral("/bare.bin"));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QNetworkRequest request{QUrl(f.url)};
        request.setSslConfiguration(tls);
        QNetworkReply* reply = network.get(request);
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { out.write(reply->readAll()); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Takes whatever is still buffered after the last readyRead.
        out.write(reply->readAll());
        if (out.size() != kBytes) {
            state.SkipWithError("the bare download did not arrive");
        }
        reply->deleteLater();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// Wall time is what counts, because much of the work is done on other threads or spent waiting.
// The fixed three iterations keep each benchmark to 600 MB.
BENCHMARK(BM_UpdateDownloader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareGet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
