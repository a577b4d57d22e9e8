/*
 * Checks the hash functions, the millisecond clock, the random bytes, the single-shot timer, the
 * server time and the watcher for clock jumps. Known values and zlib serve as references for the
 * hashes, while the timing tests use real waits with wide upper bounds so that a busy machine does
 * not fail them. The timer tests rest on one idea: a timer keeps its due time on the elapsed clock
 * and can be armed again from it. The server time offset, the timers' adjust source and the
 * OpenSSL start-up belong to the whole process, so tests put the first two back, and the order of
 * the random-byte tests matters.
 */
#include "core/clock.h"
#include "core/clock_jump_watcher.h"
#include "core/server_time.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <zlib.h>

#include <thread>

TEST(Hashing, Crc32MatchesStandardCheckValuesAndZlib) {
    EXPECT_EQ(hashCrc32("", 0), 0u);
    EXPECT_EQ(hashCrc32("abc", 3), 0x352441C2u);
    EXPECT_EQ(hashCrc32("123456789", 9), 0xCBF43926u);
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i) {
        // Mixes the index so that the bytes do not simply repeat every 256; the cast keeps the low
        // eight bits, so i = 8 gives 1048 ^ 1 = 1049, stored as 25.
        bytes.append(static_cast<char>((i * 131) ^ (i >> 3)));
    }
    EXPECT_EQ(hashCrc32(bytes.constData(), bytes.size()),
              static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), bytes.size())));
}

TEST(Hashing, Md5MatchesTheRfc1321Suite) {
    const struct {
        const char* input;
        const char* hex;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : suite) {
        EXPECT_EQ(hashMd5Hex(QByteArray(c.input)), QByteArray(c.hex)) << c.input;
        HashMd5 chunked;
        const QByteArray input(c.input);
        // Feeding seven bytes at a time makes pieces straddle the 64-byte block limit in the
        // longer inputs; the 26 letters go in as 7, 7, 7 and 5. For the empty input nothing is fed
        // at all and the digest must still be right.
        for (int i = 0; i < input.size(); i += 7) {
            chunked.feed(input.constData() + i, static_cast<std::size_t>(qMin(7, input.size() - i)));
        }
        const QByteArray digest = chunked.result();
        // Once result() has been called the digest is final: later input is ignored and the same
        // value is returned again.
        chunked.feed("more", 4);
        EXPECT_EQ(chunked.result(), digest);
        EXPECT_EQ(digest.toHex(), QByteArray(c.hex));
    }
}

TEST(Clock, ElapsedMsIsMonotonicAndTracksRealTime) {
    const quint64 before = elapsedMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    initMsClock();  // already set up at load: the origin stays where it was
    const quint64 after = elapsedMs(true);
    EXPECT_GE(after - before, 50u);
    // The difference is unsigned, so a clock running backwards would wrap to a huge number and
    // fail here.
    EXPECT_LT(after - before, 5000u);
}

// The block runs in a child process, and of an exit status of -1 the parent sees the low eight
// bits, 255. The child starts from this process's state, so no test before this one may call
// initOpenSsl().
TEST(RandomBytes, BeforeStartUpTheProcessEndsWithMinusOne) {
    EXPECT_EXIT(
        {
            char buffer[16];
            memset_rand(buffer, sizeof(buffer));
        },
        ::testing::ExitedWithCode(255), "");
}

TEST(RandomBytes, AfterStartUpBuffersAreFilledAndDiffer) {
    initOpenSsl();
    QByteArray a(64, '\0');
    QByteArray b(64, '\0');
    memset_rand(a.data(), a.size());
    memset_rand(b.data(), b.size());
    EXPECT_NE(a, QByteArray(64, '\0'));
    EXPECT_NE(a, b);
}

// An active timer is left alone only if it is due sooner: 200 ms survives a request for 500, but
// 800 ms is brought forward to 500, at most 525 with the coarse margin. A negative time counts as
// zero.
TEST(SingleTimer, StartIfNotActiveKeepsAnEarlierDueTime) {
    SingleTimer timer;
    timer.start(200);
    const quint64 due = timer.dueTime();
    timer.startIfNotActive(500);
    EXPECT_EQ(timer.dueTime(), due);
    EXPECT_LE(timer.remainingTime(), 250);  // coarse timers may add 5 %

    timer.start(800);
    timer.startIfNotActive(500);
    EXPECT_LE(timer.remainingTime(), 525);
    EXPECT_GT(timer.remainingTime(), 300);

    timer.stop();
    timer.startIfNotActive(-5);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.remainingTime(), 0);
}

TEST(SingleTimer, FiresOnceAndAdjustKeepsTheDueTime) {
    SingleTimer timer;
    QSignalSpy fired(&timer, &QTimer::timeout);
    timer.start(150);
    const quint64 due = timer.dueTime();
    QTest::qWait(100);
    timer.adjust();
    EXPECT_EQ(timer.dueTime(), due);
    // About 100 of the 150 ms are gone, so adjust() must arm the timer for the remaining 50 or so,
    // not for the full time again.
    EXPECT_LE(timer.remainingTime(), 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.count() >= 1; }, 20000));
    QTest::qWait(100);
    EXPECT_EQ(fired.count(), 1);
    EXPECT_GE(elapsedMs(), due);
    timer.adjust();  // not running: stays stopped
    EXPECT_FALSE(timer.isActive());
}

TEST(ServerTime, MachineClockUntilTheSessionSetsAnOffset) {
    const auto machine = [] { return static_cast<qint32>(QDateTime::currentSecsSinceEpoch()); };
    EXPECT_EQ(serverTimeOffset(), 0);
    qint32 before = machine();
    qint32 value = serverTime();
    // The second may change between two readings, so the value is held between one taken before
    // and one taken after, not compared for equality.
    EXPECT_GE(value, before);
    EXPECT_LE(value, machine());

    setServerTimeOffset(-3600);
    before = machine();
    value = serverTime();
    EXPECT_GE(value, before - 3600);
    EXPECT_LE(value, machine() - 3600);
    setServerTimeOffset(0);
}

namespace {

class AdjustSource : public QObject {
    Q_OBJECT
signals:
    void adjustSingleTimers();
};

}  // namespace

// After a sleep the toolkit's timer still waits its whole time, as it does
// not count the sleep; the application's signal re-arms it for what is left
// on the clock that does. A timer made before the application connects at
// its first start.
TEST(SingleTimer, TheApplicationsSignalReArmsATimerDueDuringASleep) {
    // One timer is made before the source is set and one after, as the two get connected at
    // different moments and both must hear the signal.
    SingleTimer early;
    AdjustSource application;
    SingleTimer::setAdjustSource(&application);
    SingleTimer late;
    for (SingleTimer* timer : {&early, &late}) {
        QSignalSpy fired(timer, &QTimer::timeout);
        timer->start(150);
        // The cast picks the base class's start(), which leaves the due time at 150 ms while the
        // underlying timer now waits a minute. After the 200 ms wait the due time has passed, so
        // the signal must make the timer fire at once.
        static_cast<QTimer*>(timer)->start(60000);  // as the toolkit's timer stands after a sleep
        QTest::qWait(200);
        EXPECT_EQ(fired.count(), 0);
        emit application.adjustSingleTimers();
        EXPECT_TRUE(QTest::qWaitFor([&] { return fired.count() == 1; }, 20000));
    }
    SingleTimer stopped;
    emit application.adjustSingleTimers();
    EXPECT_FALSE(stopped.isActive());
    // The source is a local object about to be destroyed, so the timers must not keep pointing at
    // it.
    SingleTimer::setAdjustSource(nullptr);
}

// Three hand-driven clocks stand in for the real ones, and what counts is how far each moves
// between two checks. Against 2000 ms on the timer clock, 2600 and 1500 are off by 600 and 500 and
// pass as drift, while an hour more or a day back is a jump. The last step moves nothing and
// expects no signal, so a jump is reported once and the next check starts from the new readings.
TEST(ClockJumpWatcher, ASleepOrAWallClockSetIsAJumpAndTheUsualDriftIsNot) {
    qint64 timers = 1000, elapsed = 5000, wall = 1700000000000;
    ClockJumpWatcher watcher({[&] { return timers; }, [&] { return elapsed; }, [&] { return wall; }}, nullptr);
    QSignalSpy jumped(&watcher, &ClockJumpWatcher::jumped);
    const struct {
        const char* what;
        qint64 timers, elapsed, wall;
        bool jump;
    } steps[] = {
        {"two seconds on every clock", 2000, 2000, 2000, false},
        {"drift within a second", 2000, 2600, 1500, false},
        {"the machine slept an hour", 2000, 3602000, 3602000, true},
        {"the wall clock set back a day", 2000, 2000, -86400000, true},
        {"nothing since", 0, 0, 0, false},
    };
    for (const auto& step : steps) {
        const int before = jumped.count();
        timers += step.timers;
        elapsed += step.elapsed;
        wall += step.wall;
        watcher.check();
        EXPECT_EQ(jumped.count() - before, step.jump ? 1 : 0) << step.what;
    }
}

#include "clock_test.moc"
