/*
 * Tests the crash guard on real folders: a crash raises a counter file, and the next start reads
 * it and does nothing, forgets it later or wipes the data folder. The fixture builds a data folder
 * with a lock, settings, messages and a link leading outside, so a test can see what a wipe takes
 * and what it leaves. One test forks a child to make file writes fail. The last test needs no
 * folder and checks the text of a crash record.
 */
#include "crashReport/crash_counter.h"
#include "crashReport/crash_record.h"
#include "crashReport/crash_report_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/delete_path.h"
#include "platform/scratch_files.h"
#include "support/log_capture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// A working folder with a data folder as the program leaves it, and a
// folder outside that a link in the data folder points to.
class DataFolder : public ::testing::Test {
protected:
    // Also called by hand between table cases, so it first deletes what the last case left.
    // Without that the link would already exist and creating it again would fail.
    void SetUp() override {
        work = root.path() + QStringLiteral("/work/");
        psDeletePath(work);
        writeFile(work + QStringLiteral("kdata/.lock"), "");
        writeFile(work + QStringLiteral("kdata/settings"), "settings");
        writeFile(work + QStringLiteral("kdata/user/db/000001.log"), "messages");
        writeFile(root.path() + QStringLiteral("/outside/keep.txt"), "keep");
        ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/outside"), work + QStringLiteral("kdata/user/linked")));
    }
    void setCounter(const QByteArray& content) { writeFile(CrashReport::crashCounterPath(work), content); }

    QTemporaryDir root;
    // Ends with a slash, so relative names are appended directly.
    QString work;
};

// Up to 3 crashes the counter is only marked for a later reset; from 4 on the data is wiped. A
// final line break is accepted, but "3x", "x" and an empty file are no numbers and count as no
// crash.
TEST_F(DataFolder, TheCounterAtStartDecidesWhatHappens) {
    using CrashReport::CounterState;
    const struct {
        const char* counter;
        CounterState state;
    } cases[] = {
        {"0", CounterState::NoRecentCrash}, {"3", CounterState::ResetLater},   {"1\n", CounterState::ResetLater},
        {"4", CounterState::DataWiped},     {"x", CounterState::NoRecentCrash}, {"3x", CounterState::NoRecentCrash},
        {"12", CounterState::DataWiped},    {"", CounterState::NoRecentCrash},
    };
    for (const auto& c : cases) {
        // A wiping case has removed files, so each case needs the folder built anew.
        SetUp();
        setCounter(c.counter);
        EXPECT_EQ(CrashReport::crashCounterCheck(work), c.state) << c.counter;
        const bool wiped = c.state == CounterState::DataWiped;
        EXPECT_EQ(QFileInfo::exists(work + QStringLiteral("kdata/settings")), !wiped) << c.counter;
        // The counter goes with the wipe; otherwise the next start would read 4 again and wipe
        // once more.
        EXPECT_EQ(QFileInfo::exists(CrashReport::crashCounterPath(work)), !wiped) << c.counter;
    }
    QFile::remove(CrashReport::crashCounterPath(work));
    EXPECT_EQ(CrashReport::crashCounterCheck(work), CounterState::NoRecentCrash) << "no counter";
}

TEST_F(DataFolder, TheWipeKeepsTheLockAndWhatLinksPointTo) {
    setCounter("4");
    writeFile(work + QStringLiteral("kdata/user/.hidden"), "hidden");
    EXPECT_EQ(CrashReport::crashCounterCheck(work), CrashReport::CounterState::DataWiped);
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("kdata/.lock")));
    // The settings and the messages are gone, while the lock and the user folder with its hidden
    // file remain. The link is removed as a link, and the file behind it is untouched.
    EXPECT_EQ(QDir(work + QStringLiteral("kdata")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{".lock", "user"}));
    EXPECT_EQ(QDir(work + QStringLiteral("kdata/user")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{".hidden"});
    EXPECT_EQ(readFile(root.path() + QStringLiteral("/outside/keep.txt")), "keep");
}

// The new number replaces the old content entirely, so "99" with a line break becomes plain "100".
// Content that is no number starts again at 1, as a missing file does. The largest 64-bit value
// stays where it is, because adding one would wrap to 0 and hide the crashes.
TEST_F(DataFolder, ACrashRewritesTheCounterWhole) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {nullptr, "1"}, {"", "1"}, {"0", "1"}, {"3", "4"}, {"9", "10"}, {"99\n", "100"},
        // Text or a number with stale digits cannot keep the guard from counting.
        {"x", "1"}, {"xyz123", "1"}, {"18446744073709551615", "18446744073709551615"},
    };
    for (const auto& c : cases) {
        QFile::remove(CrashReport::crashCounterPath(work));
        if (c.before) {
            setCounter(c.before);
        }
        CrashReport::bumpCrashCounter(QFile::encodeName(CrashReport::crashCounterPath(work)).constData());
        EXPECT_EQ(readFile(CrashReport::crashCounterPath(work)), QByteArray(c.after)) << (c.before ? c.before : "none");
    }
    QFile::remove(CrashReport::crashCounterPath(work));
    CrashReport::bumpCrashCounter(QFile::encodeName(CrashReport::crashCounterPath(work)).constData());
    // Qt's permission flags use one hexadecimal digit per class; 0x0077 covers group and others.
    EXPECT_EQ(QFile::permissions(CrashReport::crashCounterPath(work)) & 0x0077, 0) << "a new counter is the owner's only";
}

// A full disk or a used-up quota refuses the new digits: the count found
// stays, so that the crashes counted so far still lead to the wipe.
TEST_F(DataFolder, ACrashWhoseCounterCannotBeWrittenKeepsTheCountItFound) {
    setCounter("3");
    const QByteArray path = QFile::encodeName(CrashReport::crashCounterPath(work));
    // The file size limit holds for a whole process, so it is set in a child and the test itself
    // can go on writing. Ignoring SIGXFSZ lets the write return an error where the signal would
    // end the child. The child leaves through _exit, which skips the exit handlers and buffered
    // output copied from the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Every write to a file now fails (EFBIG), as on a disk that took nothing more.
        const rlimit none{0, 0};
        ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &none);
        CrashReport::bumpCrashCounter(path.constData());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit shows that the counter function came back after the failed write and did not
    // bring the process down.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(CrashReport::crashCounterPath(work)), QByteArray("3"));
    EXPECT_EQ(CrashReport::crashCounterCheck(work), CrashReport::CounterState::ResetLater);
}

TEST_F(DataFolder, AStartAfterCrashesDeletesTheDumpsAndForgetsTheCounterLater) {
    setCounter("3");
    writeFile(work + QStringLiteral("kdata/dumps/old.dmp"), "dump");
    writeFile(work + QStringLiteral("kdata/dumps/crash.log"), "line\n");
    LogCapture log;
    // true says that this copy holds the data folder, and 200 is the delay in milliseconds before
    // the counter is forgotten.
    CrashReport::CrashReportService service(work, true, 200);
    EXPECT_EQ(service.counterState(), CrashReport::CounterState::ResetLater);
    service.checkCrashReport();

    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("kdata/dumps")));
    EXPECT_TRUE(log.contains(QStringLiteral("[crash]")));
    EXPECT_TRUE(log.contains(QStringLiteral("check report dump file")));
    EXPECT_TRUE(log.contains(QStringLiteral("not report dump file")));
    EXPECT_TRUE(QFileInfo::exists(CrashReport::crashCounterPath(work))) << "kept until the program stayed up";
    QElapsedTimer waited;
    waited.start();
    // qWait runs the event loop, without which the delayed reset could not happen. The ten seconds
    // only bound the wait on a slow machine.
    while (QFileInfo::exists(CrashReport::crashCounterPath(work)) && waited.elapsed() < 10000) {
        QTest::qWait(20);
    }
    EXPECT_FALSE(QFileInfo::exists(CrashReport::crashCounterPath(work)));
    // The stopwatch starts after the service was set up and checked, so it may show a little less
    // than the full 200.
    EXPECT_GE(waited.elapsed(), 150);
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("kdata/settings")));
}

TEST_F(DataFolder, ACopyThatDoesNotHoldTheDataFolderTouchesNothing) {
    // A counter of 4 would wipe the data if this copy held the folder, so anything it touched
    // would show.
    setCounter("4");
    writeFile(work + QStringLiteral("kdata/dumps/old.dmp"), "dump");
    CrashReport::CrashReportService service(work, false, 10);
    service.checkCrashReport();
    // Well past the delay of 10, so a late reset would have happened by now.
    QTest::qWait(50);
    EXPECT_EQ(readFile(CrashReport::crashCounterPath(work)), "4");
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("kdata/dumps/old.dmp")));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("kdata/settings")));
}

// Fields follow one another without separators, each led by its length in at least two digits, and
// a line break ends the record. An account and server left unset are written as "notlogin" and
// "notdiscover": 8 characters give "08notlogin", 11 give "11notdiscover".
TEST(CrashRecord, EachFieldIsItsLengthAndItsText) {
    CrashReport::CrashRecordFields fields;
    fields.time = QStringLiteral("2026-12-27 14:05:09 042");
    fields.version = QStringLiteral("2.2.14");
    fields.platform = QStringLiteral("linux");
    fields.dumpId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(CrashReport::crashRecordLine(fields),
              QByteArray("08notlogin232026-12-27 14:05:09 04206""2.2.1411notdiscover05linux36"
                         "0f8fad5b-d9cb-469f-a165-70867728950e\n"));
    // A hundred characters need three digits, so the length field grows and is not cut to two.
    fields.account = QString(100, QLatin1Char('a'));
    fields.server = QStringLiteral("ä");
    const QByteArray line = CrashReport::crashRecordLine(fields);
    EXPECT_TRUE(line.startsWith("100" + QByteArray(100, 'a') + "23")) << line.constData();
    EXPECT_TRUE(line.contains("01\xc3\xa4" "05linux")) << "length in characters, text in UTF-8";
}

}  // namespace
