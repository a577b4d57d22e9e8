/*
 * Tests a ChannelWebBroswerProcess over its local socket, with the test playing the browser
 * program through a QLocalSocket. The fixture turns the server's signals into lines of one event
 * list, so a test writes raw record bytes, runs the event loop and compares the list, which checks
 * content and order together. For the other direction it reads the socket's bytes back and parses
 * them with BrowserLink. A client is admitted after activateOrStart() has called the start
 * function and got the id of the client's process, so tests call it before they connect. The last
 * test swaps the fixture's start for psStartWebBrowser and real child processes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

#include "lang/langtext.h"
#include "platform/web_browser_start.h"
#include "support/runtime_folder.h"
#include "webbroswer/link_test_support.h"
#include "webbroswer/channel_webbroswer_process.h"
#include "webbroswer/link/link_records.h"

namespace {

// The server with a start that hands out this process's id, so that a
// client of this test counts as the browser program it started.
class LinkServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The start function reads startedId when it is called, not here, so a test can change the
        // id between two starts.
        server = std::make_unique<ChannelWebBroswerProcess>(appFolder.path(), [this] {
            ++starts;
            return startedId;
        });
        server->listen();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that does not listen.
        ASSERT_TRUE(server->isListening());
        // The texts are this test's own labels and can differ from the signal: shareToFriend is
        // logged as "share" and channelInfo as "channel".
        record(&ChannelWebBroswerProcess::clientConnected, "connected");
        record(&ChannelWebBroswerProcess::clientDisconnected, "disconnected");
        record(&ChannelWebBroswerProcess::refresh, "refresh");
        record(&ChannelWebBroswerProcess::storeToVelk, "storeToVelk");
        record(&ChannelWebBroswerProcess::shareToFriend, "share");
        record(&ChannelWebBroswerProcess::channelInfo, "channel");
        record(&ChannelWebBroswerProcess::openOutside, "openOutside");
        recordText(&ChannelWebBroswerProcess::savePosition, "savePosition");
        recordText(&ChannelWebBroswerProcess::goToChannel, "goToChannel");
        recordText(&ChannelWebBroswerProcess::receiveLog, "receiveLog");
        recordText(&ChannelWebBroswerProcess::getFileList, "getFileList");
        recordText(&ChannelWebBroswerProcess::openFileFolder, "openFileFolder");
        recordText(&ChannelWebBroswerProcess::removeAllHistory, "removeAllHistory");
        recordText(&ChannelWebBroswerProcess::getCurrentUserInfo, "getCurrentUserInfo");
        QObject::connect(server.get(), &ChannelWebBroswerProcess::getDownloadOffset,
                         [this](const QString& key, const QStringList& keys) {
                             // The brackets and commas keep empty entries visible: the keys "f1",
                             // "" and "f2" give "[f1,,f2]", no keys give "[]". Passing both texts
                             // to one arg() call replaces them in a single pass, so a percent sign
                             // in the key is not taken for a placeholder.
                             events << QStringLiteral("getDownloadOffset %1 [%2]").arg(key, keys.join(','));
                         });
        QObject::connect(server.get(), &ChannelWebBroswerProcess::startDownload,
                         [this](const QString& key, const QString& url, const QString& name) {
                             events << QStringLiteral("startDownload %1 %2 %3").arg(key, url, name);
                         });
        QObject::connect(server.get(), &ChannelWebBroswerProcess::restartDownload,
                         [this](const QString& key, const QString& file) {
                             events << QStringLiteral("restartDownload %1 %2").arg(key, file);
                         });
        QObject::connect(server.get(), &ChannelWebBroswerProcess::removeHistory,
                         [this](const QString& key, const QString& file) {
                             events << QStringLiteral("removeHistory %1 %2").arg(key, file);
                         });
    }

    template <typename Signal>
    void record(Signal signal, const char* name) {
        // Qt lets a slot take fewer arguments than its signal, so a lambda without parameters fits
        // signals of different signatures. The name is kept as a pointer, so pass a string
        // literal.
        QObject::connect(server.get(), signal, [this, name] { events << QLatin1String(name); });
    }
    template <typename Signal>
    void recordText(Signal signal, const char* name) {
        // For signals with one text. The blank is added for an empty text too, which is why some
        // expected lines end in a space, such as "getFileList ".
        QObject::connect(server.get(), signal,
                         [this, name](const QString& text) { events << QLatin1String(name) + ' ' + text; });
    }

    // A browser program: connected and accepted.
    std::unique_ptr<QLocalSocket> connectBrowser() {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(server->socketPath());
        EXPECT_TRUE(socket->waitForConnected(5000));
        // waitForConnected() reports the client's side alone. The server takes the connection in
        // its own event handling, so the loop has to run until it agrees. The checks are EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(waitFor([this] { return server->isConnected(); }));
        return socket;
    }

    void send(QLocalSocket& socket, const QByteArray& bytes) {
        socket.write(bytes);
        // Hands the bytes to the system at once instead of waiting for the next turn of the event
        // loop.
        socket.flush();
    }

    // What the browser program received so far.
    QByteArray received(QLocalSocket& socket, const QByteArray& until) {
        // The buffer is a member and grows over the calls of one test, so the search text may be
        // split over two reads, and a later call also returns the earlier bytes. After a time-out
        // the bytes so far are returned and the caller's comparison fails.
        waitFor([&] {
            buffer += socket.readAll();
            return buffer.contains(until);
        });
        return buffer;
    }

    // Declared ahead of the server, so that this and appFolder are destroyed after it.
    RuntimeFolder runtime;
    QTemporaryDir appFolder;
    // Both ends of the socket live in this process, so its own id is the one a test's client has.
    qint64 startedId = QCoreApplication::applicationPid();
    int starts = 0;
    std::unique_ptr<ChannelWebBroswerProcess> server;
    QStringList events;
    QByteArray buffer;
};

TEST_F(LinkServer, ARecordSplitOverTwoReadsIsDispatchedOnceAfterTheSecond) {
    server->activateOrStart();
    auto browser = connectBrowser();
    EXPECT_EQ(events, QStringList{"connected"});
    // Kind, name and both colons are there, but the semicolon that ends a record is not, so
    // nothing may be dispatched yet.
    send(*browser, "feedback:refresh:");
    // That something does not happen cannot be waited for, so the loop runs for a fixed time in
    // which a premature dispatch would show up.
    settle(100);
    EXPECT_EQ(events, QStringList{"connected"});
    send(*browser, ";");
    ASSERT_TRUE(waitFor([this] { return events.size() == 2; }));
    EXPECT_EQ(events, (QStringList{"connected", "refresh"}));
}

TEST_F(LinkServer, RecordsOfOneReadAreHandledInOrder) {
    server->activateOrStart();
    auto browser = connectBrowser();
    events.clear();
    // Three records, two events: a "config" record is one the server itself sends, and coming from
    // the browser it is passed over without disturbing its neighbours. The payload arrives
    // decoded, "cjE=" as "r1". Base64 contains neither colon nor semicolon, so a payload cannot
    // break the framing.
    send(*browser, "feedback:share:;config:title:YWJj;iq:currentuserinfo:" + QByteArray("r1").toBase64() + ";");
    ASSERT_TRUE(waitFor([this] { return events.size() == 2; }));
    EXPECT_EQ(events, (QStringList{"share", "getCurrentUserInfo r1"}));
}

TEST_F(LinkServer, FeedbackIqAndWebFileRecords) {
    server->activateOrStart();
    auto browser = connectBrowser();
    events.clear();
    const auto b64 = [](const QByteArray& bytes) { return bytes.toBase64(); };
    // Good records are mixed with ones that must leave no event: wrong case in kind or name,
    // "feedback:refresh" without its second colon, an "event" record, and the reply name
    // getFileListRes sent as a request. The zero byte needs the explicit length 5, since a plain
    // literal would end at it.
    const QByteArray stream =
        "feedback:savePosition:" + b64("10,10,540,850,0") + ";" +
        "feedback:storeToVelk:;feedback:channel:;feedback:openOutside:;" +
        // Kinds and names are case-sensitive; a fourth field is ignored.
        "Feedback:refresh:;feedback:Refresh:;feedback:refresh;" + "feedback:gotoChannel:" + b64("abc") + ":zz;" +
        "feedback:receiveLog:" + b64("page says hi") + ";" + "iq:currentUserInfo:cjE=;event:active;" +
        "webfile:getFileList:;" + "webfile:getFileList:" + b64(QByteArray("ab\0cd", 5)) + ";" +
        "webfile:openFileFolder:" + b64("f1") + ";" +
        "webfile:getDownloadOffset:" + b64(R"({"key":"r2","fileList":["f1",7,"f2"]})") + ";" +
        "webfile:getDownloadOffset:" + b64("[1,2]") + ";" +
        "webfile:startDownload:" + b64(R"({"key":"r3","url":"https://h/x","name":"x.pdf"})") + ";" +
        "webfile:restartDownload:" + b64(R"({"key":"r4","fileKey":"f3"})") + ";" +
        "webfile:removeHistory:" + b64(R"({"key":"r5","fileKey":5})") + ";" +
        "webfile:removeAllHistory:" + b64(R"({"key":"r6"})") + ";" + "webfile:getFileListRes:" + b64("x") + ";" +
        "webfile:removeAllHistory:@@not base64@@;";
    // In small pieces, as a busy socket delivers them.
    for (int at = 0; at < stream.size(); at += 5) {
        // The first pieces are "feedb" and "ack:s", so cuts fall inside kinds and names as well as
        // payloads. mid() shortens the last piece by itself.
        send(*browser, stream.mid(at, 5));
    }
    // A bad payload does not suppress the signal, it empties the fields. The number 7 in fileList
    // becomes an empty entry that keeps its place, the array "[1,2]" gives an empty key and no
    // files, a numeric fileKey becomes empty text, and a payload that is not base64 gives an empty
    // key. The text "ab\0cd" ends at its zero byte.
    const QStringList expected = {"savePosition 10,10,540,850,0",
                                  "storeToVelk",
                                  "channel",
                                  "openOutside",
                                  "goToChannel abc",
                                  "receiveLog page says hi",
                                  "getFileList ",
                                  "getFileList ab",
                                  "openFileFolder f1",
                                  "getDownloadOffset r2 [f1,,f2]",
                                  "getDownloadOffset  []",
                                  "startDownload r3 https://h/x x.pdf",
                                  "restartDownload r4 f3",
                                  "removeHistory r5 ",
                                  "removeAllHistory r6",
                                  "removeAllHistory "};
    // Waiting for "at least" lets a surplus event reach the comparison below, which then prints
    // both lists, instead of ending in a time-out.
    ASSERT_TRUE(waitFor([&] { return events.size() >= expected.size(); })) << events.join('|').toStdString();
    EXPECT_EQ(events, expected);
}

TEST_F(LinkServer, AHandlerWaitingInANestedLoopKeepsTheRecordOrder) {
    server->activateOrStart();
    auto browser = connectBrowser();
    events.clear();
    // The refresh handler waits as a save dialog would, while the browser
    // sends more.
    QObject::connect(server.get(), &ChannelWebBroswerProcess::refresh, [&] {
        // Qt calls slots in the order they were connected, so the recorder from SetUp has already
        // logged "refresh" when this handler starts to wait.
        send(*browser, "feedback:share:;");
        settle(200);
    });
    // Both records go out in one write, so "channel" is still to be handled when the refresh
    // handler enters its nested loop.
    send(*browser, "feedback:refresh:;feedback:channel:;");
    ASSERT_TRUE(waitFor([this] { return events.size() == 3; }));
    // The "share" record is read while the handler for "refresh" is still on the stack.
    // Dispatching it straight from that inner read would give refresh, share, channel.
    EXPECT_EQ(events, (QStringList{"refresh", "channel", "share"}));
}

TEST_F(LinkServer, WritersAndRepliesReachTheBrowserByteForByte) {
    // Nobody connected: every record is dropped.
    server->sendConfig("title", QStringLiteral("lost"));
    server->activateOrStart();
    // With no browser connected, activateOrStart() calls the start function.
    EXPECT_EQ(starts, 1);
    auto browser = connectBrowser();
    server->sendConfig("title", QStringLiteral("abc"));
    server->sendEvent("active", QString());
    // The first argument is the id of the request being answered and comes back as "key" in the
    // reply's JSON.
    emit server->onRemoveHistory(QStringLiteral("r1"), QStringLiteral("f9"));
    emit server->onRemoveAllHistory(QStringLiteral("r2"));
    emit server->onRestartDownload(QStringLiteral("r3"), QStringLiteral("f8"));
    // The second argument is JSON text that is placed under "data" as an array, not as a string.
    // Text that does not parse, as in the next call, becomes an empty array and the reply is still
    // sent.
    emit server->onGetFileList(QString(), "[]");
    emit server->onGeDownloadOffset(QStringLiteral("r4"), "not json");
    emit server->onStartDownload(QStringLiteral("r5"));
    emit server->onGetCurrentUserInfo(R"({"info":"6533303d","key":"q1"})");
    // The iq record is sent last and a socket keeps the order, so once it shows up the records
    // before it are in the buffer.
    const QByteArray all = received(*browser, "iq:");
    QList<QByteArray> records = all.split(';');
    // split() leaves an empty last piece exactly when the bytes end in a semicolon. Taking it off
    // therefore also proves that the last record is complete.
    ASSERT_EQ(records.takeLast(), QByteArray());
    QStringList decoded;
    for (const QByteArray& text : records) {
        const BrowserLink::Record record = BrowserLink::parseRecord(text);
        decoded << QString::fromLatin1(record.kind + ':' + record.name + ' ') + QString::fromUtf8(record.payload());
    }
    // The list starts with "abc", so the title sent before the connection was not kept for later.
    // Comparing JSON as text works because QJsonObject writes its keys in sorted order.
    EXPECT_EQ(decoded, (QStringList{
                           "config:title abc",
                           "event:active ",
                           R"(webfile:removeHistoryRes {"fileKey":"f9","key":"r1"})",
                           R"(webfile:removeAllHistoryRes {"key":"r2"})",
                           R"(webfile:restartDownloadRes {"fileKey":"f8","key":"r3"})",
                           R"(webfile:getFileListRes {"data":[],"key":""})",
                           R"(webfile:getDownloadOffsetRes {"data":[],"key":"r4"})",
                           QStringLiteral(R"(webfile:startDownloadRes {"info":"%1","key":"r5"})")
                               .arg(langText(lng_channel_webbroswer_webfile_start_download)),
                           R"(iq:currentuserinfoRes {"info":"6533303d","key":"q1"})",
                       }));
    // The decoded line cannot tell a missing third field from an empty one, so the raw bytes are
    // compared: the closing colon has to stay.
    EXPECT_EQ(records.at(1), QByteArray("event:active:"));
}

TEST_F(LinkServer, OneBrowserAtATimeAndListeningAgainAfterItLeaves) {
    server->activateOrStart();
    auto first = connectBrowser();
    // The server stops listening once it has its browser, so the second client fails at connecting
    // and is not merely dropped afterwards.
    EXPECT_FALSE(server->isListening());
    QLocalSocket second;
    second.connectToServer(server->socketPath());
    EXPECT_FALSE(second.waitForConnected(1000));

    // Connected: the page is shown at once, after "active".
    events.clear();
    server->activateOrStart();
    EXPECT_EQ(starts, 1);
    // The list was cleared just before, so this is a second clientConnected for the same socket. A
    // call with a browser present emits it again and sends "active" instead of starting a program.
    EXPECT_EQ(events, QStringList{"connected"});
    EXPECT_EQ(received(*first, ";"), QByteArray("event:active:;"));

    // A half record of the old browser is not carried over.
    send(*first, "feedback:refr");
    // Gives the server time to read the half record, so that it really holds one when the browser
    // leaves.
    settle(100);
    first->disconnectFromServer();
    ASSERT_TRUE(waitFor([this] { return server->isListening(); }));
    EXPECT_EQ(events.last(), QStringLiteral("disconnected"));
    EXPECT_FALSE(server->isConnected());

    server->activateOrStart();
    EXPECT_EQ(starts, 2);
    auto next = connectBrowser();
    events.clear();
    // If "feedback:refr" had survived, "esh:;" would complete it and there would be two refresh
    // events. On its own "esh:" is no known record and is skipped.
    send(*next, "esh:;feedback:refresh:;");
    ASSERT_TRUE(waitFor([this] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{"refresh"});

    // The log-out closes the browser's socket; the server listens again.
    server->closeClient();
    // The client learns of the hang-up through the event loop, so both sides are waited for in one
    // condition.
    ASSERT_TRUE(waitFor([&] { return next->state() == QLocalSocket::UnconnectedState && server->isListening(); }));
}

TEST_F(LinkServer, StartingAgainBeforeTheFirstConnectsAcceptsOnlyTheFirst) {
    server->activateOrStart();
    server->activateOrStart();
    // A start that has not led to a connection yet does not hold back the next one. Both hand out
    // the same id here, so what is checked is two starts, one "connected" and no listening
    // afterwards.
    EXPECT_EQ(starts, 2);
    auto browser = connectBrowser();
    EXPECT_EQ(events, QStringList{"connected"});
    EXPECT_FALSE(server->isListening());
}

TEST_F(LinkServer, AClientThatWasNotStartedIsDroppedAndTheServerListensOn) {
    // Nothing was started: even a client of this user and process is refused.
    QLocalSocket stranger;
    stranger.connectToServer(server->socketPath());
    // Connecting succeeds even for a client that will be refused: the server has to take the
    // connection before it can tell whose it is, and the refusal comes as a hang-up.
    ASSERT_TRUE(stranger.waitForConnected(5000));
    // Written before the event loop runs again, so the record may already be waiting when the
    // client is judged. The empty list below shows that it was neither announced nor read as a
    // record.
    stranger.write("feedback:refresh:;");
    stranger.flush();
    ASSERT_TRUE(waitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(server->isListening());

    // A start that was refused (no process id) admits nobody either.
    startedId = 0;
    server->activateOrStart();
    QLocalSocket again;
    again.connectToServer(server->socketPath());
    ASSERT_TRUE(again.waitForConnected(5000));
    ASSERT_TRUE(waitFor([&] { return again.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(server->isListening());

    // After two refused clients and a failed start the same server still admits a properly started
    // one.
    startedId = QCoreApplication::applicationPid();
    server->activateOrStart();
    auto browser = connectBrowser();
    EXPECT_EQ(events, QStringList{"connected"});
}

// The real start: a program in "webview" that the server starts through the
// platform layer, and a look-alike started by somebody else.
TEST(LinkServerProcesses, OnlyTheProcessTheServerStartedIsAccepted) {
    RuntimeFolder runtime;
    QTemporaryDir app;
    // Called by activateOrStart() and not before, so the program can be written into the folder
    // after the server has been built.
    ChannelWebBroswerProcess server(app.path(), [&] { return psStartWebBrowser(false, Platform::systemLauncher(),
                                                                               app.path()); });
    server.listen();
    ASSERT_TRUE(server.isListening());
    // Connects, sends one record and stays until the server hangs up.
    const QString client = QStringLiteral(
        "import socket, sys\n"
        "s = socket.socket(socket.AF_UNIX)\n"
        "s.connect(sys.argv[1])\n"
        "s.sendall(sys.argv[2].encode())\n"
        "while s.recv(4096): pass\n");
    QDir().mkpath(app.filePath(QStringLiteral("webview")));
    const QString program = app.filePath(QStringLiteral("webview/VelkChatWebBroswer"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // With exec, python3 takes over the shell's process and keeps its id. Run as a child of the
    // shell it would connect under an id the server did not start.
    script.write(QStringLiteral("#!/bin/sh\nexec python3 -c '%1' '%2' 'feedback:gotoChannel:%3;'\n")
                     .arg(client, server.socketPath(), QString::fromLatin1(QByteArray("started").toBase64()))
                     .toUtf8());
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QStringList events;
    QObject::connect(&server, &ChannelWebBroswerProcess::goToChannel,
                     [&](const QString& id) { events << QStringLiteral("goToChannel ") + id; });
    QObject::connect(&server, &ChannelWebBroswerProcess::clientDisconnected,
                     [&] { events << QStringLiteral("disconnected"); });

    QProcess impostor;
    // Runs the same script with a valid record. The payload differs from the started program's, so
    // an event tells which of the two got through.
    impostor.start(QStringLiteral("python3"), {QStringLiteral("-c"), client, server.socketPath(),
                                               QStringLiteral("feedback:gotoChannel:%1;")
                                                   .arg(QString::fromLatin1(QByteArray("impostor").toBase64()))});
    ASSERT_TRUE(impostor.waitForStarted(5000));
    // The script leaves its loop when the server hangs up, so its end is the sign of the refusal.
    ASSERT_TRUE(waitFor([&] { return impostor.state() == QProcess::NotRunning; }, 10000));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(server.isListening());

    server.activateOrStart();
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }, 10000));
    // One event, from the program that was started, after the impostor had been turned away on the
    // same socket path.
    EXPECT_EQ(events, QStringList{"goToChannel started"});
    server.closeClient();
    ASSERT_TRUE(waitFor([&] { return events.size() == 2; }));
    EXPECT_EQ(events.last(), QStringLiteral("disconnected"));
    EXPECT_TRUE(server.isListening());
}

}  // namespace
