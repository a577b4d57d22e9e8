// The browser program's link client: records read from a real link socket
// in chunks, what config and event records do to the style store, the exact
// bytes of its writers, and the built program ending when the link drops.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "browser/transport.h"
#include "support/runtime_folder.h"
#include "support/test_environment.h"
#include "webbroswer/link/link_socket.h"

namespace {

// Base64 contains neither a colon nor a semicolon, so a value can hold both without breaking the
// record's own separators.
QByteArray b64(const char* text) {
    return QByteArray(text).toBase64();
}

// A messenger end for the in-process link client.
class LinkClientTest : public ::testing::Test
{
protected:
    // transport is a single instance, so the suite shares one connection. The order matters: the
    // runtime folder first, then the socket path, then a listening server, and the client connects
    // last.
    static void SetUpTestSuite() {
        runtime = new RuntimeFolder();
        name = BrowserLink::linkSocketName(QStringLiteral("/opt/tarnovelix/webview"));
        server = new QLocalServer();
        ASSERT_TRUE(BrowserLink::listenAt(*server, BrowserLink::linkSocketPath(name)));
        transport::instance()->connectToMainProgram(name);
        ASSERT_TRUE(server->waitForNewConnection(5000));
        peer = server->nextPendingConnection();
        ASSERT_TRUE(peer);
        QTest::qWait(50);
    }
    static void TearDownTestSuite() {
        // The peer socket is a child of the server and goes with it. The folder with the socket is
        // removed after that.
        delete server;
        delete runtime;
    }
    // Puts the style store back to its defaults before each test. The record table counts on it:
    // its first case wants an empty title after another test may have set one.
    void SetUp() override { BrowserStyle::initFor(96, 1.0); }

    // Writes one read's bytes and gives the client a moment with them: long
    // enough for a record that must not be handled yet to show that it was
    // not; what must happen is waited for with handled().
    static void send(const QByteArray& bytes) {
        peer->write(bytes);
        peer->flush();
        QTest::qWait(60);
    }
    // Returns as soon as the condition holds, so the 20 seconds are spent only by a failing check.
    static bool handled(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }
    // What the client wrote since the last call, once `size` bytes are in; a
    // short write shows in the caller's comparison.
    static QByteArray received(int size) {
        static_cast<void>(QTest::qWaitFor([size] { return peer->bytesAvailable() >= size; }, 20000));
        return peer->readAll();
    }

