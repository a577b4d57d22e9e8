/*
 * Crashes child processes in several ways and checks what the crash handler leaves in the child's
 * working folder: a record line, a counter and a dump. The test program starts itself again with
 * environment variables that name the crash. A static initialiser sees them, installs the handler
 * and crashes before main, so the child runs no tests. The parent waits for the child to die by
 * the expected signal and then reads the files. For the single-thread crashes it also turns the
 * dump's addresses back into function names with addr2line.
 */
#include "crashReport/crash_handler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// The crashing child: this program started again with TVX_CRASH_KIND set.
// It starts the handler before the toolkit or the tests and crashes the way
// it was told to.
namespace {

// Kept out of line so that the function has its own frame and name for addr2line to find. The
// undefined-behaviour sanitizer is off here, or it could report the null store before the fault
// happens.
__attribute__((noinline, no_sanitize("undefined"))) void crashByNullWrite() {
    // Volatile, so that the compiler can't drop the store or reason from the null pointer.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

__attribute__((noinline)) void crashByRaise() {
    std::raise(SIGSEGV);
    // Reached if the handler returns and the process lives on. The parent then sees a normal exit
    // and fails the test. _exit skips static destructors, which must not run in a half-started
    // program.
    _exit(3);
}

// What abort() does: SIGABRT, not caught by the program itself.
__attribute__((noinline)) void crashByAbort() {
    std::raise(SIGABRT);
    _exit(3);
}

// Whether the thread has the signal blocked, as it has while its handler
// runs; waits for that, a bounded number of looks.
bool waitUntilInHandler(long thread, int signal) {
    const std::string path = "/proc/self/task/" + std::to_string(thread) + "/status";
    // Signal n is bit n - 1 of the mask: SIGSEGV is 11 on Linux, so its bit is 0x400.
    const unsigned long long bit = 1ULL << (signal - 1);
    for (int look = 0; look < 2000000; ++look) {
        std::ifstream status(path);
        std::string line;
        while (std::getline(status, line)) {
            // "SigBlk:" is 7 characters long; stoull skips the tab after it and reads the mask as
            // hexadecimal.
            if (line.rfind("SigBlk:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & bit) != 0) {
                return true;
            }
        }
        sched_yield();
    }
    return false;
}

// One thread crashes and is held inside the handler, its dump being a pipe
// nobody reads yet; a second thread crashes meanwhile; then the pipe is read
// and the first thread goes on.
void crashTwoThreadsAtOnce(const QString& workingFolder) {
    const QByteArray dumps = QFile::encodeName(workingFolder + QStringLiteral("kdata/dumps"));
    // Has to be the very name the handler will open for its dump, so that it finds the pipe there
    // instead of making a plain file.
    const QByteArray dump = dumps + '/' + CrashReport::crashDumpId().toLatin1() + ".dmp";
    // mkdir also fails on a folder that exists, so nothing may have created dumps before this
    // point.
    if (::mkdir(dumps.constData(), 0700) != 0 || ::mkfifo(dump.constData(), 0600) != 0) {
        _exit(4);
    }
    // Zero means that the thread has not stored its id yet; no thread has the id 0. The detached
    // threads hold references to these locals, which is sound because this function does not
    // return.
    std::atomic<long> first{0}, second{0};
    std::thread([&first] {
        first = ::syscall(SYS_gettid);
        std::raise(SIGSEGV);
    }).detach();
    while (first == 0) {
        sched_yield();
    }
    // Opening a pipe for writing blocks until somebody opens it for reading, so the first thread
    // stays in its handler while the second one is started.
    if (!waitUntilInHandler(first, SIGSEGV)) {
        _exit(5);
    }
    std::thread([&second] {
        second = ::syscall(SYS_gettid);
        std::raise(SIGABRT);
    }).detach();
    while (second == 0) {
        sched_yield();
    }
    if (!waitUntilInHandler(second, SIGABRT)) {
        _exit(6);
    }
    // Opening the reading end releases the first thread. It must come after the second thread is
    // seen in its handler, or the two crashes would not overlap.
    std::ifstream pipe(dump.constData(), std::ios::binary);
    char chunk[4096];
    // The last, partly filled chunk makes read fail but leaves gcount above 0; the look after it
    // gets 0 bytes and ends the loop.
    while (pipe.read(chunk, sizeof chunk) || pipe.gcount() > 0) {
    }
    // The process has to end by the first thread's signal. Returning would reach _exit(2) and cut
    // the handler short.
    for (;;) {
        ::pause();
    }
}

// Returns 0 in the parent, where no kind is set, and does not return in a child. An unknown kind,
// or a crash that didn't end the process, comes out as exit code 2.
int runCrashChildIfAsked() {
    const QByteArray kind = qgetenv("TVX_CRASH_KIND");
    if (kind.isEmpty()) {
        return 0;
    }
    CrashReport::installCrashHandler(QString::fromLocal8Bit(qgetenv("TVX_CRASH_WORKDIR")), QStringLiteral("2.2.14"),
                                     QStringLiteral("linux"));
    if (qEnvironmentVariableIsSet("TVX_CRASH_ACCOUNT")) {
        CrashReport::setCrashRecordFields(qEnvironmentVariable("TVX_CRASH_ACCOUNT"),
                                          qEnvironmentVariable("TVX_CRASH_SERVER"));
    }
    if (kind == "null") {
        crashByNullWrite();
    } else if (kind == "raise") {
        crashByRaise();
    } else if (kind == "abort") {
        crashByAbort();
    } else if (kind == "two threads") {
        crashTwoThreadsAtOnce(QString::fromLocal8Bit(qgetenv("TVX_CRASH_WORKDIR")));
    }
    _exit(2);
}

// Its initialiser runs before main, and that is what turns the restarted program into the crashing
// child. The value itself is not used.
const int crashChild = runCrashChildIfAsked();

// One way to crash: the kind handed to the child, the signal it must die by, and the function
// whose name must turn up in the dump. Tests that don't look at the names leave the last one
// empty.
struct CrashKind {
    const char* kind;
    int signal;
    const char* function;
};

class CrashChild : public ::testing::Test {
protected:
    void SetUp() override {
        // The slash at the end matters, as paths are made by plain concatenation. The dumps folder
        // is left uncreated; the two-thread child makes it itself.
        work = root.path() + QStringLiteral("/");
        ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("kdata")));
    }

    // Runs the child; its exit by the expected signal.
    void crash(const CrashKind& kind, const QString& account = QString(), const QString& server = QString()) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TVX_CRASH_KIND"), QString::fromLatin1(kind.kind));
        environment.insert(QStringLiteral("TVX_CRASH_WORKDIR"), work);
        // A null account, the default, leaves both variables unset, so the child crashes without
        // setting the record fields.
        if (!account.isNull()) {
            environment.insert(QStringLiteral("TVX_CRASH_ACCOUNT"), account);
            environment.insert(QStringLiteral("TVX_CRASH_SERVER"), server);
        }
        // The sanitizers leave these signals to the program's own handler.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigill=0:"
                                          "handle_sigfpe=0:detect_leaks=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        ASSERT_TRUE(child.waitForFinished(30000));
        // Both checks are needed: the child's own _exit(6) gives the same number as SIGABRT on
        // Linux, and the exit status tells them apart.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.exitCode(), kind.signal);
    }

