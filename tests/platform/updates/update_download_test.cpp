/*
 * Runs an UpdateDownloader on its own thread against the shared local HTTPS server and checks what
 * it reports and what it leaves on disk. The fixture publishes a package with a chosen server
 * behaviour; the rig fills the options, starts the thread and pumps the test's event loop until
 * the downloader reports ready, failed or redirected. Options have to be changed before run(),
 * because run() hands them to the downloader it creates. The server's request log, read from a
 * mark taken in SetUp(), shows which headers were sent. The last test calls the URL and header
 * rules directly, without a server.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/updates/update_download_rules.h"
#include "platform/updates/update_downloader.h"
#include "support/shared_dev_server.h"
#include "update_packages.h"

namespace {

using Platform::UpdateDownloader;

const char kToken[] = "token-of-the-session";

DevServer& server() {
    return sharedDevServer();
}

// One downloader on its own thread against the local server, and what it
// reported.
class DownloadRig {
public:
    explicit DownloadRig(const QString& workingFolder, const QString& url) {
        options.settings.workingFolder = workingFolder;
        options.settings.programFolder = workingFolder + QStringLiteral("program/");
        options.settings.ownVersion = 20214;
        options.settings.publicKeyPem = UpdatePackages::publicKey();
        // A plain callback, not a signal: it runs on whichever thread calls it, whereas the
        // handlers connected in run() run on the test's thread. The tests read the list after
        // run() has returned.
        options.settings.logError = [this](const QString& line) { logged.append(line); };
        options.accessToken = QLatin1String(kToken);
        options.appServerHost = QStringLiteral("127.0.0.1");
        options.appServerPort = server().appPort();
        options.extraCaCertificates = {server().certificate()};
        this->url = url;
    }
    ~DownloadRig() {
        if (downloader) {
            // Requested before quit(), so the object is deleted by its own thread while that
            // thread winds down. The wait() after it, up to 10 seconds, keeps the members that the
            // callbacks use alive until the thread has ended.
            QMetaObject::invokeMethod(downloader, &QObject::deleteLater);
        }
        thread.quit();
        thread.wait(10000);
    }

    // Runs until the downloader reports its end; false on a time-out.
    bool run(const QString& localPackage = QString()) {
        // Created, wired up and asked for its output path while the thread is not yet running, so
        // no signal can be emitted before its handler is connected.
        downloader = new UpdateDownloader(&thread, url, options);
        downloader->setLocalPackage(localPackage);
        outputPath = downloader->outputPath();
        // The context object lives in the test's thread, so signals emitted on the download thread
        // are queued to it. The counters and lists below are therefore changed in the test's
        // thread and need no lock.
        QObject::connect(downloader, &UpdateDownloader::progress, &context,
                         [this](qint64 ready, qint64 total) { progress.append({ready, total}); });
        QObject::connect(downloader, &UpdateDownloader::ready, &context,
                         [this](const Platform::UpdateManifest& m) { manifest = m, readyCount++; });
        QObject::connect(downloader, &UpdateDownloader::failed, &context, [this] { failedCount++; });
        QObject::connect(downloader, &UpdateDownloader::redirected, &context,
                         [this](const QString& next) { redirects.append(next); });
        if (beforeStart) {
            beforeStart();
        }
        thread.start();
        // Waiting this way processes events, without which the queued signals would not be
        // delivered. It returns on the first of the three endings; a test that wants to see a
        // later one has to process events again.
        return QTest::qWaitFor([this] { return readyCount + failedCount + redirects.size() > 0; }, 60000);
    }

    UpdateDownloader::Options options;
    // Between the output file's preparation and the download.
    std::function<void()> beforeStart;
    QString url;
    QThread thread;
    QObject context;
    UpdateDownloader* downloader = nullptr;
    QString outputPath;
    QStringList logged;
    QList<QPair<qint64, qint64>> progress;
    QStringList redirects;
    Platform::UpdateManifest manifest;
    // Counts, not flags, so that a test can tell one report from two.
    int readyCount = 0;
    int failedCount = 0;
};

class UpdateDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        folder = work.path() + QLatin1Char('/');
        package = work.path() + QStringLiteral("/published.pkg");
        // Version 20301 is above the rig's ownVersion of 20214, so the package counts as an
        // update. The fill entry becomes a file of 300000 bytes, which the first test checks by
        // its size.
        ASSERT_TRUE(UpdatePackages::make(package, 20301,
                                         {QStringLiteral("--text"), QStringLiteral("Tarnovelix=new program"),
                                          QStringLiteral("--fill"), QStringLiteral("webview/engine.so=300000")}));
        // The server is shared and its log keeps rows of earlier tests, so the current length
        // marks where this test's own rows start.
        requestsBefore = server().rows(QStringLiteral("app_requests")).size();
    }
    // The server outlives the fixture, so what a test published must not stay behind for the next
    // one.
    void TearDown() override { server().control(QStringLiteral("update-publish"), QJsonObject()); }

    // An empty path means the fixture's package. False is returned when the server's answer holds
    // an error, so a test can stop there instead of failing later in the download.
    bool publish(const QString& behaviour, const QString& path = QString(), const QString& host = QString()) {
        const QJsonObject answer = server().control(
            QStringLiteral("update-publish"),
            {{"path", path.isEmpty() ? package : path}, {"name", "pkg-2.3.exe"}, {"behaviour", behaviour},
             {"host", host}});
        return !answer.contains(QStringLiteral("error"));
    }
    QString packageUrl(quint16 port, const QString& host = QStringLiteral("127.0.0.1")) const {
        return QStringLiteral("https://%1:%2/app/firmware/package/pkg-2.3.exe?serial=1").arg(host).arg(port);
    }
    // The headers of the package requests since the test began.
    QList<QJsonObject> packageRequests() {
        QList<QJsonObject> found;
        const QJsonArray rows = server().rows(QStringLiteral("app_requests"));
        for (int i = requestsBefore; i < rows.size(); ++i) {
            const QJsonObject row = rows.at(i).toObject();
            // The log may hold requests for other addresses too; the counts in the tests are about
            // package downloads.
            if (row.value("path").toString().startsWith(QLatin1String("/app/firmware/package/"))) {
                // The headers are stored as JSON text inside the row, so they need a second parse.
                found.append(QJsonDocument::fromJson(row.value("headers").toString().toUtf8()).object());
            }
        }
        return found;
    }
    QString tree(const QString& name) const { return folder + QStringLiteral("kupdates/temp/") + name; }

    QTemporaryDir work;
    QString folder;
    QString package;
    int requestsBefore = 0;
};

TEST_F(UpdateDownloadTest, EachWayOfServingThePackageEndsInTheTree) {
    const char* behaviours[] = {"200", "206", "chunked"};
    for (const char* behaviour : behaviours) {
        SCOPED_TRACE(behaviour);
        ASSERT_TRUE(publish(QLatin1String(behaviour)));
        QDir().mkpath(folder + QStringLiteral("kupdates"));
        // Stands for the leftover of an earlier download, under a name this download does not use
        // itself: it has to go because of the folder it is in, not because it is overwritten.
        QFile stale(folder + QStringLiteral("kupdates/kupdate123"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
        DownloadRig rig(folder, packageUrl(server().appPort()));
        ASSERT_TRUE(rig.run());
        EXPECT_FALSE(stale.exists()) << "an earlier download never survives";
        // The dots of pkg-2.3.exe are dropped from the local name.
        EXPECT_EQ(QFileInfo(rig.outputPath).fileName(), QStringLiteral("pkg-23exe"));
        EXPECT_EQ(rig.readyCount, 1) << qPrintable(rig.logged.join('\n'));
        EXPECT_TRUE(rig.logged.isEmpty());
        EXPECT_EQ(UpdatePackages::readAll(tree("Tarnovelix")), QByteArray("new program"));
        EXPECT_EQ(QFileInfo(tree("webview/engine.so")).size(), 300000);
        EXPECT_TRUE(rig.manifest.sha256.contains(QStringLiteral("webview/engine.so")));
        // The downloaded file is gone once it is unpacked; what remains is the tree.
        EXPECT_FALSE(QFile::exists(rig.outputPath));
        const qint64 size = QFileInfo(package).size();
        EXPECT_EQ(rig.downloader->readyBytes(), size);
        ASSERT_FALSE(rig.progress.isEmpty());
        // Without a length the total stays unknown until the end.
        EXPECT_EQ(rig.progress.first().second, QByteArray(behaviour) == "chunked" ? -1 : size);
    }
    const QList<QJsonObject> requests = packageRequests();
    // Three behaviours with one request each. None asks for a Range, so even the 206 answer is the
    // server's reply to a plain request.
    ASSERT_EQ(requests.size(), 3);
    for (const QJsonObject& headers : requests) {
        EXPECT_EQ(headers.value("X-Access-Token").toString(), QLatin1String(kToken));
        EXPECT_FALSE(headers.contains("Range"));
    }
}

TEST_F(UpdateDownloadTest, ARedirectIsHandedOnOnceAndTheNextDownloadTakesOver) {
    for (const char* behaviour : {"301", "302"}) {
        SCOPED_TRACE(behaviour);
        ASSERT_TRUE(publish(QLatin1String(behaviour)));
        auto first = std::make_unique<DownloadRig>(folder, packageUrl(server().appPort()));
        ASSERT_TRUE(first->run());
        ASSERT_EQ(first->redirects.size(), 1);
        EXPECT_EQ(first->redirects.first(),
                  packageUrl(server().appPort()).replace(QStringLiteral("?serial=1"), QStringLiteral("?moved=1")));
        // Gives a late ready or failed signal 100 ms to be delivered; without processing events
        // here the check below could not see one.
        QTest::qWait(100);
        EXPECT_EQ(first->readyCount + first->failedCount, 0) << "the first downloader has stopped";
        // Ends the first downloader and its thread before the next one starts work in the same
        // folder.
        first.reset();
        // The server still has the redirecting behaviour set; it is the moved=1 address that gets
        // the package.
        DownloadRig next(folder, packageUrl(server().appPort()).replace(QStringLiteral("?serial=1"),
                                                                        QStringLiteral("?moved=1")));
        ASSERT_TRUE(next.run());
        EXPECT_EQ(next.readyCount, 1) << qPrintable(next.logged.join('\n'));
    }
}

TEST_F(UpdateDownloadTest, StatusAndTransferFailuresEndTheDownload) {
    // The expected log line for each behaviour, and whether the kupdates folder is gone
    // afterwards. A %1 is filled in from the downloader's byte count.
    const struct {
        const char* behaviour;
        const char* line;
        bool folderCleared;
    } cases[] = {
        {"500", "Update Error: Bad HTTP status received in partFinished(): 500", true},
        {"302-empty",
         "Update Error: Bad HTTP status received in partFinished(): 302, and QNetworkRequest::LocationHeader is invalid",
         true},
        // Nothing of a file arrives: there is nothing to unpack.
        {"416", "Update Error: cant read updates file!", true},
        // A cut keeps what arrived until the next download removes it.
        {"cut", "Update Error: failed to download part starting from %1, error 2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ASSERT_TRUE(publish(QLatin1String(c.behaviour)));
        DownloadRig rig(folder, packageUrl(server().appPort()));
        ASSERT_TRUE(rig.run());
        EXPECT_EQ(rig.failedCount, 1);
        EXPECT_EQ(rig.readyCount, 0);
        // How much arrives before a cut is not fixed, so the expected text takes the number from
        // readyBytes(): after 5000 bytes it has to say "starting from 5000". The other lines have
        // no %1 and are compared as they stand.
        EXPECT_EQ(rig.logged.join('\n'), QString::fromLatin1(c.line).replace(QStringLiteral("%1"), QString::number(rig.downloader->readyBytes())));
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("kupdates")), !c.folderCleared);
        // The marker file is what makes a tree count as prepared, so it must be missing after each
        // failure, also where the folder stays.
        EXPECT_FALSE(QFile::exists(tree("ready")));
    }
}

// Whoever can write to the download folder may put a link where the
// download goes while the request is on its way: the download is not
// written through it.
TEST_F(UpdateDownloadTest, ALinkPutWhereTheDownloadGoesIsNotWrittenThrough) {
    ASSERT_TRUE(publish(QStringLiteral("200")));
    const QString victim = work.path() + QStringLiteral("/victim");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own file");
    file.close();
    DownloadRig rig(folder, packageUrl(server().appPort()));
    // Runs after the downloader has chosen its output path and before its thread starts, which is
    // the moment when the link can take the file's place.
    rig.beforeStart = [&] { ASSERT_TRUE(QFile::link(victim, rig.outputPath)); };
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(rig.failedCount, 1);
    EXPECT_EQ(rig.readyCount, 0);
    EXPECT_EQ(UpdatePackages::readAll(victim), QByteArray("the user's own file"));
    EXPECT_EQ(rig.logged, QStringList{QStringLiteral("Update Error: Could not open output file '%1' for appending")
                                          .arg(rig.outputPath)});
}

TEST_F(UpdateDownloadTest, ATamperedPackageIsLoggedAndNothingIsPrepared) {
    const QString tampered = work.path() + QStringLiteral("/tampered.pkg");
    ASSERT_TRUE(UpdatePackages::make(tampered, 20301,
                                     {QStringLiteral("--text"), QStringLiteral("Tarnovelix=evil"),
                                      QStringLiteral("--tamper"), QStringLiteral("170")}));
    // The path is given here, so this package is served in place of the intact one from SetUp().
    ASSERT_TRUE(publish(QStringLiteral("200"), tampered));
    DownloadRig rig(folder, packageUrl(server().appPort()));
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(rig.failedCount, 1);
    EXPECT_EQ(rig.logged, QStringList{QStringLiteral("Update Error: bad SHA1 hash of update file!")});
    // The hash is checked before anything is kept: the downloaded file goes along with the folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("kupdates")));
}

TEST_F(UpdateDownloadTest, TheTokenGoesOnlyToTheApplicationServer) {
    // The same server under another name is another host.
    ASSERT_TRUE(publish(QStringLiteral("200")));
    DownloadRig rig(folder, packageUrl(server().appPort(), QStringLiteral("localhost")));
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(rig.readyCount, 1) << qPrintable(rig.logged.join('\n'));
    QList<QJsonObject> requests = packageRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_FALSE(requests.first().contains("X-Access-Token"));

    // A certificate for another host is refused, and nothing is sent.
    DownloadRig elsewhere(folder, packageUrl(server().appElsewherePort()));
    ASSERT_TRUE(elsewhere.run());
    EXPECT_EQ(elsewhere.failedCount, 1);
    EXPECT_EQ(elsewhere.logged,
              QStringList{QStringLiteral("Update Error: failed to download part starting from 0, error %1")
                              .arg(int(QNetworkReply::SslHandshakeFailedError))});
    // Still the one request from above: the handshake fails before any HTTP header is sent, which
    // also explains the "starting from 0" in the log line.
    EXPECT_EQ(packageRequests().size(), 1);
}

TEST_F(UpdateDownloadTest, ALocalPackageInTestModeIsUnpackedWithoutARequest) {
    DownloadRig rig(folder, QString());
    // Set between construction and run(), which copies nothing from the rig until it creates the
    // downloader.
    rig.options.testMode = true;
    ASSERT_TRUE(rig.run(package));
    EXPECT_EQ(rig.readyCount, 1) << qPrintable(rig.logged.join('\n'));
    EXPECT_EQ(UpdatePackages::readAll(tree("Tarnovelix")), QByteArray("new program"));
    EXPECT_TRUE(packageRequests().isEmpty());
    // The output file of an empty address has a random name.
    EXPECT_TRUE(QFileInfo(rig.outputPath).fileName().startsWith(QStringLiteral("kupdate-")));
}

TEST(UpdateDownloadRules, FileNamesRangesAndTheTokensHost) {
    // The query is cut off before the last slash is looked for, or the first address would give
    // "z". Then dots and percent signs are dropped without decoding: "..%2F.." becomes "2F", so no
    // path separator can come out of it.
    const struct {
        const char* url;
        const char* name;
    } names[] = {{"https://h/a/pkg-2.3.exe?x=1&y=/z", "pkg-23exe"},
                 {"https://h/a/", ""},
                 {"https://h/a/update_1", "update_1"},
                 {"https://h/..%2F..", "2F"},
                 {"no slash", ""}};
    for (const auto& c : names) {
        EXPECT_EQ(Platform::updateDownloadFileName(QLatin1String(c.url)), QLatin1String(c.name)) << c.url;
    }
    // An unknown total is -1, and so is one too large for a qint64, as in the fourth row.
    // 5000000000 does not fit in 32 bits and must come through whole. Digits are read up to the
    // first other character, so "/12x" gives 12.
    const struct {
        const char* value;
        qint64 total;
    } ranges[] = {{"bytes 0-99/1000", 1000},         {"bytes 0-99/*", -1},
                  {"bytes 0-9/5000000000", 5000000000}, {"bytes 0-9/99999999999999999999999", -1},
                  {"", -1},                           {"/12x", 12}};
    for (const auto& c : ranges) {
        EXPECT_EQ(Platform::contentRangeTotal(c.value), c.total) << c.value;
    }
    // Scheme, host and port all have to match, the host without regard to case. An address without
    // a port means 443 and so differs from 8443, and the last row rules out comparing just the
    // start of the host name.
    const struct {
        const char* url;
        bool token;
    } hosts[] = {{"https://app.example:8443/p", true},  {"https://APP.example:8443/p", true},
                 {"http://app.example:8443/p", false},  {"https://app.example:443/p", false},
                 {"https://app.example/p", false},      {"https://other.example:8443/p", false},
                 {"https://app.example.evil:8443/p", false}};
    for (const auto& c : hosts) {
        EXPECT_EQ(Platform::mayCarryAccessToken(QUrl(QLatin1String(c.url)), QStringLiteral("app.example"), 8443),
                  c.token)
            << c.url;
    }
    // With no application server configured the token stays at home, even though the scheme and
    // the port match.
    EXPECT_FALSE(Platform::mayCarryAccessToken(QUrl("https://x:1/"), QString(), 1));
}

}  // namespace