    static RuntimeFolder* runtime;
    static QString name;
    static QLocalServer* server;
    static QLocalSocket* peer;
};

// The suite's shared objects, filled in by SetUpTestSuite; a test must leave the peer connected
// for the next one.
RuntimeFolder* LinkClientTest::runtime = nullptr;
QString LinkClientTest::name;
QLocalServer* LinkClientTest::server = nullptr;
QLocalSocket* LinkClientTest::peer = nullptr;

TEST_F(LinkClientTest, RecordsSplitAcrossReadsAreHandledInOrderWhenComplete) {
    // No closing semicolon yet, so the record has to wait in the client and the title stays empty.
    send("config:title:" + b64("ABC"));
    EXPECT_EQ(BrowserStyle::windowTitle(), QString());
    // The leading semicolon completes ABC, and DEF follows in the same write. Ending on DEF shows
    // that the two were handled in order.
    send(";config:title:" + b64("DEF") + ";");
    EXPECT_TRUE(handled([] { return BrowserStyle::windowTitle() == QStringLiteral("DEF"); }));

    // The cut falls inside the event's name, so a client that handled each read by itself would
    // know neither half.
    send("event:updateStoreToVe");
    EXPECT_TRUE(BrowserStyle::storeButtonVisible());
    // The button is visible by default, so the value "false" is what makes the change observable.
    send("lk:" + b64("false") + ";");
    EXPECT_TRUE(handled([] { return !BrowserStyle::storeButtonVisible(); }));

    // Empty and blank records between real ones do nothing; blanks around a
    // record are trimmed.
    send(";; ;\n config:refreshText:" + b64("Reload") + " ;;");
    EXPECT_TRUE(handled([] { return BrowserStyle::refreshText() == QStringLiteral("Reload"); }));
}

TEST_F(LinkClientTest, RecordsChangeTheStyleStoreAsTheirTableSays) {
    // The record is given without its closing semicolon, as it stands once the stream has been
    // split. holds is checked right after the record was dispatched.
    struct Case
    {
        QByteArray record;
        std::function<bool()> holds;
    };
    // Taken before the records run, as the case with three numbers must leave exactly this
    // rectangle.
    const QRect defaultRect = BrowserStyle::windowsRect();
    // The cases build on each other, so their order matters. A value that cannot be used keeps
    // what was there: 0, "abc" and -3 as sizes, or too few numbers in a list. Four numbers for
    // windowsRect move the window but keep the maximized flag the case before set. An empty value
    // keeps the title yet clears the access token. For events, "true" in either case and with
    // blanks counts, while "1" or no value hides the button.
    const std::vector<Case> cases = {
        {"config:title", [] { return BrowserStyle::windowTitle().isEmpty(); }},
        {"config:title:" + b64("Article"), [] { return BrowserStyle::windowTitle() == "Article"; }},
        {"config:title:", [] { return BrowserStyle::windowTitle() == "Article"; }},
        {"config:titleHeight:" + b64("0"), [] { return BrowserStyle::titleHeight() == 40; }},
        {"config:titleHeight:" + b64("abc"), [] { return BrowserStyle::titleHeight() == 40; }},
        {"config:titleHeight:" + b64("52"), [] { return BrowserStyle::titleHeight() == 52; }},
        {"config:miniWidth:" + b64("-3"), [] { return BrowserStyle::miniWidth() == 520; }},
        {"config:windowsRect:" + b64("10,20,800"), [=] { return BrowserStyle::windowsRect() == defaultRect; }},
        {"config:windowsRect:" + b64("10,20,800,600,0"),
         [] { return BrowserStyle::windowsRect() == QRect(10, 20, 800, 600) && !BrowserStyle::windowMaximized(); }},
        {"config:windowsRect:" + b64("10,20,800,600,1"), [] { return BrowserStyle::windowMaximized(); }},
        {"config:windowsRect:" + b64("30,40,700,500"),
         [] { return BrowserStyle::windowsRect() == QRect(30, 40, 700, 500) && BrowserStyle::windowMaximized(); }},
        {"config:titleBackgroundColor:" + b64("1,2,3"),
         [] { return BrowserStyle::titleBackground().color() == QColor(Qt::lightGray); }},
        {"config:titleBackgroundColor:" + b64("10,20,30,40"),
         [] { return BrowserStyle::titleBackground().color() == QColor(10, 20, 30, 40); }},
        {"config:shadowColor:" + b64("200,100,50,255"),
         [] { return BrowserStyle::shadowColor() == QColor(200, 100, 50); }},
        {"config:infoBoxSize:" + b64("320"), [] { return BrowserStyle::infoBoxSize() == QSize(300, 100); }},
        {"config:infoBoxSize:" + b64("320,120"), [] { return BrowserStyle::infoBoxSize() == QSize(320, 120); }},
        {"config:infoBoxMargin:" + b64("1,2,3,4"),
         [] { return BrowserStyle::infoBoxMargin() == QMargins(1, 2, 3, 4); }},
        {"config:accessToken:" + b64("tok"), [] { return BrowserStyle::accessToken() == "tok"; }},
        {"config:accessToken:", [] { return BrowserStyle::accessToken().isEmpty(); }},
        {"config:appServerOrigin:" + b64("https://localhost:8443"),
         [] { return BrowserStyle::appServerOrigin() == "https://localhost:8443"; }},
        {"config:containerBackgroundColor:" + b64("16777215"), [] { return true; }},
        {"config:webFileFailedText:" + b64("\xe4\xb8\x8b\xe8\xbd\xbd\xe5\xa4\xb1\xe8\xb4\xa5"),
         [] { return BrowserStyle::webFileFailedText() == QString::fromUtf8("\xe4\xb8\x8b\xe8\xbd\xbd\xe5\xa4\xb1\xe8\xb4\xa5"); }},
        {"event:updateOpenOutside:" + b64("  TRUE "), [] { return BrowserStyle::openOutsideButtonVisible(); }},
        {"event:updateOpenOutside:" + b64("1"), [] { return !BrowserStyle::openOutsideButtonVisible(); }},
        {"event:updateCheckChannel:" + b64("true"), [] { return BrowserStyle::channelButtonVisible(); }},
        {"event:updateShareToFriend", [] { return !BrowserStyle::shareButtonVisible(); }},
        // Without a window these do nothing, and nothing breaks.
        {"event:active", [] { return true; }},
        {"event:showBoxMessage:" + b64("hello"), [] { return true; }},
        {"webfile:startDownloadRes:" + b64("{\"key\":\"\",\"info\":\"x\"}"), [] { return true; }},
        {"iq:currentuserinfoRes:" + b64("{}"), [] { return true; }},
        // A feedback record, another kind, a wrong case: no effect.
        {"feedback:title:" + b64("Nope"), [] { return BrowserStyle::windowTitle() == "Article"; }},
        {"Config:title:" + b64("Nope"), [] { return BrowserStyle::windowTitle() == "Article"; }},
        {"config:Title:" + b64("Nope"), [] { return BrowserStyle::windowTitle() == "Article"; }},
        {"config:title:" + b64("Two") + ":extra", [] { return BrowserStyle::windowTitle() == "Two"; }},
    };
    for (const Case& c : cases) {
        // Goes past the socket, so the effect is there when the call returns and no waiting is
        // needed.
        transport::instance()->dispatchRecord(c.record);
        EXPECT_TRUE(c.holds()) << c.record.constData();
    }
}

TEST_F(LinkClientTest, PicturesFromConfigRecords) {
    QImage image(30, 20, QImage::Format_ARGB32);
    // A solid 30 by 20 picture, encoded in memory; the size alone identifies it later.
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Both records go out in one write. The second holds valid Base64 that decodes to plain text,
    // so the main icon must stay null.
    send("config:titleCloseIconData:" + png.toBase64() + ";config:Icon:" + b64("not a picture") + ";");
    EXPECT_TRUE(handled([] { return BrowserPixmaps::instance().titleClose().size() == QSize(30, 20); }));
    EXPECT_TRUE(BrowserPixmaps::instance().mainIcon().isNull());
}

TEST_F(LinkClientTest, WritersSendExactRecords) {
    // Gives bytes still on their way time to arrive, so that the next line clears them too.
    QTest::qWait(60);
    peer->readAll();  // whatever the client wrote before
    // A record without a value keeps its second colon.
    const QByteArray refresh("feedback:refresh:;");
    transport::instance()->sendRefresh();
    EXPECT_EQ(received(refresh.size()), refresh);
    const QByteArray channel("feedback:gotoChannel:YWJj;");
    transport::instance()->sendGotoChannel(QStringLiteral("abc"));
    EXPECT_EQ(received(channel.size()), channel);
    // The expected JSON is compact, with its keys in the alphabetical order QJsonObject gives
    // them, and the name in plain UTF-8. That order differs from the call's arguments, where the
    // address comes before the name.
    const QByteArray three =
        "feedback:savePosition:" + b64("10,10,520,850,0") + ";iq:currentuserinfo:" + b64("0123abcd") +
        ";webfile:startDownload:" +
        QByteArray("{\"key\":\"k1\",\"name\":\"\xe6\x96\x87 1.pdf\",\"url\":\"https://a/b?c=d\"}").toBase64() + ";";
    // Three writers in a row, read as one piece: the records must follow each other in call order
    // with nothing between them.
    transport::instance()->sendSavePosition(QStringLiteral("10,10,520,850,0"));
    transport::instance()->requestCurrentUserInfo(QStringLiteral("0123abcd"));
    transport::instance()->requestStartDownload(QStringLiteral("k1"), QStringLiteral("https://a/b?c=d"),
                                                QString::fromUtf8("\xe6\x96\x87 1.pdf"));
    EXPECT_EQ(received(three.size()), three);
}

// The built program, started as the messenger starts it.
class LinkProgramTest : public ::testing::Test
{
protected:
    void SetUp() override {
        program = TestEnvironment::binaryDir() + QStringLiteral("/bin/webview/VelkChatWebBroswer");
        ASSERT_TRUE(QFileInfo::exists(program));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child looks for the link socket below its runtime folder, so it has to get the one
        // this test uses.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.dir.path());
        // The program can then run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        // A leak report at exit would change the exit code, which the tests expect to be 0.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // Chromium refuses to start as root with its sandbox on.
        if (geteuid() == 0) {
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        }
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    void TearDown() override {
        // A failed assertion can leave the program running. It is killed and waited for here,
        // before the runtime folder goes away.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(5000);
        }
    }