    QByteArray read(const QString& path) const {
        QFile file(work + path);
        // The marker tells a file that can't be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir root;
    QString work;
};

class CrashingChild : public CrashChild, public ::testing::WithParamInterface<CrashKind> {};

// The names of the functions that the dump's addresses in this program
// stand at, as addr2line finds them.
QStringList functionsOfDump(const QByteArray& dump) {
    // The memory map shows the resolved path, so a program started through a symbolic link would
    // not match without this.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QList<QByteArray> lines = dump.split('\n');
    QList<quint64> addresses;
    quint64 loadBase = 0;
    bool inMaps = false, inFrames = false;
    for (const QByteArray& line : lines) {
        if (line == "frames") {
            inFrames = true;
        } else if (line == "maps") {
            inFrames = false;
            inMaps = true;
        } else if (inFrames || line.startsWith("instruction ")) {
            // Takes the hexadecimal number after "0x". Text that is no number gives 0, which is
            // dropped later for being below the load base.
            addresses << line.mid(line.indexOf("0x") + 2).toULongLong(nullptr, 16);
        } else if (inMaps && line.endsWith(QFile::encodeName(program))) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // Fields of a map line are range, permissions and file offset. The mapping with offset
            // 0 starts where the program was loaded.
            if (fields.size() >= 3 && fields[2].toULongLong(nullptr, 16) == 0 && loadBase == 0) {
                loadBase = fields[0].split('-').value(0).toULongLong(nullptr, 16);
            }
        }
    }
    if (loadBase == 0) {
        return {};
    }
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), program};
    for (const quint64 address : addresses) {
        if (address > loadBase) {
            // addr2line wants addresses relative to the file: with a base of 0x555555554000, the
            // address 0x555555556139 becomes 0x2139. Addresses in libraries go along too and do
            // not resolve in this program.
            arguments << QStringLiteral("0x") + QString::number(address - loadBase, 16);
        }
    }
    QProcess resolver;
    resolver.start(QStringLiteral("addr2line"), arguments);
    resolver.waitForFinished(60000);
    return QString::fromUtf8(resolver.readAllStandardOutput()).split(QLatin1Char('\n'));
}

