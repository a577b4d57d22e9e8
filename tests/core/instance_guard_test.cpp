#include "core/instance_guard.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

#include "core/hashing.h"
#include "core/start_options.h"
#include "support/test_environment.h"

namespace {

// The user's private runtime folder for the test, so that sockets of tests
// never meet each other or a copy the user runs.
// Socket paths are limited to about 100 bytes, so it sits close to the root.
struct RuntimeFolder {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    explicit RuntimeFolder(const QString& pattern = QStringLiteral("/tmp/tvx-XXXXXX")) : dir(pattern) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    ~RuntimeFolder() {
        if (previous.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", previous);
        }
    }
};

QString uniqueName() {
    return QStringLiteral("Global\\test-") + QUuid::createUuid().toString();
}

// A copy of the built program in a folder of its own: its log and its
// instance socket belong to that folder.
struct InstalledCopy {
    QTemporaryDir dir;
    QString exe = dir.filePath(QStringLiteral("Tarnovelix"));

    // Read when a copy starts, so XDG_RUNTIME_DIR set by the test is seen.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("SDL_VIDEODRIVER"))) {
            env.insert(QStringLiteral("SDL_VIDEODRIVER"), QStringLiteral("dummy"));
        }
        return env;
    }

    InstalledCopy() { EXPECT_TRUE(QFile::copy(TestEnvironment::builtProgram(QStringLiteral("Tarnovelix")), exe)); }

    QByteArray log() const {
        QByteArray text;
        const QDir logs(dir.filePath(QStringLiteral("DebugLogs")));
        for (const QString& name : logs.entryList(QDir::Files, QDir::Name)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly)) {
                text += file.readAll();
            }
        }
        return text;
    }

    bool waitForLog(const QByteArray& text, int ms = 20000) const {
        return QTest::qWaitFor([&] { return log().contains(text); }, ms);
    }

    // Runs a copy to its end and returns its exit code (-1 when it hangs).
    int run(const QStringList& args, int ms = 30000, QByteArray* output = nullptr) const {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setProcessEnvironment(environment());
        process.start(exe, args);
        if (!process.waitForFinished(ms)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (output) {
            *output = process.readAllStandardOutput();
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

struct RunningCopy {
    QProcess process;
    RunningCopy(const InstalledCopy& copy, const QStringList& args) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setProcessEnvironment(copy.environment());
        process.start(copy.exe, args);
        process.waitForStarted();
    }
    ~RunningCopy() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Asks the copy to end as the system would at log-off.
    int terminate() {
        process.terminate();
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(20000)) {
            return -1;
        }

        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

const QByteArray kFirst = "this is the only instance of Ostrevin, starting server and app..";

}  // namespace

TEST(InstanceGuard, ServerNameHashesTheSimplifiedProgramFolder) {
    const QString guid = defaultInstanceGuid();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(guid)
                    .hasMatch());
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
    client.write("SEND:/tmp/caf%00e9%003b 100%00");
    client.flush();
    QTest::qWait(100);
    EXPECT_TRUE(options.sendPaths.isEmpty());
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
    EXPECT_TRUE(options.shareData.endsWith(QStringLiteral(R"("vk_share_app_name":"","vk_share_app_icon":"","vk_share_app_id":"x"})")));

    // The running copy keeps paths and a link it has not handled yet.
    client.write("SEND:/tmp/other.txt;OPEN:https://e.org/b;CMD:show;");
    ASSERT_TRUE(QTest::qWaitFor([&] { return show.count() == 2; }, 5000));
    EXPECT_EQ(options.sendPaths.size(), 1);
    EXPECT_EQ(options.startUrl, QStringLiteral("https://e.org/a"));
}

TEST(InstanceGuard, LaterCopySendsItsRecordsInOrderAndQuitsOnAnswerOrHangUp) {
    RuntimeFolder runtime;
    const QString name = uniqueName();
    QLocalServer running;  // plays the running copy
    ASSERT_TRUE(running.listen(runtime.dir.path() + QLatin1Char('/') + name));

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
        delete peer;
    }
}