    // Declared before the child, so the folder is destroyed after the process object.
    RuntimeFolder runtime;
    QString program;
    QProcess child;
};

TEST_F(LinkProgramTest, EndsWithCodeZeroSoonAfterTheMessengerCloses) {
    QLocalServer messenger;
    // Both sides derive the socket name from the program's folder, so the program finds the server
    // without any argument.
    const QString name = BrowserLink::linkSocketName(QFileInfo(program).absolutePath());
    ASSERT_TRUE(BrowserLink::listenAt(messenger, BrowserLink::linkSocketPath(name)));
    child.start(program, QStringList());
    ASSERT_TRUE(child.waitForStarted(5000));
    // The server reports a connection from the event loop, which first runs inside wait(), so a
    // spy made after the start still sees it.
    QSignalSpy connected(&messenger, &QLocalServer::newConnection);
    ASSERT_TRUE(connected.wait(20000));
    QLocalSocket* link = messenger.nextPendingConnection();
    link->write("config:title:" + b64("T") + ";event:updateOpenOutside:" + b64("true") + ";");
    link->flush();
    // The program must survive the records and stay up while the link is open; otherwise its end
    // below would prove nothing about the closing.
    QTest::qWait(300);
    EXPECT_EQ(child.state(), QProcess::Running);
    link->close();
    ASSERT_TRUE(child.waitForFinished(10000));
    // An exit code means something only after a normal exit, so this is checked along with it.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

// Nothing listens on the link here. Even with arguments to open a page, the program must end by
// itself, with code 0.
TEST_F(LinkProgramTest, WithoutTheMessengerItEndsAtOnce) {
    child.start(program, {QStringLiteral("Test"), QStringLiteral("http://127.0.0.1:1/")});
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace
