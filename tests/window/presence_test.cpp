// The user's presence on a hand-set clock, idle time and window state.
#include "window/online_presence.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// The hooks read the fixture's own fields, so a test changes the clock, the idle time or the
// window state by plain assignment and then calls updateOnline() to have them looked at. What
// comes back is counted in checks_, redraws_ and returns_.
class PresenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        OnlinePresence::Hooks hooks;
        hooks.now = [this] { return now_; };
        hooks.idle = [this] { return idle_; };
        hooks.windowActive = [this] { return active_; };
        hooks.beforeUpdate = [this] { ++checks_; };
        hooks.redrawOnline = [this] { ++redraws_; };
        hooks.idleFinished = [this] { ++returns_; };
        presence_ = std::make_unique<OnlinePresence>(std::move(hooks));
    }
    // Reading sets the count back to 0, so each check sees only the redraws since the last take.
    int takeRedraws() { return std::exchange(redraws_, 0); }
    // A stopped QTimer keeps its interval, so -1 tells "not running" apart from the last delay
    // set.
    int onlineTimerMs() const {
        return presence_->onlineTimer().isActive() ? presence_->onlineTimer().interval() : -1;
    }

    quint64 now_ = 1000000;
    qint64 idle_ = 0;
    bool active_ = true;
    int checks_ = 0, redraws_ = 0, returns_ = 0;
    // Declared last and so destroyed first, while the fields its hooks read still exist.
    std::unique_ptr<OnlinePresence> presence_;
};

// While the user types, the online line is redrawn once per 120 s however
// often the state is looked at; each look runs the lock check first.
TEST_F(PresenceTest, TypingRefreshesTheOnlineLineOncePerPeriod) {
    presence_->updateOnline();
    EXPECT_EQ(takeRedraws(), 1);
    EXPECT_TRUE(presence_->lastWasOnline());
    EXPECT_EQ(onlineTimerMs(), 30000) << "the idle threshold comes first";
    // The steps are offsets from the first update, not added up. The last, 119999, leaves 120000 -
    // 119999 = 1 ms of the period, which is the timer's next delay.
    for (quint64 step : {1000, 29000, 60000, 119999}) {
        now_ = 1000000 + step;
        presence_->updateOnline();
    }
    EXPECT_EQ(takeRedraws(), 0);
    EXPECT_EQ(onlineTimerMs(), 1);
    now_ = 1000000 + 120000;
    presence_->updateOnline();
    EXPECT_EQ(takeRedraws(), 1);
    EXPECT_EQ(checks_, 6);

    // 100 s into the new period, both limits leave the same time: 120000 - 100000 and 30000 -
    // 10000 are 20000 ms.
    idle_ = 10000;
    now_ += 100000;
    presence_->updateOnline();
    EXPECT_EQ(onlineTimerMs(), 20000) << "the idle threshold still 20 s away";
}

// 30 s without input turn the user offline at once and start polling
// every 900 ms; the first input seen turns the user online again.
TEST_F(PresenceTest, IdleTurnsOfflineAndTheFirstInputBack) {
    presence_->updateOnline();
    takeRedraws();
    // One millisecond under the threshold must not count as idle; 30000 itself does.
    idle_ = 29999;
    presence_->updateOnline();
    EXPECT_FALSE(presence_->idle());
    idle_ = 30000;
    presence_->updateOnline();
    EXPECT_FALSE(presence_->lastWasOnline());
    EXPECT_TRUE(presence_->idle());
    EXPECT_EQ(takeRedraws(), 1);
    ASSERT_TRUE(presence_->idleFinishTimer().isActive());
    EXPECT_EQ(presence_->idleFinishTimer().interval(), 900);

    // A poll that still finds 45 s without input leaves the idle spell and its timer as they are,
    // and reports no return.
    idle_ = 45000;
    presence_->checkIdleFinish();
    EXPECT_TRUE(presence_->idle());
    EXPECT_TRUE(presence_->idleFinishTimer().isActive());
    EXPECT_EQ(returns_, 0);

    idle_ = 120;
    presence_->checkIdleFinish();
    EXPECT_FALSE(presence_->idle());
    EXPECT_FALSE(presence_->idleFinishTimer().isActive());
    EXPECT_TRUE(presence_->lastWasOnline());
    EXPECT_EQ(takeRedraws(), 1);
    EXPECT_EQ(returns_, 1);
}

// The idle time is past the threshold here too, but the inactive window decides first: no idle
// spell begins and no 900 ms poll starts. The second update finds nothing changed, so it draws
// nothing and a full period remains.
TEST_F(PresenceTest, AnInactiveWindowIsOfflineWithoutAnIdleSpell) {
    presence_->updateOnline();
    takeRedraws();
    active_ = false;
    idle_ = 50000;
    presence_->updateOnline();
    EXPECT_FALSE(presence_->lastWasOnline());
    EXPECT_FALSE(presence_->idle());
    EXPECT_FALSE(presence_->idleFinishTimer().isActive());
    EXPECT_EQ(takeRedraws(), 1);
    presence_->updateOnline();
    EXPECT_EQ(takeRedraws(), 0);
    EXPECT_EQ(onlineTimerMs(), 120000);
}

TEST_F(PresenceTest, AskingForTheOtherOfflineAlwaysRedraws) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active);
        active_ = active;
        presence_->updateOnline();
        // Drops the redraw of the ordinary update, so the 2 counted below belong to the two forced
        // calls alone.
        takeRedraws();
        presence_->updateOnline(true);
        presence_->updateOnline(true);
        EXPECT_EQ(takeRedraws(), 2);
    }
}

// The timer runs the updates itself.
TEST_F(PresenceTest, TheTimersDriveTheChecks) {
    // Leaves 5 ms to the threshold, so the online timer is set to fire almost at once; nothing
    // below calls updateOnline() by hand.
    idle_ = OnlinePresence::kIdleThresholdMs - 5;
    presence_->updateOnline();
    takeRedraws();
    idle_ = OnlinePresence::kIdleThresholdMs;
    const qint64 deadline = 2000;
    QElapsedTimer wait;
    wait.start();
    // Qt timers fire only while events are processed. The deadline is real time, unlike now_, and
    // ends the loop if the timer never acts.
    while (!presence_->idle() && wait.elapsed() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(presence_->idle());
    idle_ = 0;
    wait.restart();
    while (presence_->idle() && wait.elapsed() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_FALSE(presence_->idle()) << "the 900 ms poll saw the input";
    EXPECT_EQ(returns_, 1);
}

}  // namespace