TEST(InstanceGuard, SocketIsPrivateAndAStaleFileDoesNotStopTheFirstCopy) {
    RuntimeFolder runtime;
    const QString name = uniqueName();
    const QString path = runtime.dir.path() + QLatin1Char('/') + name;
    QFile stale(path);  // what a crashed copy leaves behind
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
    EXPECT_EQ(socket.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
}

TEST(InstanceGuard, CopyThatFindsAnotherSettingUpItsServerHandsOverToIt) {
    RuntimeFolder runtime;
    const QString name = uniqueName();
    const QString path = runtime.dir.path() + QLatin1Char('/') + name;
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
    QFile::setPermissions(runtime.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    StartOptions options;
    InstanceGuard guard(uniqueName(), options);
    EXPECT_FALSE(guard.socketPath().startsWith(runtime.dir.path()));
    if (!guard.socketPath().isEmpty()) {
        const QFileInfo folder(QFileInfo(guard.socketPath()).absolutePath());
        EXPECT_EQ(folder.ownerId(), ::getuid());
        EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions());
    }
}

TEST(TarnovelixProcess, SecondCopyForwardsItsCommandAndQuits) {
    RuntimeFolder runtime;
    InstalledCopy copy;
    RunningCopy first(copy, {QStringLiteral("-testmode")});
    ASSERT_TRUE(copy.waitForLog(kFirst)) << copy.log().constData();

    EXPECT_EQ(copy.run({QStringLiteral("-sendpath"), QStringLiteral("/some/file")}), 0);
    EXPECT_TRUE(copy.waitForLog("executing external command 'show'"));
    const QByteArray log = copy.log();
    EXPECT_TRUE(log.contains("writing commands: SEND:/some/file;CMD:show;"));
    EXPECT_TRUE(log.contains("show command response received, pid = " + QByteArray::number(first.process.processId())));
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // A lone launcher token is forwarded too, and never written to the log.
    EXPECT_EQ(copy.run({QStringLiteral("tok-8c1f9a")}), 0);
    EXPECT_FALSE(copy.log().contains("tok-8c1f9a"));
    EXPECT_TRUE(copy.log().contains("Argument: <start token, 10 characters>"));

    EXPECT_EQ(first.terminate(), 0);
    EXPECT_TRUE(copy.log().contains("Application Info: VelkChat done, result: 0"));
}

TEST(TarnovelixProcess, FirstLinesNameVersionFolderAndArguments) {
    RuntimeFolder runtime;
    InstalledCopy copy;
    RunningCopy first(copy, {QStringLiteral("-testmode"), QStringLiteral("-autostart")});
    ASSERT_TRUE(copy.waitForLog(kFirst));
    const QList<QByteArray> lines = copy.log().split('\n');
    const QByteArray folder = QFile::encodeName(QDir(copy.dir.path()).absolutePath()) + "/";
    EXPECT_TRUE(lines[0].startsWith(QByteArray::number(QDate::currentDate().year())));
    // Reading the settings file may log before the program's own first line.
    int firstLine = 1;
    while (firstLine < lines.size() && !lines[firstLine].contains("Application Info: App started")) {
        ++firstLine;
    }
    ASSERT_GE(lines.size(), firstLine + 6);
    EXPECT_TRUE(lines[firstLine].contains("] I   Application Info: App started, version 2.2.14, exe dir: " + folder +
                                           " (main.cpp : "))
        << lines[firstLine].constData();
    EXPECT_TRUE(lines[firstLine + 1].contains("Application Info: started in debug mode"));
    EXPECT_TRUE(lines[firstLine + 3].contains("Argument: -testmode"));
    EXPECT_TRUE(lines[firstLine + 4].contains("Argument: -autostart"));
    EXPECT_TRUE(lines[firstLine + 5].contains("Application Info: ideal thread count: "));
    // The interface tables start before the instance probe: the built-in
    // language loads cleanly and the settings file exists afterwards.
    EXPECT_TRUE(copy.log().contains("language 1"));
    EXPECT_FALSE(copy.log().contains("Lang load errors"));
    EXPECT_FALSE(copy.log().contains("Lang load warnings"));
    EXPECT_FALSE(QDir(copy.dir.filePath(QStringLiteral("kdata"))).entryList({QStringLiteral("settings*")}).isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^log_\\d{4}_\\d{1,2}_\\d{1,2}_\\d\\d_(00|15|30|45)\\.txt$"))
                    .match(QDir(copy.dir.filePath(QStringLiteral("DebugLogs"))).entryList(QDir::Files).value(0))
                    .hasMatch());
    EXPECT_EQ(first.terminate(), 0);
}

TEST(TarnovelixProcess, CopyKilledHardIsReplacedByTheNextStart) {
    RuntimeFolder runtime;
    InstalledCopy copy;
    {
        RunningCopy crashed(copy, {QStringLiteral("-testmode")});
        const QDir folder(runtime.dir.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !folder.entryList(QDir::System).isEmpty(); }, 20000));
        ::kill(static_cast<pid_t>(crashed.process.processId()), SIGKILL);
        crashed.process.waitForFinished();
    }
    // The socket file and the serving lock of the dead copy stayed behind.
    EXPECT_FALSE(QDir(runtime.dir.path()).entryList(QDir::System).isEmpty());
    EXPECT_EQ(QDir(runtime.dir.path()).entryList({QStringLiteral("*.lock")}, QDir::Files).size(), 1);
    RunningCopy next(copy, {QStringLiteral("-testmode")});
    ASSERT_TRUE(copy.waitForLog("socket connect error"));
    EXPECT_TRUE(copy.waitForLog("starting server and app.."));
    EXPECT_EQ(copy.run({QStringLiteral("-sendpath"), QStringLiteral("/x")}), 0);
    EXPECT_TRUE(copy.waitForLog("executing external command 'show'"));
    EXPECT_EQ(next.process.state(), QProcess::Running);
    EXPECT_EQ(next.terminate(), 0);
}

