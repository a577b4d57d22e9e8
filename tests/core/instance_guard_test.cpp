/*
 * Drives the guard that lets one copy run per name, over local sockets within one process. In some
 * tests probe() ends in firstInstance and the guard then fills the StartOptions it was built with
 * from the records clients send. In others a plain QLocalServer plays the running copy, and the
 * guard hands its own options over before it emits quitRequested. Signal spies are attached ahead
 * of probe() so that no signal is missed, and RuntimeFolder is created ahead of the guard because
 * the socket path depends on it.
 */
#include "core/instance_guard.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <QRegularExpression>

#include <unistd.h>

#include <memory>

#include "core/hashing.h"
#include "core/start_options.h"
#include "support/runtime_folder.h"

namespace {

// A new UUID for each call keeps a test's socket apart from those of other tests and of a program
// that is really running. The backslash is an ordinary character in a Unix file name, so the name
// can be used as a socket file as it stands.
QString uniqueName() {
    return QStringLiteral("Global\\test-") + QUuid::createUuid().toString();
}

}  // namespace

TEST(InstanceGuard, ServerNameHashesTheSimplifiedProgramFolder) {
    const QString guid = defaultInstanceGuid();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(guid)
                    .hasMatch());
    // Runs of blanks shrink to one and the closing slash is dropped before hashing, so this folder
    // is hashed as "/opt/a b". The blanks are dealt with first and the slash after them, which is
    // why a blank just before the slash survives in the last case.
    EXPECT_EQ(instanceServerName(QStringLiteral("/opt/a  b/"), guid),
              QStringLiteral("Global\\") + QString::fromLatin1(hashMd5Hex(QByteArray("/opt/a b"))) +
                  QLatin1Char('-') + guid);
    EXPECT_NE(instanceServerName(QStringLiteral("/opt/a"), guid), instanceServerName(QStringLiteral("/opt/b"), guid));
    // A folder whose own name ends in a blank keeps it: only the runs are simplified.
    EXPECT_EQ(instanceServerName(QStringLiteral(" /opt/a b /"), guid),
              QStringLiteral("Global\\") + QString::fromLatin1(hashMd5Hex(QByteArray("/opt/a b "))) +
                  QLatin1Char('-') + guid);
}

TEST(InstanceGuard, ServesRecordsFromALaterCopyInThisProcess) {
    RuntimeFolder runtime;
    StartOptions options;
    InstanceGuard guard(uniqueName(), options);
    QSignalSpy first(&guard, &InstanceGuard::firstInstance);
    QSignalSpy show(&guard, &InstanceGuard::showRequested);
    QSignalSpy paths(&guard, &InstanceGuard::sendPathsQueued);
    QSignalSpy users(&guard, &InstanceGuard::userTargetReceived);
    QSignalSpy groups(&guard, &InstanceGuard::groupTargetReceived);
    QSignalSpy shares(&guard, &InstanceGuard::shareQueued);
    guard.probe();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.count() == 1; }, 5000));
    EXPECT_TRUE(guard.socketPath().startsWith(runtime.dir.path() + QLatin1Char('/')));

    QLocalSocket client;
    client.connectToServer(guard.socketPath());
    ASSERT_TRUE(client.waitForConnected(5000));
    // This write stops inside the escape %0025 and holds no semicolon, so the guard has to keep
    // the piece and leave sendPaths empty until the rest comes.
    client.write("SEND:/tmp/caf%00e9%003b 100%00");
    client.flush();
    QTest::qWait(100);
    EXPECT_TRUE(options.sendPaths.isEmpty());
    // The first characters finish the escape: %00 and 25 join to %0025, a percent sign. The empty
    // ToGroup and the unknown BOGUS record give no signal and do not stop the records after them.
    client.write("25.txt;OPEN:https://e.org/a;ToPhone:13800001111;ToGroup:u1_2;ToGroup:;BOGUS:1;"
                 "ToShare:{\"vk_share_app_id\":\" x \",\"vk_share_app_name\":\"n\"};CMD:show;");
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() > 0; }, 5000));
    EXPECT_EQ(client.readAll(), "RES:" + QByteArray::number(QCoreApplication::applicationPid()) + ";");
    EXPECT_EQ(options.sendPaths, QStringList{QString::fromUtf8("/tmp/caf\xc3\xa9; 100%.txt")});
    EXPECT_EQ(options.startUrl, QStringLiteral("https://e.org/a"));
    EXPECT_EQ(show.count(), 1);
    EXPECT_GE(paths.count(), 1);
    ASSERT_EQ(users.count(), 1);
    EXPECT_EQ(users.at(0).at(0).toString(), QStringLiteral("13800001111"));
    ASSERT_EQ(groups.count(), 1);
    EXPECT_EQ(groups.at(0).at(0).toString(), QStringLiteral("u1_2"));
    EXPECT_EQ(shares.count(), 1);
    EXPECT_TRUE(options.share);
    // The share data is rebuilt, not copied: the id " x " is trimmed to "x", and the name comes
    // out empty although the client sent one.
    EXPECT_TRUE(options.shareData.endsWith(QStringLiteral(R"("vk_share_app_name":"","vk_share_app_icon":"","vk_share_app_id":"x"})")));

    // The running copy keeps paths and a link it has not handled yet.
    client.write("SEND:/tmp/other.txt;OPEN:https://e.org/b;CMD:show;");
    // CMD:show is the last record of the batch, so its second signal tells that the SEND and OPEN
    // before it have been dealt with and the checks below do not run too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return show.count() == 2; }, 5000));
    EXPECT_EQ(options.sendPaths.size(), 1);
    EXPECT_EQ(options.startUrl, QStringLiteral("https://e.org/a"));
}

