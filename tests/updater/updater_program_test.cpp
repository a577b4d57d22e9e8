/*
 * Runs the built Updater as a real process, with a shell script in the messenger's place. The test
 * holds the data folder's lock, checks that the script has not run, then releases the lock and
 * reads the two files the script leaves in the work folder.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/test_environment.h"

namespace {

// The built program: it waits while the old messenger still holds the data
// folder, then starts the messenger of its own folder with posix_spawn,
// handing it none of its own files.
TEST(UpdaterProgram, WaitsForTheDataFolderThenStartsTheMessenger) {
    QTemporaryDir root;
    const QString install = root.path() + QStringLiteral("/install/");
    const QString work = root.path() + QStringLiteral("/work/");
    ASSERT_TRUE(QDir().mkpath(install) && QDir().mkpath(work + QStringLiteral("kdata")));
    ASSERT_TRUE(QFile::copy(TestEnvironment::builtProgram(QStringLiteral("Updater")), install + QStringLiteral("Updater")));
    QFile messenger(install + QStringLiteral("Tarnovelix"));
    ASSERT_TRUE(messenger.open(QIODevice::WriteOnly));
    // The shell lists its own open descriptors, which shows what it inherited. It writes started
    // last, so once that file has content the listing is complete.
    messenger.write("#!/bin/sh\nls -l /proc/$$/fd > descriptors\necho \"$@\" > started\n");
    messenger.close();
    messenger.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QByteArray lockPath = QFile::encodeName(work + QStringLiteral("kdata/.lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    // A flock belongs to this one opening of the file, so a process that opens the path itself
    // still meets the lock.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    QProcess updater;
    updater.setWorkingDirectory(work);
    updater.start(install + QStringLiteral("Updater"), {QStringLiteral("-TestMode"), QStringLiteral("-autostart"), QStringLiteral("-debug")});
    ASSERT_TRUE(updater.waitForStarted(10000));
    // Gives an Updater that ignored the lock time to run the script, which the next check would
    // then see.
    QTest::qWait(700);
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("started"))) << "the old messenger still holds its data";
    EXPECT_EQ(updater.state(), QProcess::Running);
    ::flock(lock, LOCK_UN);
    ::close(lock);
    ASSERT_TRUE(updater.waitForFinished(10000));
    EXPECT_EQ(updater.exitCode(), 0);
    // The Updater may exit before the script has written. The size is checked because the
    // redirection creates the file empty before echo fills it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(work + QStringLiteral("started")).size() > 0; }, 10000));
    QFile started(work + QStringLiteral("started"));
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // The options come back in lower case and in a fixed order, not as given, after -noupdate.
    EXPECT_EQ(started.readAll(), QByteArray("-noupdate -autostart -debug -testmode\n"));
    // Without a log file the descriptor check below would prove nothing.
    ASSERT_FALSE(QDir(work + QStringLiteral("DebugLogs")).entryList(QDir::Files).isEmpty());
    QFile descriptors(work + QStringLiteral("descriptors"));
    ASSERT_TRUE(descriptors.open(QIODevice::ReadOnly));
    const QByteArray open = descriptors.readAll();
    EXPECT_FALSE(open.contains("_upd.log")) << open.constData();
}

}  // namespace