TEST(TarnovelixProcess, CopyThatCannotServeEndsAtOnceWithZero) {
    // A socket path longer than the system allows makes listening fail.
    RuntimeFolder runtime(QStringLiteral("/tmp/tvx-") + QString(60, QLatin1Char('x')) + QStringLiteral("-XXXXXX"));
    InstalledCopy copy;
    EXPECT_EQ(copy.run({QStringLiteral("-testmode")}), 0);
    const QByteArray log = copy.log();
    EXPECT_TRUE(log.contains("] E   Application Error: failed to start listening to ")) << log.constData();
    EXPECT_TRUE(log.contains("Application Info: VelkChat done, result: 0"));
}

TEST(TarnovelixProcess, VideoStartFailureEndsWithOneAndSaysWhyOnStandardOutput) {
    RuntimeFolder runtime;
    InstalledCopy copy;
    qputenv("SDL_VIDEODRIVER", "no-such-driver");
    QByteArray output;
    const int code = copy.run({QStringLiteral("-testmode")}, 30000, &output);
    qunsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(output.startsWith("Unable to init SDL: ")) << output.constData();
    EXPECT_TRUE(copy.log().contains("Application Info: ideal thread count: "));
    EXPECT_FALSE(copy.log().contains("connecting local socket"));
}

TEST(TarnovelixProcess, MaintenanceRunsEndAtOnceWithoutALog) {
    RuntimeFolder runtime;
    InstalledCopy copy;
    const QList<QStringList> runs = {{QStringLiteral("-testmode"), QStringLiteral("-cleanup")},
                                     {QStringLiteral("-fixprevious"), QStringLiteral("-cleanup")},
                                     {QStringLiteral("-fixprevious")}};
    for (const QStringList& args : runs) {
        EXPECT_EQ(copy.run(args, 15000), 0) << args.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_FALSE(QDir(copy.dir.filePath(QStringLiteral("DebugLogs"))).exists());

    // A longer word is no maintenance option: that copy starts normally.
    RunningCopy normal(copy, {QStringLiteral("-cleanupx")});
    EXPECT_TRUE(copy.waitForLog(kFirst));
    EXPECT_EQ(normal.terminate(), 0);
}