TEST(InstanceGuard, ASlotWithANestedLoopOutlivesTheClientThatHangsUp) {
    RuntimeFolder runtime;
    StartOptions options;
    InstanceGuard guard(uniqueName(), options);
    QSignalSpy first(&guard, &InstanceGuard::firstInstance);
    guard.probe();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.count() == 1; }, 5000));
    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(guard.socketPath());
    ASSERT_TRUE(client->waitForConnected(5000));
    int shown = 0;
    int users = 0;
    // This slot runs while the guard is still working through the batch. The nested loop handles
    // the client's hang-up before ToPhone, the second record, has its turn, so the guard must not
    // depend on the socket still being there when the slot returns. Both counters have to reach 1.
    QObject::connect(&guard, &InstanceGuard::showRequested, [&] {
        ++shown;
        // A modal box: the later copy hangs up while it is open.
        client->abort();
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    });
    QObject::connect(&guard, &InstanceGuard::userTargetReceived, [&] { ++users; });
    client->write("CMD:show;ToPhone:13800001111;");
    client->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return users == 1; }, 5000));
    EXPECT_EQ(shown, 1);
    QTest::qWait(50);

    // A client that never ends a record is dropped once it sent too much.
    QLocalSocket flood;
    flood.connectToServer(guard.socketPath());
    ASSERT_TRUE(flood.waitForConnected(5000));
    const QByteArray chunk(64 * 1024, 'x');
    // At most 20 chunks of 64 KiB, 1,310,720 bytes in all, go out without a semicolon, and the
    // loop ends early once the guard has hung up. The guard's limit for an unfinished record has
    // to lie below that total.
    for (int i = 0; i < 20 && flood.state() == QLocalSocket::ConnectedState; ++i) {
        flood.write(chunk);
        flood.waitForBytesWritten(1000);
        QTest::qWait(10);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return flood.state() != QLocalSocket::ConnectedState; }, 5000));
}

TEST(InstanceGuard, LaterCopyGivesUpWhenTheRunningOneNeverAnswers) {
    RuntimeFolder runtime;
    const QString name = uniqueName();
    QLocalServer silent;  // takes the connection, never answers
    // The server listens on the path the guard derives from the same name, so probe() finds a
    // running copy and the guard takes the part of the later one.
    ASSERT_TRUE(silent.listen(runtime.dir.path() + QLatin1Char('/') + name));
    StartOptions options;
    InstanceGuard guard(name, options);
    QSignalSpy quit(&guard, &InstanceGuard::quitRequested);
    QElapsedTimer waited;
    waited.start();
    guard.probe();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quit.count() == 1; }, 30000));
    // The running copy gets at least nine seconds to answer before the guard gives up. The pause
    // after this check gives a second quitRequested time to show, as one only is allowed.
    EXPECT_GE(waited.elapsed(), 9000);
    QTest::qWait(50);
    EXPECT_EQ(quit.count(), 1);
}

