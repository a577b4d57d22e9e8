// The crypto library's thread locks and the check of a remembered local
// file, on real threads and real files.
#include "core/openssl_locks.h"
#include "history/records/local_file_stamp.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>

#include <unistd.h>

namespace {

// Whether a second thread gets the lock within 100 ms. When it does not,
// `release` runs here so that it can, and the thread is joined.
bool secondThreadGets(const std::function<void()> &lock, const std::function<void()> &unlock,
                      const std::function<void()> &release) {
    // Shared by both threads and captured by reference like the callbacks, so this function must
    // not return before the thread has ended.
    std::atomic<bool> got{false};
    QThread *thread = QThread::create([&] {
        lock();
        got = true;
        unlock();
    });
    thread->start();
    QElapsedTimer waited;
    waited.start();
    // Polling ends as soon as the lock is taken, so only a refused lock costs the full 100 ms.
    while (!got && waited.elapsed() < 100) {
        QThread::msleep(2);
    }
    // Copied before `release` runs: once released, the waiting thread takes the lock and sets
    // `got` to true, which would turn a refusal into a success.
    const bool result = got;
    if (!result) {
        release();
    }
    thread->wait();
    delete thread;
    return result;
}

class OpenSslLocksTest : public ::testing::Test {
protected:
    // 41 locks make 40 the highest valid number, the one the mode test uses.
    void SetUp() override { createOpenSslLocks(41); }
    // Some tests have already freed the locks themselves, so freeing twice in a row has to work.
    void TearDown() override { freeOpenSslLocks(); }
};

// A mode passed to the callback, and whether the lock should be held after that call.
struct ModeCase {
    int mode;
    bool locks;
};

TEST_F(OpenSslLocksTest, OnlyTheLockBitOfAModeCounts) {
    // 1 lock, 2 unlock, 5 lock with the read bit, 10 unlock with the write bit.
    const ModeCase cases[] = {{1, true}, {2, false}, {5, true}, {10, false}};
    // Each round starts and ends with the lock free. For mode 5 the second thread is refused, the
    // release callback unlocks with mode 2, and the thread then locks and unlocks. For mode 10 it
    // gets the lock at once and no release runs.
    for (const ModeCase &c : cases) {
        const int number = 40;
        // An unlocking mode needs a held lock to act on.
        if (!c.locks) {
            openSslLockingCallback(1, number, __FILE__, __LINE__);
        }
        openSslLockingCallback(c.mode, number, __FILE__, __LINE__);
        const bool got = secondThreadGets([&] { openSslLockingCallback(1, number, __FILE__, __LINE__); },
                                          [&] { openSslLockingCallback(2, number, __FILE__, __LINE__); },
                                          [&] { openSslLockingCallback(2, number, __FILE__, __LINE__); });
        EXPECT_EQ(got, !c.locks) << c.mode;
    }
}

TEST_F(OpenSslLocksTest, AfterTheyAreFreedStaticLockCallsReturnAtOnce) {
    freeOpenSslLocks();
    // Twice the same non-recursive lock, and a number past any array.
    openSslLockingCallback(1, 3, __FILE__, __LINE__);
    // With a live lock this second call from the same thread would block forever, so the test
    // passes by reaching its end.
    openSslLockingCallback(5, 3, __FILE__, __LINE__);
    openSslLockingCallback(1, 1000, __FILE__, __LINE__);
    openSslLockingCallback(2, 3, __FILE__, __LINE__);
}

TEST_F(OpenSslLocksTest, DynamicLocksAreExclusiveAndANullOneIsNotDestroyed) {
    OpenSslDynLock *lock = openSslCreateDynLock(__FILE__, __LINE__);
    openSslLockDynLock(5, lock, __FILE__, __LINE__);
    // The lock is held with 5 (1 plus the read bit) and given up with 10 (2 plus the write bit),
    // so the extra bits are tried on dynamic locks too.
    EXPECT_FALSE(secondThreadGets([&] { openSslLockDynLock(1, lock, __FILE__, __LINE__); },
                                  [&] { openSslLockDynLock(2, lock, __FILE__, __LINE__); },
                                  [&] { openSslLockDynLock(10, lock, __FILE__, __LINE__); }));
    // Dynamic locks do not depend on the static ones.
    freeOpenSslLocks();
    EXPECT_TRUE(secondThreadGets([&] { openSslLockDynLock(1, lock, __FILE__, __LINE__); },
                                 [&] { openSslLockDynLock(2, lock, __FILE__, __LINE__); }, [] {}));
    openSslDestroyDynLock(lock, __FILE__, __LINE__);
    openSslDestroyDynLock(nullptr, __FILE__, __LINE__);
}

TEST(OpenSslThreadId, NamesTheCallingThread) {
    const quintptr here = openSslThreadId();
    EXPECT_EQ(openSslThreadId(), here);
    // Starts at zero so that the last check also fails if the thread never stored its id.
    std::atomic<quintptr> there{0};
    QThread *thread = QThread::create([&] { there = openSslThreadId(); });
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_NE(there.load(), here);
    EXPECT_NE(there.load(), quintptr(0));
}

class LocalFileStampTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so needs a void
        // function.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // Records the file as it is on disk at the time of the call.
    static LocalFileRecord stampOf(const QString &path) {
        LocalFileRecord record;
        record.path = path;
        const QFileInfo info(path);
        record.modified = info.lastModified();
        record.size = info.size();
        return record;
    }
    QTemporaryDir dir_;
};

TEST_F(LocalFileStampTest, TheStampHoldsUntilTheFileChanges) {
    EXPECT_FALSE(LocalFileStamp::matchesDisk(LocalFileRecord()));

    const QString path = write("photo.jpg", "first");
    LocalFileRecord stamp = stampOf(path);
    EXPECT_TRUE(LocalFileStamp::matchesDisk(stamp));

    // Written again a moment later: a new modification time.
    QFile file(path);
    // ReadWrite does not truncate, so the size stays at 5 bytes and only the time differs.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp.modified.addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_FALSE(LocalFileStamp::matchesDisk(stamp));

    // The same time with another size.
    stamp = stampOf(path);
    // Only the record changes here, to 6 bytes against the 5 on disk.
    LocalFileRecord otherSize = stamp;
    otherSize.size += 1;
    EXPECT_TRUE(LocalFileStamp::matchesDisk(stamp));
    EXPECT_FALSE(LocalFileStamp::matchesDisk(otherSize));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(LocalFileStamp::matchesDisk(stamp));
}

TEST_F(LocalFileStampTest, AFileOfTwoGibibytesIsAFileLikeAnyOther) {
    const QString path = write("big.bin", QByteArray());
    // Extends the empty file to 2^31 bytes, one more than a signed 32-bit integer holds, without
    // writing any data.
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 2147483648LL), 0);
    LocalFileRecord stamp = stampOf(path);
    EXPECT_EQ(stamp.size, 2147483648LL);
    EXPECT_TRUE(LocalFileStamp::matchesDisk(stamp));
    // Read back from the stored form, which holds 2147483647 for it.
    const LocalFileRecord stored = Local::localFileRecordFromStored(Local::storedLocalFileRecord(stamp));
    EXPECT_EQ(stored.size, 2147483647);
    // The stored size is one byte short of the real one, yet it has to match.
    EXPECT_TRUE(LocalFileStamp::matchesDisk(stored));
    // The allowance for large files must not extend to a record of size zero.
    stamp.size = 0;
    EXPECT_FALSE(LocalFileStamp::matchesDisk(stamp));
}

}  // namespace
