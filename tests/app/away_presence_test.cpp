// Away and back against the local organisation server, with the clock and
// the display's idle time in the test's hands: what the server records as
// the account's away state after each step.

#include "session_fixture.h"

#include "app/away_presence.h"
#include "running_application.h"
#include "support/log_capture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

using Xmpp::XmppManager;

class AwayPresenceTest : public SessionCore {
protected:
    void SetUp() override {
        SessionCore::SetUp();
        manager = XmppManager::instance();
        if (manager->connectState() != XmppManager::Connected) {
            // The sign-in's own steps end (the demo account has no key
            // bundle) before the test says it is online.
            QSignalSpy chainEnded(manager, &XmppManager::queryMyKeyBundleFiled);
            ASSERT_TRUE(signIn());
            ASSERT_TRUE(waitUntil([&] {
                return !chainEnded.isEmpty() || manager->connectProgress >= XmppManager::ProgressDatabaseReady;
            }, 30000));
        }
        Xmpp::setSignedInUser(account());
        manager->sendOnlinePresence();
        ASSERT_EQ(manager->connectProgress, AwayPresence::kOnline);

        const AwayPresence::Session real = AwayPresence::Session::ofManager();
        AwayPresence::Session session = real;
        session.sendAway = [this, real] { return record("away", failAway ? QString() : real.sendAway()); };
        session.sendBack = [this, real] { return record("back", failBack ? QString() : real.sendBack()); };
        presence = std::make_unique<AwayPresence>(session, [this] { return now; }, [this] { return idle; });
    }

    void TearDown() override {
        presence.reset();
        manager->connectProgress = AwayPresence::kOnline;
    }

    QString record(const char* what, const QString& id) {
        requests << QStringLiteral("%1 %2").arg(QLatin1String(what), id.isEmpty() ? "unsent" : "sent");
        return id;
    }

    // The account's away state on the server once it has what was sent
    // last: 1 away, 0 back.
    bool serverSays(int away) {
        return waitUntil([&] {
            for (const QJsonValue& row : server->rows(QStringLiteral("desktop_state"))) {
                if (row.toObject().value("account").toString() == account()) {
                    return row.toObject().value("away").toInt() == away;
                }
            }
            return false;
        });
    }

    // Online, then ten idle minutes.
    void goAway() {
        presence->onUpdateStatus();
        now += AwayPresence::kAwayDelayMs;
        idle = AwayPresence::kAwayDelayMs;
        presence->onAwayTimeout();
    }

    XmppManager* manager = nullptr;
    std::unique_ptr<AwayPresence> presence;
    quint64 now = 1000000;
    qint64 idle = -1;
    bool failAway = false;
    bool failBack = false;
    QStringList requests;
};

