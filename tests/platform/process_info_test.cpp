/*
 * Compares what the platform layer says about the running process with Qt's own answers and checks
 * thread ids and the local codec.
 */
#include "platform/process_info.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <thread>

TEST(ProcessInfo, ExecutableFolderMatchesTheRunningProgram) {
    const QString folder = Platform::executableFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isAbsolute());
    // Canonical paths are compared because either side may have reached the folder through a
    // symbolic link.
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    EXPECT_EQ(QFileInfo(Platform::executablePath()).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

TEST(ProcessInfo, ThreadIdsDifferBetweenThreadsAndTheMainThreadIsTheProcess) {
    // On Linux the first thread's id is the process id, so this holds only when the test runs on
    // the main thread.
    EXPECT_EQ(Platform::currentThreadId(), Platform::processId());
    std::atomic<qint64> other{0};
    std::thread worker([&] { other = Platform::currentThreadId(); });
    // Joining first guarantees that the worker's id has been stored.
    worker.join();
    EXPECT_GT(other.load(), 0);
    EXPECT_NE(other.load(), Platform::currentThreadId());
}

TEST(ProcessInfo, LocalCodecRoundTripsAscii) {
    QTextCodec* codec = Platform::local8BitCodec();
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->toUnicode(codec->fromUnicode(QStringLiteral("kdata/DebugLogs"))), QStringLiteral("kdata/DebugLogs"));
}
