/*
 * Takes the process log through one life: a call before it starts, three while it is open and one
 * after it closes, then reads the single file back from disk. Starting the log also moves the
 * process-wide current directory, so the test saves that first and restores it before looking at
 * the file.
 */
#include "core/logs.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/working_folder.h"

TEST(Logs, ProcessLogOpensBelowTheGivenFolderAndClosesForGood) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Counts how often the message text is built. Of the three calls that use it, only the one
    // made while the log is open may raise it.
    int evaluated = 0;
    const auto message = [&evaluated] {
        ++evaluated;
        return QStringLiteral("built");
    };
    LOG_INFO(message());
    EXPECT_EQ(evaluated, 0);

    Logs::startIn(dir.path() + QStringLiteral("/work/../work"));
    const QString folder = QDir(dir.path()).absolutePath() + QStringLiteral("/work/");
    EXPECT_EQ(workingFolder(), folder);
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(folder).canonicalPath());
    // The three log calls must stay on consecutive lines right below this one, since the expected
    // endings count offsets 0, 1 and 2 from it.
    const int firstLine = __LINE__ + 1;
    LOG_INFO(message());
    LOG_CATEGORY(LogCategory::SecretKey, LogLevel::Error, QStringLiteral("key length 32"));
    LOG_TAGGED("net", LogLevel::Warning, QStringLiteral("tagged"));
    Logs::close();
    LOG_ERROR(message());
    QDir::setCurrent(previous);
    EXPECT_EQ(evaluated, 1);

    const QStringList files = QDir(folder + QStringLiteral("DebugLogs")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(folder + QStringLiteral("DebugLogs/") + files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Four line ends give five pieces: a first line not compared here, the three messages and the
    // rest after the last break. A message written after closing would make it six.
    ASSERT_EQ(lines.size(), 5);
    const auto ending = [&](const char* text, int offset) {
        return QByteArray(text) + " (logs_test.cpp : " + QByteArray::number(firstLine + offset) + ")\r";
    };
    EXPECT_TRUE(lines[1].endsWith(ending("-0000001] I   built", 0))) << lines[1].constData();
    EXPECT_TRUE(lines[2].endsWith(ending("-0000002] E  [SecretKey] key length 32", 1))) << lines[2].constData();
    EXPECT_TRUE(lines[3].endsWith(ending("-0000003] W  [net]  tagged", 2))) << lines[3].constData();
}