TEST(InstanceGuard, LaterCopySendsItsRecordsInOrderAndQuitsOnAnswerOrHangUp) {
    RuntimeFolder runtime;
    const QString name = uniqueName();
    QLocalServer running;  // plays the running copy
    ASSERT_TRUE(running.listen(runtime.dir.path() + QLatin1Char('/') + name));

    // "RES:0;" is a whole record and ends the wait by itself. "RES:" lacks its semicolon and does
    // not count as an answer, so there, as in the null case, quitRequested comes only when the
    // peer hangs up.
    const struct {
        const char* answer;  // null: hang up without answering
    } cases[] = {{"RES:0;"}, {"RES:"}, {nullptr}};
    for (const auto& c : cases) {
        StartOptions options;
        options.sendPaths = QStringList{QStringLiteral("/tmp/a;b.txt"), QString::fromUtf8("/tmp/\xe6\x96\x87")};
        options.startUrl = QStringLiteral("https://e.org/?q=100%");
        options.sendMessage = true;
        options.pendingUserTarget = QStringLiteral("13800001111");
        options.pendingGroupTarget = QStringLiteral("u1_2");
        options.share = true;
        options.shareData = QStringLiteral(R"({"vk_share_app_id":"x"})");
        InstanceGuard guard(name, options);
        QSignalSpy quit(&guard, &InstanceGuard::quitRequested);
        QSignalSpy first(&guard, &InstanceGuard::firstInstance);
        guard.probe();
        ASSERT_TRUE(running.waitForNewConnection(5000));
        QLocalSocket* peer = running.nextPendingConnection();
        QByteArray received;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                received += peer->readAll();
                return received.endsWith("CMD:show;");
            },
            5000));
        // CMD:show closes the handover, which is why the wait above can stop at it. The semicolon
        // in the path travels as %003b, since a bare one would end the record after "/tmp/a".
        EXPECT_EQ(received, QByteArray("SEND:/tmp/a%003bb.txt;SEND:/tmp/%6587;OPEN:https://e.org/?q=100%0025;"
                                       "ToPhone:13800001111;ToGroup:u1_2;ToShare:{\"vk_share_app_id\":\"x\"};"
                                       "CMD:show;"));
        EXPECT_FALSE(options.sendMessage);
        if (c.answer) {
            peer->write(c.answer);
            peer->flush();
        }
        if (!c.answer || QByteArray(c.answer) == "RES:") {
            QTest::qWait(200);
            EXPECT_EQ(quit.count(), 0) << "no answer yet";
            peer->disconnectFromServer();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return quit.count() >= 1; }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(quit.count(), 1);
        EXPECT_EQ(first.count(), 0);
        // The peer belongs to the server, which outlives the loop; deleting it here ends this
        // connection before the next case begins.
        delete peer;
    }
}

TEST(InstanceGuard, SocketIsPrivateAndAStaleFileDoesNotStopTheFirstCopy) {
    RuntimeFolder runtime;
    const QString name = uniqueName();
    const QString path = runtime.dir.path() + QLatin1Char('/') + name;
    QFile stale(path);  // what a crashed copy leaves behind
    // A Unix socket cannot be bound to a name that already exists, so the guard has to get this
    // file out of the way and still become the first copy.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    StartOptions options;
    InstanceGuard guard(name, options);
    QSignalSpy first(&guard, &InstanceGuard::firstInstance);
    QSignalSpy quit(&guard, &InstanceGuard::quitRequested);
    guard.probe();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.count() == 1; }, 5000));
    EXPECT_EQ(quit.count(), 0);
    const QFileInfo socket(path);
    EXPECT_EQ(socket.ownerId(), ::getuid());
    // Connecting to a Unix socket on Linux needs write permission on its file, so these cleared
    // bits keep the socket to its owner.
    EXPECT_EQ(socket.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
}

TEST(InstanceGuard, CopyThatFindsAnotherSettingUpItsServerHandsOverToIt) {
    RuntimeFolder runtime;
    const QString name = uniqueName();
    const QString path = runtime.dir.path() + QLatin1Char('/') + name;
    // The held lock stands for a copy that has decided to serve but does not listen yet. In that
    // gap the guard may neither serve nor quit.
    QLockFile other(path + QStringLiteral(".lock"));  // a copy started a moment earlier
    ASSERT_TRUE(other.tryLock(0));

    StartOptions options;
    options.sendPaths = QStringList{QStringLiteral("/tmp/x.txt")};
    InstanceGuard guard(name, options);
    QSignalSpy first(&guard, &InstanceGuard::firstInstance);
    QSignalSpy quit(&guard, &InstanceGuard::quitRequested);
    guard.probe();
    QTest::qWait(300);
    EXPECT_EQ(first.count(), 0) << "two copies would serve one folder";
    EXPECT_EQ(quit.count(), 0);

    QLocalServer running;  // the other copy now listens
    running.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(running.listen(path));
    // probe() is not called again and the lock is still held: the guard has to keep trying by
    // itself until the other copy accepts the connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.hasPendingConnections(); }, 5000));
    QLocalSocket* peer = running.nextPendingConnection();
    QByteArray received;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received += peer->readAll();
            return received.endsWith("CMD:show;");
        },
        5000));
    EXPECT_EQ(received, QByteArray("SEND:/tmp/x.txt;CMD:show;"));
    peer->write("RES:7;");
    peer->flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return quit.count() == 1; }, 5000));
    EXPECT_EQ(first.count(), 0);
}

TEST(InstanceGuard, NeverUsesARuntimeFolderOthersCanEnter) {
    RuntimeFolder runtime;
    // The rights are widened before the guard is built, because socketPath() is read below without
    // any probe().
    QFile::setPermissions(runtime.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    StartOptions options;
    InstanceGuard guard(uniqueName(), options);
    EXPECT_FALSE(guard.socketPath().startsWith(runtime.dir.path()));
    // An empty path is accepted as well, meaning that no folder would do. If the guard chose
    // another folder, it has to belong to this user and be closed to reading and writing by group
    // and others.
    if (!guard.socketPath().isEmpty()) {
        const QFileInfo folder(QFileInfo(guard.socketPath()).absolutePath());
        EXPECT_EQ(folder.ownerId(), ::getuid());
        EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions());
    }
}
