/*
 * Sends the browser program's "webfile" requests over a socket to a real ChannelWebBroswerProcess,
 * which passes them to ChannelWebBroswer and on to WebFileManager, and checks the replies that
 * come back the same way. exchange() ends each batch with a marker request, so a test sees which
 * replies came and also which requests got none. The file list in the marker's reply shows the
 * state of the store after the batch. The save dialog and the file manager are replaced by
 * functions that log their calls. Two tests download from a shared local HTTPS server, and the
 * last checks webFileBaseName() alone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <memory>

#include "lang/langtext.h"
#include "storage/settingsvalues.h"
#include "style/style_test_support.h"
#include "support/runtime_folder.h"
#include "support/shared_dev_server.h"
#include "webbroswer/channel_webbroswer.h"
#include "webbroswer/channel_webbroswer_process.h"
#include "webbroswer/link/link_records.h"
#include "webbroswer/link_test_support.h"
#include "webbroswer/webfile_manager.h"
#include "xmpp/net/velknetwork.h"

namespace {

// Answers every question with empty text, false or no user, so nothing in these tests can come
// from session data.
struct NoSession : BrowserSession {
    QString currentUsername() override { return QString(); }
    QString accessToken() override { return QString(); }
    QString searchChannel(const QString&) override { return QString(); }
    bool channelStored(const QString&) override { return false; }
    std::optional<User> user(const QString&) override { return std::nullopt; }
};

// The browser program's web-file requests through the real link server and
// the controller into a store in a scratch folder.
class WebFileRequests : public ::testing::Test {
protected:
    void SetUp() override {
        startStylesAt(k100);
        process = std::make_unique<ChannelWebBroswerProcess>(appFolder.path(),
                                                             [] { return QCoreApplication::applicationPid(); });
        process->listen();
        // The folder is passed with a closing slash, which QTemporaryDir::path() does not add.
        files = std::make_unique<WebFileManager>(work.path() + QLatin1Char('/'));
        files->setShowInFolder([this](const QString& path) { shown << path; });
        controller = std::make_unique<ChannelWebBroswer>(process.get(), std::make_unique<NoSession>());
        controller->setWebFiles(files.get());
        controller->setSavePathChooser([this](const QString& name) {
            // Logs the name the dialog would suggest. An empty path stands for a dialog the user
            // cancelled.
            asked << name;
            return cancelDialog ? QString() : downloads.filePath(name);
        });
        process->activateOrStart();
        browser.connectToServer(process->socketPath());
        ASSERT_TRUE(browser.waitForConnected(5000));
        ASSERT_TRUE(waitFor([this] { return process->isConnected(); }));
        // The controller sends records of its own accord after the connection. They are read up to
        // this one and thrown away, or they would turn up among the replies of the first exchange.
        // The name stands unencoded in the record, so the raw bytes can be searched for it.
        ASSERT_TRUE(waitFor([this] {
            received += browser.readAll();
            return received.contains("infoBoxMargin");
        }));
        received.clear();
        reader.feed(QByteArray());
    }

    // Sends the requests, then a "getFileList" of the id "end"; the replies
    // that came before its own, as "name json".
    QStringList exchange(const QByteArray& requests) {
        // Requests and marker go out in one write and are answered in order, so whatever arrives
        // ahead of the marker's reply belongs to this batch. A request without a reply is
        // recognised this way without waiting for a time-out.
        browser.write(requests + BrowserLink::encodeTextRecord("webfile", "getFileList", "end"));
        browser.flush();
        QStringList replies;
        waitFor([&] {
            // One read can bring several records or part of one. The reader keeps an unfinished
            // record until the next call, so each byte is fed to it once.
            for (const BrowserLink::RecordText& text : reader.feed(browser.readAll())) {
                const BrowserLink::Record record = BrowserLink::parseRecord(text);
                const QJsonObject reply = QJsonDocument::fromJson(record.payload()).object();
                // The key is compared as well as the name, so a getFileList that a test sends
                // itself is listed like any other reply.
                if (record.name == "getFileListRes" && reply.value("key").toString() == "end") {
                    last = reply;
                    return true;
                }
                replies << QString::fromLatin1(record.name) + ' ' + QString::fromUtf8(record.payload());
            }
            return false;
        });
        // After a time-out these are the replies so far, and "last" still holds the list of the
        // exchange before.
        return replies;
    }

    static QByteArray request(const char* name, const QByteArray& payload) {
        return BrowserLink::encodeRecord("webfile", name, payload);
    }

    RuntimeFolder runtime;
    QTemporaryDir appFolder;
    QTemporaryDir work;
    QTemporaryDir downloads;
    // The controller is given plain pointers to the process and the files. Being declared after
    // both, it is destroyed before them.
    std::unique_ptr<ChannelWebBroswerProcess> process;
    std::unique_ptr<WebFileManager> files;
    std::unique_ptr<ChannelWebBroswer> controller;
    QLocalSocket browser;
    QByteArray received;
    BrowserLink::RecordReader reader;
    QStringList shown;
    QStringList asked;
    bool cancelDialog = false;
    QJsonObject last;  // the closing file list
};

TEST_F(WebFileRequests, RepliesAndTheRequestsThatGetNone) {
    const QStringList replies = exchange(
        request("getFileList", "") +
        request("getDownloadOffset", R"({"key":"r2","fileList":["nobody","nobody"]})") +
        request("restartDownload", R"({"key":"r3","fileKey":""})") +
        request("restartDownload", R"({"key":"r4","fileKey":"nobody"})") +
        request("removeHistory", R"({"key":"r5","fileKey":"nobody"})") + request("removeHistory", R"({"key":"r6"})") +
        request("openFileFolder", "nobody") + request("unknownRequest", "x") +
        request("removeAllHistory", "not json"));
    // Nine requests, four replies. Unknown files are left out of the offsets, and a restart with
    // an empty or unknown fileKey stays silent. Removing an unknown file is confirmed all the
    // same, but a removeHistory without a fileKey is not answered. removeAllHistory replies even
    // to a payload that is not JSON, with an empty key.
    EXPECT_EQ(replies, (QStringList{R"(getFileListRes {"data":[],"key":""})",
                                    R"(getDownloadOffsetRes {"data":[],"key":"r2"})",
                                    R"(removeHistoryRes {"fileKey":"nobody","key":"r5"})",
                                    R"(removeAllHistoryRes {"key":""})"}));
    // openFileFolder with an unknown key must not open a folder.
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(WebFileRequests, AStartedDownloadIsListedAndAnsweredAfterTheDialog) {
    const QStringList replies = exchange(request(
        "startDownload", R"({"key":"r1","url":"https://h.test/files/report.pdf","name":"../../.config/report.pdf"})"));
    EXPECT_EQ(replies, QStringList{QStringLiteral(R"(startDownloadRes {"info":"%1","key":"r1"})")
                                       .arg(langText(lng_channel_webbroswer_webfile_start_download))});
    // The page asked for "../../.config/report.pdf". The dialog gets the base name alone, so a
    // page cannot steer the suggestion into another folder.
    EXPECT_EQ(asked, QStringList{"report.pdf"});
    const QJsonArray entries = last.value("data").toArray();
    ASSERT_EQ(entries.size(), 1);
    const QJsonObject entry = entries.first().toObject();
    EXPECT_EQ(entry.value("name").toString(), "report.pdf");
    EXPECT_EQ(entry.value("status").toInt(), 1);
    // keys() returns the names sorted, so this compares the full set of fields and fails when one
    // is added or dropped.
    EXPECT_EQ(entry.keys(), (QStringList{"createTime", "downloadOffset", "fileExists", "fileSize", "key", "name",
                                         "status", "updateTime"}));
    // The store makes up this key and the start reply does not carry it, so it has to be taken
    // from the file list.
    const QString key = entry.value("key").toString();
    const QByteArray progress = QStringLiteral("{\"key\":\"r2\",\"fileList\":[\"%1\"]}").arg(key).toUtf8();
    // An offset entry has five fields and leaves out the name and both times. The text comparison
    // relies on QJsonObject writing its keys in sorted order.
    const QString progressReply = QStringLiteral("getDownloadOffsetRes {\"data\":[{\"downloadOffset\":0,"
                                                 "\"fileExists\":false,\"fileSize\":0,\"key\":\"%1\","
                                                 "\"status\":1}],\"key\":\"r2\"}")
                                      .arg(key);
    EXPECT_EQ(exchange(request("getDownloadOffset", progress)), QStringList{progressReply});
    const QByteArray removal = QStringLiteral("{\"key\":\"r3\",\"fileKey\":\"%1\"}").arg(key).toUtf8();
    const QString removalReply = QStringLiteral("removeHistoryRes {\"fileKey\":\"%1\",\"key\":\"r3\"}").arg(key);
    EXPECT_EQ(exchange(request("removeHistory", removal)), QStringList{removalReply});
    // The exchange on the line before has refreshed "last", so this is the list after the removal.
    EXPECT_TRUE(last.value("data").toArray().isEmpty());
}

TEST_F(WebFileRequests, ACancelledDialogOrAnAddressThatIsNoWebPageLeavesNothing) {
    cancelDialog = true;
    // Cancelling gives neither a reply nor an entry.
    EXPECT_EQ(exchange(request("startDownload", R"({"key":"r1","url":"https://h.test/a.pdf","name":"a.pdf"})")),
              QStringList{});
    EXPECT_TRUE(last.value("data").toArray().isEmpty());
    cancelDialog = false;
    // The second literal uses the delimiter j because its text contains a parenthesis followed by
    // a quote, which would end a plain raw string early.
    EXPECT_EQ(exchange(request("startDownload", R"({"key":"r2","url":"file:///etc/passwd","name":"passwd"})") +
                       request("startDownload", R"j({"key":"r3","url":"javascript:alert(1)","name":"x"})j") +
                       request("startDownload", "not json")),
              QStringList{});
    EXPECT_TRUE(last.value("data").toArray().isEmpty());
    // The one name comes from the cancelled dialog. The other addresses and the broken payload are
    // turned down before anybody is asked for a place.
    EXPECT_EQ(asked, QStringList{"a.pdf"});
}

TEST_F(WebFileRequests, WithoutAQuestionAPagesFileGoesToTheDownloadFolder) {
    // The messenger's own choice of path, as the user's settings want it.
    controller = std::make_unique<ChannelWebBroswer>(process.get(), std::make_unique<NoSession>());
    // The new controller knows nothing of the old one's setup. It needs the store again, and the
    // chooser is left unset on purpose so that the settings decide the path.
    controller->setWebFiles(files.get());
    Local::settings().askDownloadPath = false;
    Local::settings().downloadPath = downloads.path();
    // The local server's certificate has to be made known first, or the TLS connection would be
    // refused.
    VelkNetWork::setExtraCaCertificates({sharedDevServer().certificate()});
    const QString name = QStringLiteral("folder-check.bin");
    const QString address =
        QStringLiteral("https://localhost:%1/app/webfile/%2?size=3000").arg(sharedDevServer().appPort()).arg(name);
    const QByteArray start = QStringLiteral(R"({"key":"r1","url":"%1","name":"%2"})").arg(address, name).toUtf8();
    ASSERT_EQ(exchange(request("startDownload", start)).size(), 1);
    const QString key = last.value("data").toArray().first().toObject().value("key").toString();
    // A finished download is seen in the store's own item, whose status turns from 1 to 2. The
    // time limit is longer than the default because a real transfer takes place.
    ASSERT_TRUE(waitFor([&] {
        return files->getValue("webfile:item:" + key).toByteArray().contains(R"("status":2)");
    }, 30000));
    // remove() succeeds only if the file was there, so this checks for a path that lost its folder
    // and cleans up in one step.
    const bool strayed = QFile::remove(QDir::current().filePath(name));
    EXPECT_FALSE(strayed) << "saved in the working directory";
    // QFile::size() is 0 for a file that does not exist, so the comparison also covers a missing
    // file. The 3000 matches the size asked for in the address.
    EXPECT_EQ(QFile(downloads.filePath(name)).size(), 3000);
}

TEST_F(WebFileRequests, DownloadingAgainWhatRunsOrIsHereAsksNoPlace) {
    VelkNetWork::setExtraCaCertificates({sharedDevServer().certificate()});
    const auto start = [&](const QString& name, const QString& query) {
        const QString address = QStringLiteral("https://localhost:%1/app/webfile/%2?%3")
                                    .arg(sharedDevServer().appPort())
                                    .arg(name, query);
        const QByteArray payload =
            QStringLiteral(R"({"key":"s","url":"%1","name":"%2"})").arg(address, name).toUtf8();
        // The checks in here are EXPECT because the lambda returns a value. Taking the first entry
        // relies on the list putting the newest download first, as the second call already finds
        // two.
        EXPECT_EQ(exchange(request("startDownload", payload)).size(), 1);
        return last.value("data").toArray().first().toObject().value("key").toString();
    };
    const auto restart = [&](const QString& key, const char* id) {
        return request("restartDownload", QStringLiteral(R"({"key":"%1","fileKey":"%2"})").arg(id, key).toUtf8());
    };
    const QString done = start(QStringLiteral("done.bin"), QStringLiteral("size=3000"));
    ASSERT_TRUE(waitFor([&] {
        return files->getValue("webfile:item:" + done).toByteArray().contains(R"("status":2)");
    }, 30000));
    // Large and slowed down, so that it is still under way when the restarts below arrive.
    const QString running = start(QStringLiteral("running.bin"), QStringLiteral("size=2000000&pace=50"));
    // Pressed again while the first answer is on its way, or over a row
    // the history had not yet seen change.
    const QStringList replies = exchange(restart(running, "r1") + restart(running, "r2") + restart(done, "r3"));
    // Each restart is answered, the repeated one too, though none begins a new download.
    EXPECT_EQ(replies.size(), 3);
    // One question per first download and none for the restarts. For the finished file the folder
    // is shown instead, for the running one nothing.
    EXPECT_EQ(asked, (QStringList{"done.bin", "running.bin"}));
    EXPECT_EQ(shown, QStringList{downloads.filePath("done.bin")});
    for (const QJsonValue& entry : last.value("data").toArray()) {
        const QJsonObject object = entry.toObject();
        // The restarts leave both entries as they were: the finished one stays at 2 and the
        // running one at 1.
        EXPECT_EQ(object.value("status").toInt(), object.value("key").toString() == done ? 2 : 1);
    }
}

TEST(WebFileNames, APagesNameIsReducedToABaseName) {
    const struct {
        const char* name;
        const char* base;
    } cases[] = {
        {"report.pdf", "report.pdf"}, {"../../etc/passwd", "passwd"},  {"..\\..\\win.ini", "win.ini"},
        {"C:evil.exe", "evil.exe"},   {"a/b/", ""},                    {"..", ""},
        {" . ", ""},                  {"dir/file.tar.gz", "file.tar.gz"},
    };
    // Backslashes and a drive prefix are cut on every platform, so "..\..\win.ini" gives "win.ini"
    // and "C:evil.exe" gives "evil.exe". A name that ends in a slash or consists of dots and
    // blanks leaves an empty text, not a folder name.
    for (const auto& c : cases) {
        EXPECT_EQ(ChannelWebBroswer::webFileBaseName(QString::fromLatin1(c.name)), QString::fromLatin1(c.base))
            << c.name;
    }
}

}  // namespace
