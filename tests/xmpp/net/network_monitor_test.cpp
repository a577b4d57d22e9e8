// The reachability monitor on names that resolve or fail on this machine
// ("localhost"; ".invalid" never resolves), with the retry timer in the
// test's hands.
#include "xmpp/net/networkmonitoring.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <vector>

namespace {

const QString kFails = QStringLiteral("nonexistent.invalid");
const QString kResolves = QStringLiteral("localhost");

struct ManualRetries
{
    std::vector<int> delays;
    // Scheduled and not yet fired, oldest first.
    std::vector<std::function<void()>> pending;

    NetworkMonitoring::RetryScheduler scheduler()
    {
        return [this](int delayMs, std::function<void()> retry) {
            delays.push_back(delayMs);
            pending.push_back(std::move(retry));
        };
    }
    void fire()
    {
        auto retry = std::move(pending.front());
        pending.erase(pending.begin());
        retry();
    }
};

bool waitForResults(QSignalSpy &spy, int count)
{
    while (spy.count() < count) {
        if (!spy.wait(30000))
            return false;
    }
    return true;
}

TEST(NetworkMonitor, FailuresRetryAfterGrowingDelays)
{
    ManualRetries retries;
    NetworkMonitoring monitor(retries.scheduler());
    QSignalSpy results(&monitor, &NetworkMonitoring::internetStateChange);
    monitor.startLookup(kFails);
    for (int n = 1; n <= 5; ++n) {
        ASSERT_TRUE(waitForResults(results, n));
        EXPECT_FALSE(results.at(n - 1).at(0).toBool());
        EXPECT_EQ(monitor.failures(), n);
        EXPECT_EQ(monitor.host(), kFails);
        retries.fire();
    }
    EXPECT_EQ(retries.delays, (std::vector<int>{1000, 2000, 3000, 4000, 10000}));
    EXPECT_FALSE(monitor.everReachable());

    // The rest of the table, past what is worth waiting for on a resolver.
    const int expected[][2] = {{6, 12}, {7, 14}, {8, 16}, {9, 18}, {10, 60}, {11, 60}, {100, 60}};
    for (const auto &row : expected)
        EXPECT_EQ(NetworkMonitoring::retryDelaySeconds(row[0]), row[1]) << row[0];
}

TEST(NetworkMonitor, ASuccessResetsTheFailureCount)
{
    ManualRetries retries;
    NetworkMonitoring monitor(retries.scheduler());
    QSignalSpy results(&monitor, &NetworkMonitoring::internetStateChange);
    monitor.startLookup(kFails);
    ASSERT_TRUE(waitForResults(results, 1));
    retries.fire();
    ASSERT_TRUE(waitForResults(results, 2));
    ASSERT_EQ(monitor.failures(), 2);

    monitor.startLookup(kResolves);
    ASSERT_TRUE(waitForResults(results, 3));
    EXPECT_TRUE(results.at(2).at(0).toBool());
    EXPECT_TRUE(monitor.reachable());
    EXPECT_TRUE(monitor.everReachable());
    EXPECT_EQ(monitor.failures(), 0);

    retries.delays.clear();
    monitor.startLookup(kFails);
    ASSERT_TRUE(waitForResults(results, 4));
    EXPECT_EQ(retries.delays, std::vector<int>{1000});
    EXPECT_FALSE(monitor.reachable());
    EXPECT_TRUE(monitor.everReachable());
}

TEST(NetworkMonitor, ANewLookupAbortsThePendingOne)
{
    ManualRetries retries;
    NetworkMonitoring monitor(retries.scheduler());
    QSignalSpy results(&monitor, &NetworkMonitoring::internetStateChange);
    monitor.startLookup(kFails);
    monitor.startLookup(kResolves);
    ASSERT_TRUE(waitForResults(results, 1));
    EXPECT_TRUE(results.at(0).at(0).toBool());
    // The aborted look-up's answer, should it still come, is not a second result.
    EXPECT_FALSE(results.wait(1500));
    EXPECT_EQ(results.count(), 1);
    EXPECT_TRUE(retries.delays.empty());
}

TEST(NetworkMonitor, ALookupStartedWhileARetryWaitsReplacesThatRetry)
{
    // Every reconnection starts a look-up; while the name does not resolve a
    // retry is waiting, and each start must not add a retry loop of its own.
    ManualRetries retries;
    NetworkMonitoring monitor(retries.scheduler());
    QSignalSpy results(&monitor, &NetworkMonitoring::internetStateChange);
    monitor.startLookup(kFails);
    ASSERT_TRUE(waitForResults(results, 1));
    for (int start = 2; start <= 4; ++start) {
        monitor.startLookup(kFails);
        ASSERT_TRUE(waitForResults(results, start));
    }
    ASSERT_EQ(retries.pending.size(), 4u);
    // Each waiting retry fires in its turn, its look-up (if any) answered
    // before the next: only the newest looks up again.
    for (int turn = 0; turn < 4; ++turn) {
        retries.fire();
        if (monitor.lookupPending())
            ASSERT_TRUE(waitForResults(results, results.count() + 1)) << turn;
    }
    EXPECT_EQ(results.count(), 5);
    EXPECT_EQ(retries.pending.size(), 1u) << "one retry loop, not four";

    // A success in between leaves the waiting retry nothing to do.
    monitor.startLookup(kResolves);
    ASSERT_TRUE(waitForResults(results, 6));
    retries.fire();
    EXPECT_FALSE(monitor.lookupPending());
    EXPECT_TRUE(monitor.reachable());
}

TEST(NetworkMonitor, StartMonitoringWithoutAHostResolvesTheDefault)
{
    NetworkMonitoring::setDefaultHost(kResolves);
    QSignalSpy results(NetworkMonitoring::instance(), &NetworkMonitoring::internetStateChange);
    NetworkMonitoring::startMonitoring();
    ASSERT_TRUE(waitForResults(results, 1));
    EXPECT_TRUE(results.at(0).at(0).toBool());
    EXPECT_EQ(NetworkMonitoring::instance()->host(), kResolves);
}

}  // namespace