TEST_F(AwayPresenceTest, ActivityCountsOnceEveryThreeSecondsAndEachCountRestartsTheWait) {
    presence->onUpdateStatus();
    ASSERT_TRUE(presence->awayTimer().isActive());
    now += 10000;
    presence->onUserActivity();
    // Waits this long keep whole seconds only: the difference must show.
    QTest::qWait(2500);
    const int before = presence->awayTimer().remainingTime();
    now += 2000;
    presence->onUserActivity();
    EXPECT_LE(presence->awayTimer().remainingTime(), before);
    now += 1500;
    presence->onUserActivity();
    EXPECT_GT(presence->awayTimer().remainingTime(), before);
    EXPECT_EQ(presence->awayTimer().interval(), AwayPresence::kAwayDelayMs);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(AwayPresenceTest, TenIdleMinutesSendOneAwayAndTheNextKeyOneBack) {
    // Input elsewhere on the display keeps the person present: the wait
    // goes on for what is left of the ten minutes.
    presence->onUpdateStatus();
    idle = 400000;
    presence->onAwayTimeout();
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(presence->awayTimer().interval(), 200000);

    goAway();
    EXPECT_EQ(requests, QStringList{"away sent"});
    EXPECT_TRUE(presence->awaySent());
    EXPECT_FALSE(presence->awayTimer().isActive());
    EXPECT_TRUE(serverSays(1));

    now += 5000;
    idle = 0;
    presence->onUserActivity();
    EXPECT_EQ(requests, QStringList({"away sent", "back sent"}));
    EXPECT_FALSE(presence->awaySent());
    EXPECT_EQ(presence->awayTimer().interval(), AwayPresence::kAwayDelayMs);
    EXPECT_TRUE(serverSays(0));
}

TEST_F(AwayPresenceTest, AFailedBackKeepsTheFlagAndTheNextCountedActivityTriesAgain) {
    goAway();
    ASSERT_TRUE(serverSays(1));
    LogCapture log;
    failBack = true;
    now += 5000;
    presence->onUserActivity();
    EXPECT_TRUE(presence->awaySent());
    EXPECT_FALSE(presence->awayTimer().isActive());
    EXPECT_TRUE(log.contains("send back failed"));

    failBack = false;
    now += 1000;
    presence->onUserActivity();
    EXPECT_EQ(requests, QStringList({"away sent", "back unsent"}));
    now += 3000;
    presence->onUserActivity();
    EXPECT_EQ(requests, QStringList({"away sent", "back unsent", "back sent"}));
    EXPECT_FALSE(presence->awaySent());
    EXPECT_TRUE(serverSays(0));

    // An away that fails while online waits ten minutes more; one that
    // fails offline leaves the flag for the back after reconnecting.
    failAway = true;
    goAway();
    EXPECT_FALSE(presence->awaySent());
    EXPECT_TRUE(presence->awayTimer().isActive());
    EXPECT_TRUE(log.contains("send away failed but velk still connected, restart away timer"));
    manager->connectProgress = XmppManager::ProgressFetchingData;
    presence->onAwayTimeout();
    EXPECT_TRUE(presence->awaySent());
    EXPECT_TRUE(log.contains("send away failed for velk disconnected"));
}

TEST_F(AwayPresenceTest, ReachingOnlineRestartsTheWaitAndClearsTheFlag) {
    goAway();
    ASSERT_TRUE(presence->awaySent());
    presence->onUpdateStatus();
    EXPECT_FALSE(presence->awaySent());
    EXPECT_TRUE(presence->awayTimer().isActive());
    EXPECT_EQ(presence->awayTimer().interval(), AwayPresence::kAwayDelayMs);

    // Any other progress stops the wait, and activity then sends nothing.
    manager->connectProgress = XmppManager::ProgressFetchingData;
    presence->onUpdateStatus();
    EXPECT_FALSE(presence->awayTimer().isActive());
    now += 5000;
    presence->onUserActivity();
    EXPECT_FALSE(presence->awayTimer().isActive());
    EXPECT_EQ(requests, QStringList{"away sent"});
}

TEST_F(AwayPresenceTest, WhileAwayTheDisplaysIdleTimeFallingBringsTheUserBack) {
    goAway();
    ASSERT_TRUE(serverSays(1));
    now += 5000;
    idle = 1000;
    // The display is read every three seconds.
    EXPECT_TRUE(waitUntil([&] { return !presence->awaySent(); }, 10000));
    EXPECT_EQ(requests, QStringList({"away sent", "back sent"}));
    EXPECT_TRUE(serverSays(0));
}

TEST_F(AwayPresenceTest, AfterASignInTheBackStateGoesOutAndAShortWaitStarts) {
    presence->sendBackAfterLogin();
    EXPECT_EQ(requests, QStringList{"back sent"});
    EXPECT_EQ(presence->awayTimer().interval(), AwayPresence::kDelayAfterLoginMs);
    // A running wait is kept.
    presence->onUpdateStatus();
    presence->sendBackAfterLogin();
    EXPECT_EQ(presence->awayTimer().interval(), AwayPresence::kAwayDelayMs);
    EXPECT_FALSE(presence->awaySent());
}

// Last: the application's end sets the quitting flag for the program.
TEST_F(AwayPresenceTest, TheApplicationStartsTheWaitWhenTheSessionGoesOnline) {
    RunningApplication running;
    ASSERT_TRUE(running.waitForStart());
    const AwayPresence& own = running.app->awayPresence();
    manager->connectProgress = XmppManager::ProgressFetchingData;
    emit manager->velkConnectStateChanged();
    EXPECT_FALSE(own.awayTimer().isActive());
    manager->sendOnlinePresence();
    EXPECT_TRUE(own.awayTimer().isActive());
    EXPECT_EQ(own.awayTimer().interval(), AwayPresence::kAwayDelayMs);
}

}  // namespace
