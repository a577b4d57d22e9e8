// The built browser program on a virtual X screen with openbox, as the
// messenger drives it: a messenger end on the real link socket, pages over
// HTTPS from a loopback application server whose certificate authority the
// engine trusts through an NSS database in a temporary HOME, and real input
// by xdotool. Screenshots go to the build folder.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <unistd.h>

#include "browser/browser_buttons.h"
#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "support/runtime_folder.h"
#include "support/test_environment.h"
#include "support/xdotool.h"
#include "webbroswer/link/link_names.h"
#include "webbroswer/link/link_records.h"
#include "webbroswer/link/link_socket.h"

namespace {

// Callers wrap this in ASSERT_TRUE where the rest depends on the tool. A failure is also recorded
// here with the tool's own error output, so a caller that drops the result still fails the test.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false for a program that could not be started, so the exit code is
    // read only from one that ended within the 30 seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << " " << qPrintable(arguments.join(' ')) << ": "
                      << process.readAllStandardError().constData();
        return false;
    }
    // Written only on success: after a failure the caller's array is as it was.
    if (output) {
        *output = process.readAllStandardOutput();
    }
    return true;
}

// The test's own copy of a received record, with the payload already turned into text, kept for
// the whole run while the reader goes on to further input.
struct Record
{
    QByteArray kind;
    QByteArray name;
    QString text;
};

// The messenger's end of the link: records in, replies out.
class MessengerEnd : public QObject
{
public:
    // A constructor cannot return a result, so the outcome goes to the listening flag, which the
    // test asserts before it starts the browser.
    explicit MessengerEnd(const QString& path) { listening = BrowserLink::listenAt(server, path); }

    // Sets link, which stays null until then, so send() may be called only after this has returned
    // true.
    bool waitForBrowser() {
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 30000)) {
            return false;
        }
        // The socket is a child of the server and goes with it, so nothing here deletes it.
        link = server.nextPendingConnection();
        connect(link, &QLocalSocket::readyRead, this, [this] { read(); });
        return true;
    }
    // Flushing writes out what the socket takes at once, without waiting for the next turn of the
    // event loop. The test can therefore send several records in a row, and they arrive in that
    // order.
    void send(const char* kind, const char* name, const QString& text) {
        link->write(BrowserLink::encodeTextRecord(kind, QByteArray(name), text));
        link->flush();
    }
    // Copies in order of arrival, so first() is the earliest record of that name and last() the
    // newest.
    QList<Record> named(const char* name) const {
        QList<Record> found;
        for (const Record& record : records) {
            if (record.name == name) {
                found << record;
            }
        }
        return found;
    }
    // Counts from the start of the run, not from the call: if one such record came earlier, a wait
    // for 1 returns at once. While it waits the event loop runs, which is what lets read() and
    // answer() work.
    bool waitFor(const char* name, int count, int ms = 15000) {
        return QTest::qWaitFor([&] { return named(name).size() >= count; }, ms);
    }

    // The messenger's record of the page's download, running or finished.
    static QString fileEntry(int status) {
        // Both times are %2 and are filled by a single arg() call. Status 2 gives an offset of
        // 1400, equal to fileSize; any other status gives 700, half of it.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        return QStringLiteral("{\"key\":\"%1\",\"name\":\"report.pdf\",\"createTime\":%2,\"updateTime\":%2,"
                              "\"fileSize\":1400,\"status\":%3,\"downloadOffset\":%4,\"fileExists\":true}")
            .arg(QLatin1String(kFileKey)).arg(now).arg(status).arg(status == 2 ? 1400 : 700);
    }
    // Every entry this end reports has this one key, so the test can compare the keys that the
    // browser sends back with it.
    static constexpr const char* kFileKey = "0123456789abcdef0123456789abcdef";

    bool listening = false;
    // This and downloadInfo are read when a request arrives, so they must be set before the page
    // can ask.
    QString userInfo;
    QString downloadInfo;
    // Never cleared. Checks on a later step either compare with a count taken before it or skip
    // the older records.
    QList<Record> records;
    QLocalServer server;
    QLocalSocket* link = nullptr;

