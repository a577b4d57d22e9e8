// The window's auto lock on a hand-set clock and idle time.
#include "app/app_registry.h"
#include "app/window_state.h"
#include "storage/settingsvalues.h"
#include "window/auto_lock.h"
#include "window_fixture.h"

#include <QTest>

namespace {

// Tests move time by assigning now_ and idle_, which the window's auto lock reads through the two
// lambdas. The passcode flag and the settings are shared by the whole process, so TearDown puts
// them back for the next test.
class AutoLockTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window_->autoLock()->setSources([this] { return now_; }, [this] { return idle_; });
        App::setPasscodeLocked(true);
        // In seconds, while the clock and the idle time are in milliseconds: the delay is 3600000
        // ms.
        Local::settings().autoLock = 3600;
    }
    void TearDown() override {
        App::setPasscodeLocked(false);
        Local::settings() = Local::SettingsValues();
        WindowTest::TearDown();
    }
    bool locked() const { return window_->passcodePage() != nullptr; }

    quint64 now_ = 5000000;
    qint64 idle_ = 0;
};

TEST_F(AutoLockTest, LocksAfterTheIdleDelayAndOtherwiseArmsForTheRest) {
    struct Case {
        const char *name;
        bool flag;
        bool lockShown;
        qint64 idleMs;
        bool locks;
        // What is left of the delay: 3600000 - 1000000 = 2600000 in the first case.
        int armedMs;  // -1: the timer is not armed
    };
    for (const Case &c : std::vector<Case>{
             {"1000 s idle of 3600 s", true, false, 1000000, false, 2600000},
             {"idle for the whole delay", true, false, 3600000, true, -1},
             {"no local passcode", false, false, 3600000, false, -1},
             {"the lock screen shows", true, true, 3600000, false, -1},
         }) {
        SCOPED_TRACE(c.name);
        start(1);
        window_->autoLock()->setSources([this] { return now_; }, [this] { return idle_; });
        App::setPasscodeLocked(c.flag);
        if (c.lockShown) {
            window_->lockWithPasscode();
        }
        // Empties the log, so that a lock made by lockWithPasscode() above is not taken for one
        // made by the check.
        takeLog();
        idle_ = c.idleMs;
        window_->checkAutoLock();
        EXPECT_EQ(takeLog().contains("lock made"), c.locks);
        const SingleTimer &timer = window_->autoLock()->timer();
        EXPECT_EQ(timer.isActive() ? timer.interval() : -1, c.armedMs);
        if (c.armedMs > 0) {
            EXPECT_EQ(window_->autoLock()->dueMs(), now_ + quint64(c.armedMs));
        }
    }
}

// A check more than 3 s past its due time (the machine slept) locks whatever
// the idle time; locking clears the due time.
TEST_F(AutoLockTest, ACheckOverThreeSecondsLateLocksAtOnce) {
    idle_ = 1000000;
    window_->checkAutoLock();
    const quint64 due = window_->autoLock()->dueMs();
    ASSERT_EQ(due, now_ + 2600000);
    // The check was due at 5000000 + 2600000 = 7600000 and now comes at 7603000. That is not over
    // the limit, and with no idle time the full delay is armed again.
    now_ = due + 3000;
    idle_ = 0;
    window_->checkAutoLock();
    EXPECT_FALSE(locked()) << "3000 ms late is still in time";
    EXPECT_EQ(window_->autoLock()->dueMs(), now_ + 3600000);
    // One millisecond more is over the limit. The idle time is still 0, so the lateness alone
    // locks.
    now_ = window_->autoLock()->dueMs() + 3001;
    window_->checkAutoLock();
    EXPECT_TRUE(locked());
    EXPECT_EQ(window_->autoLock()->dueMs(), 0u);
}

// Where the display cannot tell the idle time, the window's last recorded
// user action counts; the armed timer itself runs the check.
TEST_F(AutoLockTest, WithoutTheDisplaysIdleTimeTheLastUserActionCountsAndTheTimerChecks) {
    idle_ = -1;
    App::setLastUserAction(qint64(now_) - 1000000);
    window_->checkAutoLock();
    EXPECT_EQ(window_->autoLock()->timer().interval(), 2600000);
    Local::settings().autoLock = 1000;
    // 1000000 - 999950 leaves 50 ms.
    App::setLastUserAction(qint64(now_) - 999950);
    window_->checkAutoLock();
    EXPECT_FALSE(locked());
    EXPECT_EQ(window_->autoLock()->timer().interval(), 50);
    // The timer runs on real time but the check reads now_, which stands still. Without this step
    // the check would find 50 ms left again and not lock.
    now_ += 50;
    EXPECT_TRUE(QTest::qWaitFor([this] { return locked(); }, 20000));
}

}  // namespace
