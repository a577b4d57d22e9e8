#include "platform/time_change_watcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>

// Setting the wall clock to its own current value is still a set: the
// kernel cancels the watcher's timer, and no time moves for anyone else.
TEST(TimeChangeWatcher, ASetOfTheClockToItsOwnTimeIsOneChangeAndTheWatcherReArms) {
    Platform::TimeChangeWatcher watcher;
    ASSERT_TRUE(watcher.watching());
    QSignalSpy changed(&watcher, &Platform::TimeChangeWatcher::changed);

    // Nothing set: nothing comes.
    EXPECT_FALSE(changed.wait(200));

    for (int round = 1; round <= 2; ++round) {
        timespec now{};
        ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &now), 0);
        if (clock_settime(CLOCK_REALTIME, &now) != 0) {
            const int error = errno;
            if (error == EPERM) {
                GTEST_SKIP() << "setting CLOCK_REALTIME is not permitted here (needs CAP_SYS_TIME)";
            }
            FAIL() << "clock_settime: " << std::strerror(error);
        }
        // The second round shows the timer was armed again after the first.
        ASSERT_TRUE(changed.count() == round || changed.wait(5000)) << "round " << round;
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        EXPECT_EQ(changed.count(), round);
    }
}