private:
    // Runs on each readyRead. One read may hold several records or only part of one; the reader is
    // a member so that what it has of an unfinished record lasts until the next read.
    void read() {
        for (const BrowserLink::RecordText& text : reader.feed(link->readAll())) {
            const BrowserLink::Record parsed = BrowserLink::parseRecord(text);
            // Stored before it is answered, so a record is already counted when its reply leaves.
            records << Record{parsed.kind, parsed.name, parsed.payloadText()};
            answer(records.last());
        }
    }
    // Plays the messenger for the five requests that need a reply; other records are only stored.
    // Each reply repeats the key of its request, which is how the asking side can match the two.
    void answer(const Record& record) {
        if (record.name == BrowserLink::Iq::CurrentUserInfo) {
            // After base64 and hex only hex digits are left, so the quotes in the user info need
            // no escaping inside the reply's JSON string. The two-argument arg() fills both places
            // in one pass, so a percent sign in a value is not taken for a placeholder.
            const QByteArray info = userInfo.toUtf8().toBase64().toHex();
            send(BrowserLink::Kind::Iq, BrowserLink::Iq::CurrentUserInfoRes,
                 QStringLiteral("{\"key\":\"%1\",\"info\":\"%2\"}").arg(record.text, QString::fromLatin1(info)));
        } else if (record.name == BrowserLink::WebFile::GetFileList) {
            // The list shows the file with status 1 and half its bytes, which gives the browser a
            // reason to ask for the offset. That answer below has status 2, after which the test
            // expects no further question.
            send(BrowserLink::Kind::WebFile, BrowserLink::WebFile::GetFileListRes,
                 QStringLiteral("{\"key\":\"%1\",\"data\":[%2]}").arg(record.text, fileEntry(1)));
        } else if (record.name == BrowserLink::WebFile::GetDownloadOffset) {
            // Here the payload is a JSON object with the key inside, while for the user info and
            // the file list the payload itself is the key.
            const QString key = QJsonDocument::fromJson(record.text.toUtf8()).object().value("key").toString();
            send(BrowserLink::Kind::WebFile, BrowserLink::WebFile::GetDownloadOffsetRes,
                 QStringLiteral("{\"key\":\"%1\",\"data\":[%2]}").arg(key, fileEntry(2)));
        } else if (record.name == BrowserLink::WebFile::RemoveHistory) {
            const QJsonObject request = QJsonDocument::fromJson(record.text.toUtf8()).object();
            send(BrowserLink::Kind::WebFile, BrowserLink::WebFile::RemoveHistoryRes,
                 QStringLiteral("{\"key\":\"%1\",\"fileKey\":\"%2\"}")
                     .arg(request.value("key").toString(), request.value("fileKey").toString()));
        } else if (record.name == BrowserLink::WebFile::StartDownload) {
            // downloadInfo goes into the JSON string as it stands, so the test must set plain text
            // without quotes or backslashes.
            const QString key = QJsonDocument::fromJson(record.text.toUtf8()).object().value("key").toString();
            send(BrowserLink::Kind::WebFile, BrowserLink::WebFile::StartDownloadRes,
                 QStringLiteral("{\"key\":\"%1\",\"info\":\"%2\"}").arg(key, downloadInfo));
        }
    }

    BrowserLink::RecordReader reader;
};

// Sets up what the browser needs around it: certificates and the NSS database in a temporary HOME,
// and a page server that logs its requests. The test then creates the messenger end, calls
// startBrowser(), and drives the window through the click and drag helpers. Results are read from
// two places, the records the messenger end has stored and the server's request log. Helpers that
// take panel or page points depend on windowGeometry(), which finds the window by the title the
// test has sent.
class BrowserScreenTest : public ::testing::Test
{
protected:
    // The certificates come before the server, which is given their paths. The style is
    // initialised in this process too, because the test works out button places from it.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        tag = qEnvironmentVariable("TVX_SCREEN_TAG", QStringLiteral("100"));
        BrowserStyle::init();
        makeCertificates();
        startPageServer();
    }
    // After a complete run the browser has ended by itself; it is killed only when an assertion
    // stopped the test early. The second server may never have been started, in which case
    // stopServer() finds nothing running and returns without waiting.
    void TearDown() override {
        if (browser.state() != QProcess::NotRunning) {
            browser.kill();
            browser.waitForFinished(5000);
        }
        stopServer(pages);
        stopServer(elsewhere);
    }

    void makeCertificates() {
        const QString d = home.path();
        // -nodes leaves the key without a passphrase, so openssl does not stop to ask for one.
        ASSERT_TRUE(run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                    "/CN=Tarnovelix test CA", "-keyout", d + "/ca.key", "-out", d + "/ca.pem"}));
        // Valid for both names, so one server can be reached as two origins, localhost and
        // 127.0.0.1. The test uses the second as the foreign origin without a certificate error
        // getting in the way.
        issueCertificate("server", "localhost", "DNS:localhost,IP:127.0.0.1");
        // Signed by the same trusted authority, but for another name.
        issueCertificate("elsewhere", "elsewhere.test", "DNS:elsewhere.test");
        // Chromium on Linux reads its user certificates from .pki/nssdb under HOME, and
        // startBrowser() sets HOME to this folder.
        const QString nss = QStringLiteral("sql:") + d + "/.pki/nssdb";
        QDir().mkpath(d + "/.pki/nssdb");
        ASSERT_TRUE(run("certutil", {"-d", nss, "-N", "--empty-password"}));
        // The trust flags "C,," make it a trusted authority for TLS servers only, not for mail or
        // code signing.
        ASSERT_TRUE(run("certutil", {"-d", nss, "-A", "-t", "C,,", "-n", "tarnovelix-test-ca", "-i", d + "/ca.pem"}));
    }
    // <name>.pem and <name>.key, issued by the run's authority.
    void issueCertificate(const QString& name, const QString& commonName, const QByteArray& altNames) {
        const QString d = home.path();
        ASSERT_TRUE(run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + commonName, "-keyout",
                                    d + "/" + name + ".key", "-out", d + "/" + name + ".csr"}));
        // openssl x509 -req takes the extensions from this file. The alternative name is
        // essential: Chromium matches the host against it and ignores the common name.
        QFile extensions(d + "/" + name + ".ext");
        ASSERT_TRUE(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=" + altNames + "\nextendedKeyUsage=serverAuth\n");
        // Closing writes out the buffered text; openssl opens the file by its path right after.
        extensions.close();
        ASSERT_TRUE(run("openssl", {"x509", "-req", "-in", d + "/" + name + ".csr", "-CA", d + "/ca.pem", "-CAkey",
                                    d + "/ca.key", "-CAcreateserial", "-days", "2", "-extfile",
                                    d + "/" + name + ".ext", "-out", d + "/" + name + ".pem"}));
    }

    void startPageServer() {
        logPath = home.path() + "/requests.log";
        port = startServer(pages, "server", logPath);
        ASSERT_GT(port, 0);
    }
    // A page server under the named certificate; its port.
    int startServer(QProcess& server, const QString& certificate, const QString& log) {
        server.start("/usr/bin/python3", {TestEnvironment::sourceDir() + "/tests/browser/page_server.py",
                                          home.path() + "/" + certificate + ".pem",
                                          home.path() + "/" + certificate + ".key", log});
        // The server's first line is taken as the sign that it is ready, so no page is requested
        // before it listens. A failure to start or ten seconds of silence gives 0, which callers
        // assert against.
        if (!server.waitForStarted(5000) || !QTest::qWaitFor([&] { return server.canReadLine(); }, 10000)) {
            return 0;
        }
        // Everything after the first space is the port: a line "port 45123" gives 45123. Text that
        // is no number gives 0, the same as a failed start.
        return QString::fromLatin1(server.readLine()).section(' ', 1).trimmed().toInt();
    }
    // Closing its standard input is the request to end; it is killed only if it is still there
    // after five seconds.
    static void stopServer(QProcess& server) {
        server.closeWriteChannel();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    // Reads the whole log afresh on each call, so it can be polled from qWaitFor. A log that does
    // not exist yet gives an empty list.
    QList<QJsonObject> requests(const QString& path = QString()) const {
        QList<QJsonObject> found;
        QFile log(path.isEmpty() ? logPath : path);
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : log.readAll().split('\n')) {
                // The newline at the end of the log leaves an empty last piece after the split.
                if (!line.isEmpty()) {
                    found << QJsonDocument::fromJson(line).object();
                }
            }
        }
        return found;
    }
    QList<QJsonObject> requestsTo(const QString& host, const QString& path) const {
        QList<QJsonObject> found;
        for (const QJsonObject& request : requests()) {
            // The logged host carries the port and the logged path its query: host
            // "localhost:45123" with path "/report?name=x" matches localhost and /report. The
            // colon keeps a longer host name with the same beginning from matching.
            if (request.value("host").toString().startsWith(host + ':') &&
                request.value("path").toString().section('?', 0, 0) == path) {
                found << request;
            }
        }
        return found;
    }
    QString page(const QString& host, const QString& path) const {
        return QStringLiteral("https://%1:%2%3").arg(host).arg(port).arg(path);
    }

    void startBrowser(const QString& runtimeFolder) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The folder with the NSS database; with another HOME the engine would not trust the page
        // server's certificate.
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        // Leaks reported at exit would change the exit code, which the test expects to be 0.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        environment.remove("FONTCONFIG_FILE");
        // Chromium refuses to run its sandbox as root, as is usual in containers, so it is
        // switched off just for that case.
        if (geteuid() == 0) {
            environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        }
        browser.setProcessEnvironment(environment);
        browser.setProcessChannelMode(QProcess::ForwardedChannels);
        browser.start(program(), QStringList());
        ASSERT_TRUE(browser.waitForStarted(5000));
    }
    static QString program() { return TestEnvironment::binaryDir() + "/bin/webview/VelkChatWebBroswer"; }

    // The browser window's place on the screen.
    QRect windowGeometry() {
        // Finds the window by its title, so it works only after the Title record has taken effect.
        // With --shell the answer comes as lines such as X=40 and WIDTH=760.
        QProcess search;
        search.start("xdotool", {"search", "--name", kTitle, "getwindowgeometry", "--shell"});
        search.waitForFinished(10000);
        const QString out = QString::fromLatin1(search.readAllStandardOutput());
        // A value that is missing reads as 0, so a window that is not found gives an empty
        // rectangle at the origin rather than an error. The pattern allows a minus sign for
        // windows partly off the screen.
        auto value = [&](const char* name) {
            return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(name))).match(out).captured(1).toInt();
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }
    // --sync waits until the pointer has moved, so the click cannot land at the old place. Button
    // 1 is the left one, 3 the right one.
    bool click(QPoint at, int button = 1) {
        return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}) &&
               xdotool({"click", QString::number(button)});
    }
    // The pointer stops halfway, so the window sees motion in steps. This middle place is the one
    // that may turn up as an extra position report.
    bool dragBy(QPoint from, QPoint by) {
        const QPoint to = from + by;
        return xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())}) &&
               xdotool({"mousedown", "1"}) &&
               xdotool({"mousemove", "--sync", QString::number(from.x() + by.x() / 2), QString::number(from.y() + by.y() / 2)}) &&
               xdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())}) &&
               xdotool({"mouseup", "1"});
    }
    void screenshot(const QString& name) {
        // With the default tag "browser_article" becomes browser_article_100.png; runs with
        // different tags keep their pictures apart.
        const QString path = TestEnvironment::binaryDir() + QStringLiteral("/tests/browser/%1_%2.png").arg(name, tag);
        QDir().mkpath(QFileInfo(path).path());
        run("import", {"-window", "root", path});
    }
    // Panel points of the left title-bar buttons, as the panel lays them out
    // with the same fonts and pictures.
    QMap<QString, QRect> leftButtons() {
        // Adds up widths from left to right, so the order of the list below must be the panel's.
        // With a skip of 10 and a button 60 wide, the next one starts 70 further right.
        QMap<QString, QRect> places;
        const int h = BrowserStyle::titleHeight();
        int x = BrowserStyle::titleLeft();
        const QPixmap& logo = BrowserPixmaps::instance().titleLogo();
        x += logo.width() + BrowserStyle::titleSkip();
        for (const auto& entry : {std::make_pair("refresh", BrowserStyle::refreshText()),
                                  std::make_pair("collect", BrowserStyle::collectText()),
                                  std::make_pair("share", BrowserStyle::shareText()),
                                  std::make_pair("webFile", BrowserStyle::webFileText())}) {
            // Built without a parent and never shown, just to learn its size with this text and
            // font.
            TextButton button(nullptr, entry.second, BrowserStyle::appFont(), Qt::white);
            places[entry.first] = QRect(QPoint(x, (h - button.height()) / 2), button.size());
            x += button.width() + BrowserStyle::titleSkip();
        }
        return places;
    }
    // The single button of an inform box centred on the panel.
    QPoint okButtonCentre() {
        // The window has a one-pixel line on every side, so a window of 760 by 640 has a panel of
        // 758 by 638. The box is cut to the panel if it would be larger, and the result is in
        // panel points, for onScreen().
        const QSize panel = windowGeometry().size() - QSize(2, 2);
        const QSize box = BrowserStyle::infoBoxSize().boundedTo(panel);
        const QMargins m = BrowserStyle::infoBoxMargin();
        TextButton ok(nullptr, BrowserStyle::infoBoxOk(), BrowserStyle::appFont(), Qt::black);
        const QPoint boxAt((panel.width() - box.width()) / 2, (panel.height() - box.height()) / 2);
        return boxAt + QPoint(box.width() - m.right() - ok.width(), box.height() - m.bottom() - ok.height()) +
               QPoint(ok.width() / 2, ok.height() / 2);
    }
    // Asks for the window's place on each call, so it stays right after a move. With the window at
    // 40,40 the panel point 10,5 is 51,46 on the screen.
    QPoint onScreen(QPoint panelPoint) { return windowGeometry().topLeft() + QPoint(1, 1) + panelPoint; }
    // The page begins below the title bar and one pixel in from the panel's left edge.
    QPoint inView(QPoint pagePoint) { return onScreen(QPoint(1, BrowserStyle::titleHeight()) + pagePoint); }
    int reports(const QString& host) const { return requestsTo(host, "/report").size(); }

    static constexpr const char* kTitle = "Tarnovelix browser test";
    // Declared before the processes and so destroyed after them: the certificates, keys and logs
    // outlast the programs that use them.
    QTemporaryDir home;
    QString tag;
    QString logPath;
    int port = 0;
    QProcess pages;
    QProcess elsewhere;
    QProcess browser;
};

