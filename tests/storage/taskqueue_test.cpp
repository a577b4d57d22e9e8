/*
 * Checks the task queue by handing it tasks that record what they do, then comparing the record
 * with the order, threads and counts expected. Tasks are processed on a worker thread but finished
 * and destroyed on the application's thread, so a test has to let that thread run events before
 * finish entries can appear. Where a test has both, the journal is declared before the queue,
 * because a queue being destroyed still releases tasks that write to the journal. Semaphores and
 * flags hold a task inside its processing when a test needs the queue caught in a known state.
 */
#include "storage/taskqueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the tasks of one test did, from any thread.
struct Journal {
    void add(const QString& entry) {
        // Process entries come from the worker and finish entries from the application's thread,
        // so access to the list needs the lock.
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry.toStdString());
    }
    QStringList all() {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList copy;
        for (const std::string& entry : entries) {
            copy << QString::fromStdString(entry);
        }
        return copy;
    }
    std::mutex mutex;
    std::vector<std::string> entries;
    // Goes up in a task's constructor and down in its destructor; zero means that the queue has
    // let go of every task made so far.
    std::atomic<int> alive{0};
};

class JournalTask : public Task {
public:
    JournalTask(Journal* journal, QString name, std::function<void()> work = {})
        : journal_(journal), name_(std::move(name)), work_(std::move(work)) {
        ++journal_->alive;
    }
    ~JournalTask() override {
        // Whatever happened to it, a task goes on the queue's thread.
        EXPECT_EQ(QThread::currentThread(), qApp->thread()) << qPrintable(name_);
        --journal_->alive;
    }

    void process() override {
        workerThread = QThread::currentThread();
        EXPECT_NE(workerThread.data(), qApp->thread());
        if (work_) {
            work_();
        }
        // Written only after the work returns, so a task held in its work has no entry yet.
        journal_->add("process " + name_);
    }
    void finish() override {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        journal_->add("finish " + name_);
    }

    // Turns null by itself when the thread object is deleted, which lets a test watch the worker
    // go away.
    QPointer<QThread> workerThread;

private:
    Journal* journal_;
    QString name_;
    std::function<void()> work_;
};

// Polls for up to 5 seconds while running the event loop; a plain sleep would keep finish calls
// from reaching this thread.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 5000);
}

}  // namespace

TEST(TaskQueueTest, ProcessesAndFinishesInArrivalOrder) {
    Journal journal;
    TaskQueue queue(nullptr, 0);
    QStringList expected;
    for (int i = 0; i < 50; ++i) {
        queue.addTask(new JournalTask(&journal, QString::number(i)));
    }
    ASSERT_TRUE(waitFor([&] { return journal.alive == 0; }));
    QStringList processed, finished;
    // Process and finish entries may interleave in the journal, so each kind is compared on its
    // own: "process 7" adds "7" to the first list.
    for (const QString& entry : journal.all()) {
        (entry.startsWith("process") ? processed : finished) << entry.section(' ', 1);
    }
    for (int i = 0; i < 50; ++i) {
        expected << QString::number(i);
    }
    EXPECT_EQ(processed, expected);
    EXPECT_EQ(finished, expected);
}

TEST(TaskQueueTest, CancelInEveryState) {
    Journal journal;
    TaskQueue queue(nullptr, 0);
    QSemaphore running, release;
    // Tells the test that the task has started, then blocks the worker until the test lets it go
    // on.
    const auto gate = [&] { running.release(); release.acquire(); };

    // A processed task not yet finished, a running one, a waiting one.
    const TaskId processed = queue.addTask(new JournalTask(&journal, "processed"));
    const TaskId runningId = queue.addTask(new JournalTask(&journal, "running", gate));
    const TaskId waiting = queue.addTask(new JournalTask(&journal, "waiting"));
    queue.addTask(new JournalTask(&journal, "last"));
    // Tasks run in order, so once this one has started the one before it is processed; it cannot
    // be finished yet, as this thread has run no events.
    ASSERT_TRUE(running.tryAcquire(1, 5000));
    queue.cancelTask(processed);
    queue.cancelTask(runningId);
    queue.cancelTask(waiting);
    // The address of a local variable is an id the queue never gave out; cancelling it must change
    // nothing.
    int unknown = 0;
    queue.cancelTask(&unknown);
    release.release();

    ASSERT_TRUE(waitFor([&] { return journal.alive == 0; }));
    // A cancel after processing began only takes away the finish call, while the waiting task
    // leaves no trace at all.
    EXPECT_EQ(journal.all(), QStringList({"process processed", "process running", "process last", "finish last"}));
}

TEST(TaskQueueTest, StopWhileBusyDropsWaitingTasksAndWaitsForTheRunningOne) {
    Journal journal;
    TaskQueue queue(nullptr, 0);
    QSemaphore running;
    std::atomic<bool> released{false};
    auto* first = new JournalTask(&journal, "first", [&] {
        running.release();
        while (!released) {
            QThread::msleep(1);
        }
    });
    queue.addTask(first);
    queue.addTask(new JournalTask(&journal, "second"));
    queue.addTask(new JournalTask(&journal, "third"));
    ASSERT_TRUE(running.tryAcquire(1, 5000));
    // The stop below holds this thread until the running task ends, so the flag has to be set from
    // another one.
    std::thread releaser([&] {
        QThread::msleep(50);
        released = true;
    });
    queue.stop();
    releaser.join();
    // No events were run since the stop, so the tasks must be gone by the time it returns, the
    // first one processed but not finished.
    EXPECT_EQ(journal.all(), QStringList({"process first"}));
    EXPECT_EQ(journal.alive, 0);

    // The queue works again after a stop.
    queue.addTask(new JournalTask(&journal, "after"));
    ASSERT_TRUE(waitFor([&] { return journal.alive == 0; }));
    EXPECT_EQ(journal.all().last(), "finish after");
}