TEST_P(CrashingChild, LeavesOneRecordLineCounterOneAndADumpOfTheCrashingFunction) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    crash(GetParam());

    const QString line = QString::fromUtf8(read(QStringLiteral("kdata/dumps/crash.log")));
    // Each field follows its length in two digits: 08 notlogin, 23 for the time, 06 2.2.14, 11
    // notdiscover, 05 linux and 36 for the dump id.
    const QRegularExpression golden(QStringLiteral("^08notlogin23(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{3})"
                                                   "062\\.2\\.1411notdiscover05linux36([0-9a-f-]{36})\\n$"));
    const QRegularExpressionMatch match = golden.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    const QDateTime at = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss zzz"));
    EXPECT_GE(at, before) << "local time of the crash";
    EXPECT_LE(at, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(read(QStringLiteral("kdata/crashCount.log")), "1");

    const QString dumpId = match.captured(2);
    QDir dumps(work + QStringLiteral("kdata/dumps"));
    QStringList expected{dumpId + QStringLiteral(".dmp"), QStringLiteral("crash.log")};
    expected.sort();
    EXPECT_EQ(dumps.entryList(QDir::Files, QDir::Name), expected);
    // Qt keeps permissions in hexadecimal digits, and 0x0077 covers those of the group and of
    // others. Only the owner may have access.
    EXPECT_EQ(QFileInfo(dumps.path()).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(dumps.filePath(dumpId + ".dmp")).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(dumps.filePath("crash.log")).permissions() & 0x0077, 0);

    const QByteArray dump = read(QStringLiteral("kdata/dumps/") + dumpId + QStringLiteral(".dmp"));
    EXPECT_TRUE(dump.contains("\nsignal " + QByteArray::number(GetParam().signal) + "\n")) << dump.left(300).constData();
    EXPECT_TRUE(dump.contains("\nthread ")) << dump.left(300).constData();
    EXPECT_TRUE(dump.contains("r-xp")) << "the memory map follows the frames";
    const QStringList functions = functionsOfDump(dump);
    EXPECT_TRUE(functions.filter(QString::fromLatin1(GetParam().function)).size() > 0)
        << functions.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachKind, CrashingChild,
                         ::testing::Values(CrashKind{"null", SIGSEGV, "crashByNullWrite"},
                                           CrashKind{"raise", SIGSEGV, "crashByRaise"},
                                           CrashKind{"abort", SIGABRT, "crashByAbort"}),
                         [](const ::testing::TestParamInfo<CrashKind>& info) {
                             // The kind becomes part of the test's name, where GoogleTest takes
                             // letters, digits and underscores; "two threads" could not be listed
                             // here.
                             return std::string(info.param.kind);
                         });

TEST_F(CrashChild, TheRecordNamesTheAccountAndServerAndEachCrashAddsALine) {
    crash(CrashKind{"raise", SIGSEGV, ""}, QStringLiteral("zhang.wei"), QStringLiteral("10.20.30.40"));
    crash(CrashKind{"abort", SIGABRT, ""});
    const QList<QByteArray> lines = read(QStringLiteral("kdata/dumps/crash.log")).split('\n');
    // Splitting after the final newline gives an empty last element, so two records make three
    // parts.
    ASSERT_EQ(lines.size(), 3) << "two lines and the end";
    EXPECT_TRUE(lines[0].startsWith("09zhang.wei23")) << lines[0].constData();
    EXPECT_TRUE(lines[0].contains("062.2.14" "1110.20.30.40" "05linux36")) << lines[0].constData();
    EXPECT_TRUE(lines[1].startsWith("08notlogin23")) << lines[1].constData();
    EXPECT_EQ(read(QStringLiteral("kdata/crashCount.log")), "2");
    EXPECT_EQ(QDir(work + QStringLiteral("kdata/dumps")).entryList({"*.dmp"}, QDir::Files).size(), 2);
}

// A second thread crashing while the first one is recorded waits for it:
// the process ends by the first crash, which is written and counted whole.
TEST_F(CrashChild, ASecondThreadCrashingMeanwhileLeavesTheFirstCrashCounted) {
    // If the second thread's crash ended the process, the signal would be SIGABRT and the check in
    // crash() would fail.
    crash(CrashKind{"two threads", SIGSEGV, ""});
    const QList<QByteArray> lines = read(QStringLiteral("kdata/dumps/crash.log")).split('\n');
    ASSERT_EQ(lines.size(), 2) << "one line and the end";
    EXPECT_TRUE(lines[0].startsWith("08notlogin23")) << lines[0].constData();
    EXPECT_EQ(read(QStringLiteral("kdata/crashCount.log")), "1");
}

}  // namespace