// One long run in which each step starts from the state the last one left: the page shown, the
// window's place and the records so far. Steps cannot be reordered without changing the counts
// they compare.
TEST_F(BrowserScreenTest, TheMessengerOpensAnArticle) {
    RuntimeFolder runtime;
    // Must listen before the browser is started. The socket name comes from the folder of the
    // browser program.
    MessengerEnd messenger(BrowserLink::linkSocketPath(BrowserLink::linkSocketName(QFileInfo(program()).absolutePath())));
    ASSERT_TRUE(messenger.listening);
    messenger.userInfo = QStringLiteral("{\"name\":\"Demo User\",\"sex\":\"male\",\"group\":\"R&D\"}");
    messenger.downloadInfo = QStringLiteral("Saved to Downloads");
    startBrowser(runtime.dir.path());
    ASSERT_TRUE(messenger.waitForBrowser());
    using namespace BrowserLink;
    messenger.send(Kind::Config, Config::Title, kTitle);
    messenger.send(Kind::Config, Config::TitleBackgroundColor, "52,120,190,255");
    messenger.send(Kind::Config, Config::WindowsRect, "40,40,760,640");
    // The origin includes the port, and only pages from it are expected to get the token and
    // answers. The last page below comes from the same server under another host name and gets
    // neither.
    messenger.send(Kind::Config, Config::AppServerOrigin, QStringLiteral("https://localhost:%1").arg(port));
    messenger.send(Kind::Config, Config::AccessToken, "tok-123");
    // Sent after the settings, so the origin and token are there before the first page request.
    messenger.send(Kind::Event, Event::ShowUrl, page("localhost", "/article"));

    // The page loads over https with the token, and the bridge answers it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports("localhost") >= 1; }, 30000)) << "no report from the article";
    const QUrlQuery report(QUrl(requestsTo("localhost", "/report").first().value("path").toString()).query());
    EXPECT_EQ(report.queryItemValue("name", QUrl::FullyDecoded), QStringLiteral("Demo User"));
    // The engine hands the page's calls over one after another, so the
    // second call starts only when the first has its answer: both get one.
    EXPECT_FALSE(report.queryItemValue("second").isEmpty());
    ASSERT_FALSE(requestsTo("localhost", "/article").isEmpty());
    EXPECT_EQ(requestsTo("localhost", "/article").first().value("token").toString(), QStringLiteral("tok-123"));
    EXPECT_EQ(requestsTo("localhost", "/probe").first().value("token").toString(), QStringLiteral("tok-123"));
    ASSERT_TRUE(messenger.waitFor(Feedback::GotoChannel, 1));
    EXPECT_EQ(messenger.named(Feedback::GotoChannel).first().text, QStringLiteral("c7"));
    ASSERT_TRUE(messenger.waitFor(Feedback::ReceiveLog, 1));
    EXPECT_EQ(messenger.named(Feedback::ReceiveLog).first().text, QStringLiteral("article ready"));
    // Exactly two, one for each call of the page, and their keys must differ, or the replies could
    // not be told apart.
    ASSERT_EQ(messenger.named(Iq::CurrentUserInfo).size(), 2);
    EXPECT_NE(messenger.named(Iq::CurrentUserInfo)[0].text, messenger.named(Iq::CurrentUserInfo)[1].text);
    QTest::qWait(500);
    screenshot("browser_article");

    // The title-bar buttons send their feedback.
    const QMap<QString, QRect> buttons = leftButtons();
    // The rectangles are in panel points and stay valid when the window moves; the drag near the
    // end uses them again.
    ASSERT_TRUE(click(onScreen(buttons["refresh"].center())));
    ASSERT_TRUE(click(onScreen(buttons["collect"].center())));
    ASSERT_TRUE(click(onScreen(buttons["share"].center())));
    EXPECT_TRUE(messenger.waitFor(Feedback::Refresh, 1));
    EXPECT_TRUE(messenger.waitFor(Feedback::StoreToVelk, 1));
    EXPECT_TRUE(messenger.waitFor(Feedback::Share, 1));

    // The new-tab link replaces the page; "back" from the menu returns.
    ASSERT_TRUE(click(inView(QPoint(150, 30))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("localhost", "/second").isEmpty(); }, 15000));
    QTest::qWait(800);
    screenshot("browser_new_tab");
    ASSERT_TRUE(click(inView(QPoint(400, 300)), 3));
    QTest::qWait(600);
    screenshot("browser_back_menu");
    // The menu opens with its corner at the pointer, so a point 20 right and 10 down lies on its
    // first entry.
    ASSERT_TRUE(click(inView(QPoint(400 + 20, 300 + 10))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return requestsTo("localhost", "/article").size() >= 2; }, 15000));
    // The second report shows that the article's script has run again, so its download link is
    // there for the next click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports("localhost") >= 2; }, 20000));

    // A download goes to the messenger, whose answer shows in a box.
    ASSERT_TRUE(click(inView(QPoint(150, 100))));
    ASSERT_TRUE(messenger.waitFor(WebFile::StartDownload, 1));
    const QJsonObject download = QJsonDocument::fromJson(messenger.named(WebFile::StartDownload).first().text.toUtf8()).object();
    EXPECT_EQ(download.value("url").toString(), page("localhost", "/files/report.pdf"));
    EXPECT_EQ(download.value("name").toString(), QStringLiteral("report.pdf"));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(download.value("key").toString()).hasMatch());
    QTest::qWait(600);
    screenshot("browser_download_box");
    // The engine may ask once before the download is handed over. A second request would mean that
    // the browser fetches the file itself.
    EXPECT_TRUE(requestsTo("localhost", "/files/report.pdf").size() <= 1);
    // The box has to go before the title bar can be used again.
    ASSERT_TRUE(click(onScreen(okButtonCentre())));

    // The download becomes a row of the history: listed, polled until
    // finished, opened in its folder, removed after the question.
    ASSERT_TRUE(click(onScreen(buttons["webFile"].center())));
    ASSERT_TRUE(messenger.waitFor(WebFile::GetFileList, 1));
    ASSERT_TRUE(messenger.waitFor(WebFile::GetDownloadOffset, 1, 5000));
    EXPECT_EQ(QJsonDocument::fromJson(messenger.named(WebFile::GetDownloadOffset).first().text.toUtf8())
                  .object().value("fileList").toArray(), QJsonArray({MessengerEnd::kFileKey}));
    QTest::qWait(2500);
    // The answer said finished, so after 2.5 more seconds there is still only the one question.
    EXPECT_EQ(messenger.named(WebFile::GetDownloadOffset).size(), 1);
    screenshot("browser_download_history");
    // The row in page points, which must follow the history page's own layout. If scaled() leaves
    // the numbers as they are and the window is 760 wide, the row is 756 wide, from y 30 to 150.
    const QRect fileRow(0, BrowserStyle::scaled(30), windowGeometry().width() - 4, BrowserStyle::scaled(120));
    QFont rowFont = BrowserStyle::appFont();
    rowFont.setPixelSize(BrowserStyle::scaled(14));
    const QFontMetrics rowMetrics(rowFont);
    // With the same numbers the content starts at y 70 and is 40 high, so the link's middle is at
    // y 90. Its x is 692 less half the text width, hence the font set to the row's size above.
    const QRect content = fileRow.adjusted(BrowserStyle::scaled(58), BrowserStyle::scaled(40),
                                           -BrowserStyle::scaled(58), -BrowserStyle::scaled(40));
    const QPoint openLink(content.right() - BrowserStyle::scaled(5) -
                              rowMetrics.horizontalAdvance(BrowserStyle::webFileOpenInFolderText()) / 2,
                          content.top() + content.height() / 2);
    ASSERT_TRUE(click(inView(openLink)));
    ASSERT_TRUE(messenger.waitFor(WebFile::OpenFileFolder, 1));
    EXPECT_EQ(messenger.named(WebFile::OpenFileFolder).first().text, QLatin1String(MessengerEnd::kFileKey));
    // With those numbers the icon's centre is at 691,50.
    const QPoint removeIcon(fileRow.right() - BrowserStyle::scaled(58) - BrowserStyle::scaled(6),
                            fileRow.top() + BrowserStyle::scaled(14) + BrowserStyle::scaled(6));
    ASSERT_TRUE(click(inView(removeIcon)));
    QTest::qWait(500);
    screenshot("browser_remove_question");
    {
        // The question's confirm button, bottom right of the centred box.
        const QSize panel = windowGeometry().size() - QSize(2, 2);
        // The same reckoning as in okButtonCentre(), but with the width of the delete text, which
        // moves the centre.
        const QSize box = BrowserStyle::infoBoxSize().boundedTo(panel);
        const QMargins m = BrowserStyle::infoBoxMargin();
        TextButton confirm(nullptr, BrowserStyle::infoBoxDelete(), BrowserStyle::appFont(), Qt::black);
        const QPoint boxAt((panel.width() - box.width()) / 2, (panel.height() - box.height()) / 2);
        ASSERT_TRUE(click(onScreen(boxAt + QPoint(box.width() - m.right() - confirm.width() / 2,
                                                  box.height() - m.bottom() - confirm.height() / 2))));
    }
    ASSERT_TRUE(messenger.waitFor(WebFile::RemoveHistory, 1));
    QTest::qWait(500);
    screenshot("browser_download_history_empty");
    const QPoint back = onScreen(QPoint(BrowserStyle::titleLeft() + BrowserPixmaps::instance().titleLogo().width() +
                                            BrowserStyle::titleSkip() + 10,
                                        BrowserStyle::titleHeight() / 2));
    ASSERT_TRUE(click(back));
    QTest::qWait(300);

    // Edge and corner drags resize by the panel's bands, which the mouse
    // reaches on the title bar and the panel's border line around the page.
    const int reportsBefore = messenger.named(Feedback::SavePosition).size();
    const QRect before = windowGeometry();
    // Takes the left border at half height. Pulling it 30 to the right makes the window 30
    // narrower while the right edge stays: from 760 to 730.
    ASSERT_TRUE(dragBy(before.topLeft() + QPoint(1, before.height() / 2), QPoint(30, 0)));
    QTest::qWait(300);
    QRect after = windowGeometry();
    EXPECT_EQ(after.width(), before.width() - 30);
    EXPECT_EQ(after.right(), before.right());
    // QRect's bottomRight() is the last pixel inside, so this is one pixel further in, within the
    // corner's band. A window of 730 by 640 becomes 770 by 665.
    ASSERT_TRUE(dragBy(after.bottomRight() - QPoint(1, 1), QPoint(40, 25)));
    QTest::qWait(300);
    const QRect resized = windowGeometry();
    EXPECT_EQ(resized.topLeft(), after.topLeft());
    EXPECT_EQ(resized.size(), after.size() + QSize(40, 25));

    // The new place is reported within a second, and only once it is
    // there (a drag that spans a tick of the position timer reports its
    // middle too).
    QTest::qWait(1500);
    // Only what came since the drags began. Record is the struct of this file: the using directive
    // above makes BrowserLink's names visible as if global, and the nearer one hides them.
    const QList<Record> positions = messenger.named(Feedback::SavePosition).mid(reportsBefore);
    ASSERT_GE(positions.size(), 1);
    EXPECT_LE(positions.size(), 2);
    EXPECT_EQ(positions.last().text, QStringLiteral("%1,%2,%3,%4,0")
                                         .arg(resized.x()).arg(resized.y()).arg(resized.width()).arg(resized.height()));
    const int reported = messenger.named(Feedback::SavePosition).size();
    QTest::qWait(2000);
    // Two seconds without a move must bring no further report.
    EXPECT_EQ(messenger.named(Feedback::SavePosition).size(), reported);

    // A page whose certificate names another host is not shown: the engine
    // turns the connection down before asking for anything.
    {
        const QString log = home.path() + "/elsewhere.log";
        const int elsewherePort = startServer(elsewhere, "elsewhere", log);
        ASSERT_GT(elsewherePort, 0);
        // The host asked for is localhost, but this server's certificate names only
        // elsewhere.test. Its authority is trusted, so the name alone is what must make the engine
        // refuse.
        messenger.send(Kind::Event, Event::ShowUrl, QStringLiteral("https://localhost:%1/article").arg(elsewherePort));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !requests(log).isEmpty(); }, 20000)) << "the engine never came";
        QTest::qWait(1000);
        screenshot("browser_other_name");
        const QList<QJsonObject> seen = requests(log);
        for (const QJsonObject& entry : seen) {
            // Each entry must be a refused connection; one ordinary request in the log would mean
            // that the engine went past the certificate.
            EXPECT_TRUE(entry.contains("refused")) << QJsonDocument(entry).toJson().constData();
        }
    }

    // A copy from another origin gets no token and no answers.
    const int asked = messenger.named(Iq::CurrentUserInfo).size();
    const int logs = messenger.named(Feedback::ReceiveLog).size();
    const int channels = messenger.named(Feedback::GotoChannel).size();
    messenger.send(Kind::Event, Event::ShowUrl, page("127.0.0.1", "/article"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports("127.0.0.1") >= 1; }, 30000));
    const QUrlQuery other(QUrl(requestsTo("127.0.0.1", "/report").first().value("path").toString()).query());
    EXPECT_EQ(other.queryItemValue("name"), QString());
    for (const QString& path : {"/article", "/probe", "/report"}) {
        for (const QJsonObject& request : requestsTo("127.0.0.1", path)) {
            // The log has to hold an explicit null: for a key that is absent QJsonObject gives an
            // undefined value, and isNull() is false for that.
            EXPECT_TRUE(request.value("token").isNull()) << qPrintable(path);
        }
    }
    QTest::qWait(500);
    EXPECT_EQ(messenger.named(Iq::CurrentUserInfo).size(), asked);
    EXPECT_EQ(messenger.named(Feedback::ReceiveLog).size(), logs);
    EXPECT_EQ(messenger.named(Feedback::GotoChannel).size(), channels);

    // Moving and closing at once: one more report, then the program ends.
    const QRect last = windowGeometry();
    // On the title bar just right of the last left button.
    ASSERT_TRUE(dragBy(onScreen(QPoint(buttons["webFile"].right() + 12, BrowserStyle::titleHeight() / 2)), QPoint(-20, 15)));
    // Long enough for the window manager to move the window, but well under the second within
    // which a new place is reported, so the close usually comes before the timer does.
    QTest::qWait(100);
    const QRect moved = windowGeometry();
    EXPECT_EQ(moved.topLeft(), last.topLeft() + QPoint(-20, 15));
    // In panel points, counted from the right: the 2 is the border line on both sides, which the
    // window's width includes and the panel's does not.
    const QPoint close = onScreen(QPoint(moved.width() - 2 - BrowserStyle::titleRight() -
                                             BrowserPixmaps::instance().titleClose().width() / 2,
                                         BrowserStyle::titleHeight() / 2));
    ASSERT_TRUE(click(close));
    ASSERT_TRUE(browser.waitForFinished(15000));
    EXPECT_EQ(browser.exitCode(), 0);
    // As above, a drag that spans a tick of the position timer reports its
    // middle too.
    ASSERT_GE(messenger.named(Feedback::SavePosition).size(), reported + 1);
    EXPECT_LE(messenger.named(Feedback::SavePosition).size(), reported + 2);
    // The last report must be the place at closing, not the middle of the drag.
    EXPECT_TRUE(messenger.named(Feedback::SavePosition).last().text.startsWith(
        QStringLiteral("%1,%2,").arg(moved.x()).arg(moved.y())));
}

}  // namespace
