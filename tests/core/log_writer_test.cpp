/*
 * Checks how a log line is put together, how text from a peer is cut, and how LogWriter spreads
 * lines over files in a DebugLogs folder. The writer tests share a fixture whose clock and thread
 * number are plain members read through callbacks, so a test moves time by assigning to now. Each
 * write compares that clock with the open file's quarter hour and date and changes files when
 * needed, while the line count runs on across files. Lines written before open() or after close()
 * are dropped.
 */
#include "core/log_writer.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/log_format.h"
#include "core/log_text.h"

namespace {

LogWriter::Time at(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return {QDate(y, mo, d), QTime(h, mi, s, ms)};
}

// The marker text makes a file that cannot be opened differ from an empty one when a comparison
// fails.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A writer over a scratch folder whose clock the test moves.
struct LogFixture : ::testing::Test {
    QTemporaryDir dir;
    LogWriter::Time now = at(2024, 5, 1, 9, 41, 7, 123);
    qint64 thread = 5820;
    // Both callbacks read the members above at each write. The writer is declared after them so
    // that it is built last and destroyed first, and never outlives what its callbacks use.
    LogWriter writer{[this] { return now; }, [this] { return thread; }};

    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QString logPath(const char* name) const { return folder() + QStringLiteral("DebugLogs/") + QLatin1String(name); }
    void line(const QString& message) {
        writer.write("C:\\work\\src\\core\\file.cpp", 12, message, LogCategory::Database, QString(), LogLevel::Warning);
    }
};

// Expected between the old lines and the new ones when a file of the same day is opened again.
const QByteArray kSeparator = QByteArray(64, '-') + "\r\nNEW LOGGING INSTANCE STARTED!!!\r\n" + QByteArray(64, '-') + "\r\n";

}  // namespace

TEST(LogFormat, LineFieldsForLevelsCategoriesAndTags) {
    // The numbers are cast to the enums so that values without a letter or name, 25 and 99, can be
    // tried too. An empty field still keeps its blank: with no level, tag or category, four blanks
    // stand between the prefix and the message.
    struct Case {
        int level;
        int category;
        const char* tag;
        const char* expected;
    } cases[] = {
        {30, 5, "", "P W  [DB] msg (f.cpp : 12)"},
        {20, 0, "net", "P I  [net]  msg (f.cpp : 12)"},
        {20, 1, "", "P I   [FileUpload][FileDownLoad] msg (f.cpp : 12)"},
        {10, 0, "", "P D   msg (f.cpp : 12)"},
        {40, 2, "", "P E  [FileDownLoad] msg (f.cpp : 12)"},
        {20, 3, "", "P I  [FileUpload] msg (f.cpp : 12)"},
        {20, 4, "", "P I  [WebBroswer] msg (f.cpp : 12)"},
        {20, 6, "", "P I  [SecretKey] msg (f.cpp : 12)"},
        {20, 7, "", "P I  [DataEncrypt] msg (f.cpp : 12)"},
        {25, 99, "", "P    msg (f.cpp : 12)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogFormat::line(QStringLiteral("P"), static_cast<LogLevel>(c.level), QString::fromLatin1(c.tag),
                                  static_cast<LogCategory>(c.category), QStringLiteral("msg"), "f.cpp", 12),
                  QLatin1String(c.expected))
            << c.level << " " << c.category;
    }
}

TEST(LogFormat, PlaceholdersInMessageAndTagStayVerbatim) {
    // Chained QString::arg calls would replace a %1 that came in with text inserted earlier. The
    // tag and the message therefore hold such marks and have to come out whole.
    EXPECT_EQ(LogFormat::line(QStringLiteral("P"), LogLevel::Info, QStringLiteral("%7"), LogCategory::None,
                              QStringLiteral("GET /a%20b%1%2"), "f.cpp", 3),
              QStringLiteral("P I  [%7]  GET /a%20b%1%2 (f.cpp : 3)"));
}

TEST(LogFormat, ControlCharactersNeverStartALineOfTheirOwn) {
    // Line breaks and tabs turn into their two-character escapes and other control characters into
    // \x and their hex code. U+2028, a line separator outside ASCII, is treated alike, so one
    // message stays one line.
    EXPECT_EQ(LogFormat::line(QStringLiteral("P"), LogLevel::Info, QStringLiteral("t\n"), LogCategory::None,
                              QStringLiteral("a\nb\r\tc\x1b[2J\x7f") + QChar(0x2028), "f.cpp", 1),
              QStringLiteral("P I  [t\\n]  a\\nb\\r\\tc\\x1b[2J\\x7f\\x2028 (f.cpp : 1)"));
    // What a peer chose is cut, with the whole length kept.
    const QString id = QString(100 * 1024, QLatin1Char('a'));
    const QString cut = Logs::peerText(QStringLiteral("\n") + id);
    // The line break and 100 * 1024 letters make 102401 characters. The first 200 are kept, the
    // break and 199 letters, and the break then takes two characters as an escape; the cut is thus
    // counted in characters of the original text.
    EXPECT_EQ(cut.size(), QStringLiteral("\\n").size() + 199 + QStringLiteral("...(102401 characters)").size());
    EXPECT_TRUE(cut.endsWith(QStringLiteral("a...(102401 characters)")));
    EXPECT_EQ(Logs::peerText(QStringLiteral("short")), "short");
}