TEST(TaskQueueTest, IdleStopEndsTheThreadAndTheNextTaskGetsAFreshOne) {
    Journal journal;
    TaskQueue queue(nullptr, 50);
    // The shared pointer keeps the task after the queue drops it, so its thread pointer can still
    // be read.
    auto first = QSharedPointer<JournalTask>::create(&journal, "first");
    queue.addTask(first);
    ASSERT_TRUE(waitFor([&] { return journal.all().size() == 2; }));
    // Without this check a pointer that was never set would pass the next line.
    ASSERT_FALSE(first->workerThread.isNull());
    EXPECT_TRUE(waitFor([&] { return first->workerThread.isNull(); }));

    auto second = QSharedPointer<JournalTask>::create(&journal, "second");
    queue.addTask(second);
    ASSERT_TRUE(waitFor([&] { return journal.all().size() == 4; }));
    EXPECT_FALSE(second->workerThread.isNull());
}

TEST(TaskQueueTest, WithoutTimeoutTheThreadStays) {
    Journal journal;
    TaskQueue queue(nullptr, 0);
    auto task = QSharedPointer<JournalTask>::create(&journal, "one");
    queue.addTask(task);
    ASSERT_TRUE(waitFor([&] { return journal.all().size() == 2; }));
    // Runs events, so an idle timer on this thread would get its chance to fire.
    QTest::qWait(200);
    EXPECT_FALSE(task->workerThread.isNull());
}

TEST(TaskQueueTest, TasksProcessedTogetherFinishInOnePass) {
    Journal journal;
    TaskQueue queue(nullptr, 0);
    QSemaphore done;
    // The queue's thread does not run events until all five are processed.
    for (int i = 0; i < 5; ++i) {
        queue.addTask(new JournalTask(&journal, QString::number(i), [&] { done.release(); }));
    }
    ASSERT_TRUE(done.tryAcquire(5, 5000));
    // The permits are released inside the work, before process returns; this lets the last task
    // get out of it without running events here.
    QThread::msleep(20);
    // Delivers only what is already posted to the queue, with no event loop, so all five finishes
    // must come from this one call.
    QCoreApplication::sendPostedEvents(&queue);
    EXPECT_EQ(journal.alive, 0);
    EXPECT_EQ(journal.all().filter("finish").size(), 5);
}

TEST(TaskQueueTest, RewakeRequestsWhileOneIsPendingSignalOnce) {
    TaskQueue queue(nullptr, 0);
    QSignalSpy added(&queue, &TaskQueue::taskAdded);
    queue.rewakeThread();
    queue.rewakeThread();
    QTest::qWait(30);
    queue.rewakeThread();
    ASSERT_TRUE(waitFor([&] { return added.count() == 1; }));
    // Leaves time for the extra signals that a timer per request would send.
    QTest::qWait(250);
    EXPECT_EQ(added.count(), 1);

    // Once it has fired, the next request is served by a new timer.
    queue.rewakeThread();
    EXPECT_TRUE(waitFor([&] { return added.count() == 2; }));
}

TEST(TaskQueueTest, DestroyingTheQueueReleasesEveryTask) {
    Journal journal;
    {
        TaskQueue queue(nullptr, 5000);
        QSemaphore running, release;
        queue.addTask(new JournalTask(&journal, "busy", [&] {
            running.release();
            release.tryAcquire(1, 100);
        }));
        for (int i = 0; i < 10; ++i) {
            queue.addTask(new JournalTask(&journal, "pending"));
        }
        ASSERT_TRUE(running.tryAcquire(1, 5000));
    }
    EXPECT_EQ(journal.alive, 0);
    // The running task ends its processing but is not finished, and the ten behind it are never
    // processed.
    EXPECT_EQ(journal.all(), QStringList({"process busy"}));
}

TEST(TaskQueueTest, StressAddCancelAndStop) {
    Journal journal;
    TaskQueue queue(nullptr, 5);
    std::atomic<int> processedCount{0};
    for (int round = 0; round < 200; ++round) {
        QList<TaskId> ids;
        for (int i = 0; i < 8; ++i) {
            ids << queue.addTask(new JournalTask(&journal, "t", [&] { ++processedCount; }));
        }
        // In rounds divisible by 4 both lines pick the same task, as in round 4 with 4 and 12 % 8
        // = 4, so a repeated cancel is covered too.
        queue.cancelTask(ids[round % 8]);
        queue.cancelTask(ids[(round * 3) % 8]);
        if (round % 7 == 0) {
            queue.stop();
        }
        if (round % 5 == 0) {
            QCoreApplication::processEvents();
        }
    }
    ASSERT_TRUE(waitFor([&] { return journal.alive == 0; }));
    // How many tasks get processed depends on timing; the firm check is that all of them are
    // released.
    EXPECT_GT(processedCount.load(), 0);
}
