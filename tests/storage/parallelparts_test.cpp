/*
 * Runs runInParts with various part counts and checks its contract through shared counters: each
 * index is passed once, the call returns after the last part has run, and one false result makes
 * the whole false without skipping the others. Parts may run at the same time on several threads,
 * so whatever the callbacks share is atomic or held under a mutex.
 */
#include "storage/parallelparts.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QSet>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using Local::runInParts;

namespace {

TEST(ParallelPartsTest, EveryPartRunsOnceAndAllHaveRunOnReturn) {
    for (const int parts : {0, 1, 2, 3, 40, 1000}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
        EXPECT_TRUE(runInParts(parts, [&](int part) {
            runs[size_t(part)].fetch_add(1);
            return true;
        })) << parts;
        for (int part = 0; part < parts; ++part) {
            EXPECT_EQ(runs[size_t(part)].load(), 1) << part << " of " << parts;
        }
    }
}

TEST(ParallelPartsTest, OneFailedPartFailsTheWholeYetTheOthersRun) {
    for (const int failing : {0, 5, 39}) {
        std::atomic<int> ran{0};
        EXPECT_FALSE(runInParts(40, [&](int part) {
            ran.fetch_add(1);
            return part != failing;
        })) << failing;
        EXPECT_EQ(ran.load(), 40) << failing;
    }
}

TEST(ParallelPartsTest, PartsShareTheWorkAmongThreads) {
    if (QThread::idealThreadCount() < 2) {
        GTEST_SKIP() << "one processor: every part runs on the caller";
    }
    QMutex lock;
    QSet<Qt::HANDLE> threads;
    ASSERT_TRUE(runInParts(64, [&](int) {
        // The sleep keeps a part busy long enough for other threads to take some; with instant
        // parts the caller might get through all 64 alone.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QMutexLocker locked(&lock);
        threads.insert(QThread::currentThreadId());
        return true;
    }));
    EXPECT_GT(threads.size(), 1);
    EXPECT_TRUE(threads.contains(QThread::currentThreadId()));
}

}  // namespace