TEST(LogFormat, BaseNamePrefixAndFileName) {
    // The name starts after the last backslash if there is one, and after the last slash only if
    // there is none. That is why "a\b/c.cpp" gives "b/c.cpp".
    const struct {
        const char* path;
        const char* base;
    } paths[] = {{"C:\\a\\b\\c.cpp", "c.cpp"}, {"/a/b/c.cpp", "c.cpp"}, {"c.cpp", "c.cpp"},
                 {"a/b\\c.cpp", "c.cpp"},       {"a\\b/c.cpp", "b/c.cpp"}};
    for (const auto& p : paths) {
        EXPECT_EQ(LogFormat::baseName(p.path), QByteArray(p.base)) << p.path;
    }
    EXPECT_EQ(LogFormat::linePrefix(QTime(9, 41, 7, 123), 5820, 42), QStringLiteral("[09:41:07.123 5820-0000042]"));
    // The thread number is padded to two digits and the line count to seven. Both are minimum
    // widths: longer numbers are written in full, and a negative thread number keeps its sign.
    EXPECT_EQ(LogFormat::linePrefix(QTime(23, 0, 0, 5), 7, 123456789), QStringLiteral("[23:00:00.005 07-123456789]"));
    EXPECT_EQ(LogFormat::linePrefix(QTime(0, 0, 0, 0), 1234567, 0), QStringLiteral("[00:00:00.000 1234567-0000000]"));
    EXPECT_EQ(LogFormat::linePrefix(QTime(0, 0, 0, 0), -5, 4294967295U),
              QStringLiteral("[00:00:00.000 -5-4294967295]"));
    // Minutes are rounded down to a quarter hour, 47 to 45, and are padded like the hour, while
    // month and day are not. Rounding down also keeps 23:59:59 on its own day, in slot 23_45.
    EXPECT_EQ(LogFormat::fileName(QDate(2024, 5, 1), QTime(9, 47)), QStringLiteral("log_2024_5_1_09_45.txt"));
    EXPECT_EQ(LogFormat::fileName(QDate(2024, 12, 31), QTime(0, 14, 59)), QStringLiteral("log_2024_12_31_00_00.txt"));
    EXPECT_EQ(LogFormat::fileName(QDate(2024, 12, 31), QTime(23, 59, 59)), QStringLiteral("log_2024_12_31_23_45.txt"));
}

TEST(LogWriterClock, LocalNowAgreesWithTheToolkitsLocalTime) {
    const QDateTime before = QDateTime::currentDateTime();
    const LogWriter::Time now = LogWriter::localNow();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime read(now.date, now.time);
    // Two readings of the toolkit's clock enclose localNow(); the millisecond on either side
    // allows for rounding between the two ways of reading time.
    EXPECT_LE(before.addMSecs(-1), read);
    EXPECT_GE(after.addMSecs(1), read);
}

TEST_F(LogFixture, NewFileBeginsWithDateKeyAndCountsFromOne) {
    // This line is dropped and uses up no number, so the first line in the file is still 0000001.
    line(QStringLiteral("before open"));
    writer.open(folder());
    line(QStringLiteral("msg"));
    thread = 7;
    line(QStringLiteral("second"));
    EXPECT_EQ(readFile(logPath("log_2024_5_1_09_30.txt")),
              QByteArray("20240501\r\n"
                         "[09:41:07.123 5820-0000001] W  [DB] msg (file.cpp : 12)\r\n"
                         "[09:41:07.123 07-0000002] W  [DB] second (file.cpp : 12)\r\n"));
    EXPECT_EQ(writer.currentFilePath(), logPath("log_2024_5_1_09_30.txt"));
}

TEST_F(LogFixture, ReopeningOnTheSameDayAppendsAfterSeparator) {
    writer.open(folder());
    line(QStringLiteral("one"));
    writer.close();
    line(QStringLiteral("dropped while closed"));
    // A second writer stands for a restarted program. It finds today's date key in the file, keeps
    // what is there, adds the separator and counts from one again.
    LogWriter restarted([this] { return now; }, [this] { return thread; });
    restarted.open(folder());
    restarted.write("x.cpp", 1, QStringLiteral("two"), LogCategory::None, QString(), LogLevel::Info);
    EXPECT_EQ(readFile(logPath("log_2024_5_1_09_30.txt")),
              "20240501\r\n[09:41:07.123 5820-0000001] W  [DB] one (file.cpp : 12)\r\n" + kSeparator +
                  "[09:41:07.123 5820-0000001] I   two (x.cpp : 1)\r\n");
}

