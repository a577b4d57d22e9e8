// The messenger program as a user starts it: a copy of the built program in a
// folder of its own, run as a separate process.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/runtime_folder.h"
#include "support/test_environment.h"

namespace {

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

TEST(TarnovelixProcess, ACopyThatCannotReachTheOneHoldingTheDataTouchesNothing) {
    InstalledCopy copy;
    auto firstSession = std::make_unique<RuntimeFolder>();
    RunningCopy first(copy, {QStringLiteral("-testmode")});
    ASSERT_TRUE(copy.waitForLog(kFirst)) << copy.log().constData();
    const QDir data(copy.dir.filePath(QStringLiteral("kdata")));
    const auto snapshot = [&] {
        QStringList state;
        for (const QFileInfo& file : data.entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile f(file.filePath());
            f.open(QIODevice::ReadOnly);
            state << file.fileName() + QLatin1Char('=') + QString::fromLatin1(f.readAll().toHex()) +
                         QString::number(file.lastModified().toMSecsSinceEpoch());
        }
        return state;
    };
    // The running copy may still be writing its own files at first.
    QStringList before = snapshot();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QTest::qWait(700);
            const QStringList now = snapshot();
            const bool settled = now == before;
            before = now;
            return settled;
        },
        20000));
    ASSERT_FALSE(before.isEmpty());
    // Held still while the other copy runs, so whatever changes in the folder
    // is the other copy's doing (the holder's own timers write now and then).
    ASSERT_EQ(::kill(pid_t(first.process.processId()), SIGSTOP), 0);
    before = snapshot();
    {
        // Another session: its own runtime folder, so no socket to reach.
        RuntimeFolder otherSession;
        EXPECT_EQ(copy.run({QStringLiteral("-testmode")}), 0);
    }
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(::kill(pid_t(first.process.processId()), SIGCONT), 0);
    EXPECT_TRUE(copy.log().contains("the data folder is in use by a copy this one cannot reach"));
    EXPECT_EQ(first.process.state(), QProcess::Running);
    // The folders it made are its owner's alone.
    for (const QString& folder : {QStringLiteral("kdata"), QStringLiteral("DebugLogs")}) {
        EXPECT_EQ(QFileInfo(copy.dir.filePath(folder)).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                       QFile::ExeOther),
                  QFile::Permissions())
            << folder.toStdString();
    }
    EXPECT_EQ(first.terminate(), 0);
}

// A link clicked while the messenger is still starting: the copy that holds
// the data folder does not serve yet, and the later copy waits for it
// instead of dropping what it was started for.
TEST(TarnovelixProcess, ACopyStartedBeforeTheHolderServesHandsOverOnceItDoes) {
    RuntimeFolder runtime;
    InstalledCopy copy;
    // The test holds the data folder as a starting copy would.
    const QString data = copy.dir.filePath(QStringLiteral("kdata"));
    ASSERT_TRUE(QDir().mkdir(data));
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const int lock = ::open(QFile::encodeName(data + QStringLiteral("/.lock")).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    RunningCopy later(copy, {QStringLiteral("-sendpath"), QStringLiteral("/some/file")});
    static const QRegularExpression probing(QStringLiteral("connecting local socket to (\\S+)\\.\\."));
    QString socketPath;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            socketPath = probing.match(QString::fromUtf8(copy.log())).captured(1);
            return !socketPath.isEmpty();
        },
        20000))
        << copy.log().constData();
    QTest::qWait(300);

    QLocalServer holder;
    ASSERT_TRUE(holder.listen(socketPath)) << qPrintable(holder.errorString());
    QByteArray received;
    QLocalSocket* client = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (!client) {
                client = holder.nextPendingConnection();
            }
            if (client) {
                received += client->readAll();
            }
            return received.endsWith("CMD:show;");
        },
        10000))
        << copy.log().constData();
    EXPECT_EQ(received, QByteArray("SEND:/some/file;CMD:show;"));
    if (client) {
        client->write("RES:" + QByteArray::number(QCoreApplication::applicationPid()) + ";");
        client->flush();
    }
    EXPECT_TRUE(later.process.state() == QProcess::NotRunning || later.process.waitForFinished(20000));
    EXPECT_EQ(later.process.exitCode(), 0);
    EXPECT_FALSE(copy.log().contains("cannot reach"));
    ::close(lock);
}

TEST(TarnovelixProcess, HangUpEndsTheCopyLikeTerminate) {
    RuntimeFolder runtime;
    InstalledCopy copy;
    RunningCopy first(copy, {QStringLiteral("-testmode")});
    ASSERT_TRUE(copy.waitForLog(kFirst));
    ::kill(static_cast<pid_t>(first.process.processId()), SIGHUP);
    ASSERT_TRUE(first.process.waitForFinished(20000));
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_TRUE(copy.log().contains("signal 1 received"));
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