TEST_F(LogFixture, StaleOrGarbageFileOfTheSlotIsBegunAgain) {
    // Another day's key, no key and an empty file all have to be begun anew. The check wants a log
    // line straight after today's key, so neither old text nor a separator may stand between them.
    for (const QByteArray& old : {QByteArray("20240430\r\nold line\r\n"), QByteArray("garbage\r\n"), QByteArray()}) {
        QDir().mkpath(folder() + QStringLiteral("DebugLogs"));
        QFile stale(logPath("log_2024_5_1_09_30.txt"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write(old);
        stale.close();
        writer.open(folder());
        line(QStringLiteral("fresh"));
        writer.close();
        EXPECT_TRUE(readFile(logPath("log_2024_5_1_09_30.txt")).startsWith("20240501\r\n[09:41:07.123"))
            << old.constData();
    }
}

TEST_F(LogFixture, RotatesOnQuarterHourAndOnDateWithTheSameSlot) {
    now = at(2024, 5, 1, 9, 44, 59, 999);
    writer.open(folder());
    line(QStringLiteral("a"));
    // One millisecond later the next quarter hour begins, and the write itself has to notice it.
    now = at(2024, 5, 1, 9, 45, 0, 0);
    line(QStringLiteral("b"));
    // The time of day is the same as for the last line, so only a comparison of the date leads to
    // a new file. The count still goes on to 3.
    now = at(2024, 5, 2, 9, 45, 0, 0);
    line(QStringLiteral("c"));
    EXPECT_EQ(readFile(logPath("log_2024_5_1_09_30.txt")),
              QByteArray("20240501\r\n[09:44:59.999 5820-0000001] W  [DB] a (file.cpp : 12)\r\n"));
    EXPECT_EQ(readFile(logPath("log_2024_5_1_09_45.txt")),
              QByteArray("20240501\r\n[09:45:00.000 5820-0000002] W  [DB] b (file.cpp : 12)\r\n"));
    EXPECT_EQ(readFile(logPath("log_2024_5_2_09_45.txt")),
              QByteArray("20240502\r\n[09:45:00.000 5820-0000003] W  [DB] c (file.cpp : 12)\r\n"));
}

TEST_F(LogFixture, AFileAndTheFolderStayWithinTheirLimits) {
    // The first limit is for one file, the second for the folder. A line from the loop below takes
    // 94 bytes, so 200 of them, 18,800 bytes, go far beyond 2000.
    writer.setLimits(2000, 5000);
    writer.open(folder());
    for (int i = 0; i < 200; ++i) {
        line(QString(40, QLatin1Char('x')));
    }
    const QByteArray first = readFile(logPath("log_2024_5_1_09_30.txt"));
    // The extra 200 bytes leave room for the closing notice, which is written once however many
    // lines are dropped after it.
    EXPECT_LE(first.size(), 2200);
    EXPECT_TRUE(first.endsWith("log file full, lines dropped until the next file (file.cpp : 12)\r\n"));
    EXPECT_EQ(first.count("log file full"), 1);
    // Each new quarter hour prunes the oldest files to the folder's limit.
    for (int slot = 1; slot < 8; ++slot) {
        // Slot 1 is 10:15, slot 4 is 11:00 and slot 7 is 11:45, so every round falls into a new
        // quarter hour.
        now = at(2024, 5, 1, 10 + slot / 4, (slot % 4) * 15, 0);
        for (int i = 0; i < 200; ++i) {
            line(QString(40, QLatin1Char('y')));
        }
    }
    qint64 total = 0;
    const QFileInfoList files = QDir(folder() + QStringLiteral("DebugLogs")).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
        total += file.size();
    }
    // Pruning happens when a file is begun, so the newest file may grow on top of the folder's
    // limit.
    EXPECT_LE(total, 5000 + 2200);
    EXPECT_FALSE(QFile::exists(logPath("log_2024_5_1_09_30.txt")));
    EXPECT_TRUE(QFile::exists(logPath("log_2024_5_1_11_45.txt")));
}

TEST_F(LogFixture, UnwritableFolderDropsLinesUntilALaterSlotOpens) {
    // A plain file under the folder's name stops the folder from being made even for root, whom
    // missing permissions would not stop.
    QFile blocker(folder() + QStringLiteral("DebugLogs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writer.open(folder());
    line(QStringLiteral("lost"));
    EXPECT_TRUE(writer.currentFilePath().isEmpty());
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    // The obstacle is gone, but a failed open is not tried again within its quarter hour. The next
    // try comes at 09:56:07, in slot 09_45, and as lost lines take no number, that line is
    // 0000001.
    line(QStringLiteral("still lost in the same slot"));
    now.time = now.time.addSecs(15 * 60);
    line(QStringLiteral("kept"));
    EXPECT_EQ(readFile(logPath("log_2024_5_1_09_45.txt")),
              QByteArray("20240501\r\n[09:56:07.123 5820-0000001] W  [DB] kept (file.cpp : 12)\r\n"));
}

TEST_F(LogFixture, WhatOthersLeftInTheFolderWhileItWasOpenIsReplacedNotWrittenInto) {
    // Before this start closed the folder, anyone could put things there
    // under the names of coming quarter hours: a pipe, and a file of another
    // user (who may hold another name of it) with today's date key.
    const QString logs = folder() + QStringLiteral("DebugLogs");
    ASSERT_TRUE(QDir().mkpath(logs));
    // chmod sets the mode exactly, whereas a mode given at creation is narrowed by the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(logs).constData(), 0777), 0);
    const QByteArray pipe = QFile::encodeName(logPath("log_2024_5_1_09_30.txt"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0666), 0);
    const QString theirs = logPath("log_2024_5_1_09_45.txt");
    {
        QFile planted(theirs);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("20240501\r\nplanted\r\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0666), 0);
    // Only root can give a file to another user. Without root the planted file stays the test's
    // own, and the checks on its replacement at the end are left out.
    const bool otherUser = ::getuid() == 0 && ::chown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0;

    std::atomic<bool> done{false};
    // Opening a pipe can block until its other end is opened, so the writer runs in a thread of
    // its own and this one keeps the time. Until the join, only the worker touches now.
    std::thread worker([&] {
        writer.open(folder());
        line(QStringLiteral("first"));
        now = at(2024, 5, 1, 9, 45, 0);
        line(QStringLiteral("second"));
        writer.close();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Taken before the pipe is opened from here, since afterwards even a stuck worker finishes and
    // done no longer tells the cases apart.
    const bool stalled = !done;
    // A writer stuck on the pipe is freed by opening its ends, so that the
    // test ends either way: a reader held open for its writes, and writers
    // that come and go for its read.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    while (!done) {
        // With O_NONBLOCK this open returns at once, with or without a partner, so the rescue loop
        // cannot get stuck itself.
        const int unblock = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (unblock >= 0) {
            ::close(unblock);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The join comes before any ASSERT: returning with a thread still joinable would end the whole
    // process through std::terminate.
    worker.join();
    if (reader >= 0) {
        ::close(reader);
    }
    EXPECT_FALSE(stalled);

    // lstat looks at the name itself and does not follow a symbolic link, so a link to a suitable
    // file fails the check. The mode has to be exactly 0600.
    const auto ownPlainFile = [](const QString& path) {
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
               info.st_uid == ::getuid() && (info.st_mode & 0777) == 0600;
    };
    // Read only once it is a plain file: reading a pipe would wait for ever.
    ASSERT_TRUE(ownPlainFile(logPath("log_2024_5_1_09_30.txt")));
    EXPECT_EQ(readFile(logPath("log_2024_5_1_09_30.txt")),
              QByteArray("20240501\r\n[09:41:07.123 5820-0000001] W  [DB] first (file.cpp : 12)\r\n"));
    if (otherUser) {
        EXPECT_TRUE(ownPlainFile(theirs));
        EXPECT_EQ(readFile(theirs),
                  QByteArray("20240501\r\n[09:45:00.000 5820-0000002] W  [DB] second (file.cpp : 12)\r\n"));
    }
}

TEST_F(LogFixture, LinesFromManyThreadsAreWholeAndCountedInFileOrder) {
    writer.open(folder());
    const int threads = 8;
    const int perThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // now and thread are only read while the workers run, so the callbacks need no lock of
        // their own here.
        workers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i) {
                writer.write("w.cpp", t, QStringLiteral("thread %1 line %2").arg(t).arg(i), LogCategory::None,
                             QString(), LogLevel::Debug);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const QList<QByteArray> lines = readFile(logPath("log_2024_5_1_09_30.txt")).split('\n');
    ASSERT_EQ(lines.size(), threads * perThread + 2);  // date key, lines, empty tail
    // Line i has to carry number i, so numbering and writing must be one step for the writer;
    // otherwise number 2 could reach the file before number 1. Splitting at the line feed leaves
    // the carriage return at the end of each piece.
    for (int i = 1; i <= threads * perThread; ++i) {
        const QByteArray& text = lines.at(i);
        ASSERT_TRUE(text.startsWith("[09:41:07.123 5820-" + QByteArray::number(i).rightJustified(7, '0') + "] D"))
            << text.constData();
        ASSERT_TRUE(text.endsWith(")\r")) << text.constData();
    }
}
