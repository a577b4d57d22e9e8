/*
 * Fills scratch folders with dated files, runs removeOldLogFiles against a fixed clock and looks
 * at which names remain. Names fall into families, and old files go only from a family with more
 * than ten members, its recent files included in the count.
 */
#include "core/log_pruning.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QDateTime kNow(QDate(2024, 5, 10), QTime(12, 0));

void makeFile(const QString& path, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Names that remain after pruning a folder made of the given files.
QStringList survivors(const QStringList& oldNames, const QStringList& newNames) {
    QTemporaryDir dir;
    // One second beyond seven days before kNow, 3 May 2024 at 11:59:59, so just old enough to go;
    // the new files are six days old and stay.
    const QDateTime old = kNow.addDays(-7).addSecs(-1);
    for (const QString& name : oldNames) {
        makeFile(dir.filePath(name), old);
    }
    for (const QString& name : newNames) {
        makeFile(dir.filePath(name), kNow.addDays(-6));
    }
    // Beside ten log files this folder would be the eleventh member if folders counted, and the
    // ten would be lost.
    QDir().mkdir(dir.filePath(QStringLiteral("log_folder_is_not_a_file")));
    removeOldLogFiles(dir.path() + QLatin1Char('/'), kNow);
    QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    return left;
}

QStringList numbered(const QString& pattern, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << pattern.arg(i, 2, 10, QLatin1Char('0'));
    }
    return names;
}

}  // namespace

TEST(LogPruning, OnlyFamiliesOfMoreThanTenLoseTheirOldFiles) {
    EXPECT_EQ(survivors(numbered(QStringLiteral("log_%1.txt"), 10), {}).size(), 10);
    EXPECT_TRUE(survivors(numbered(QStringLiteral("log_%1.txt"), 11), {}).isEmpty());

    const QStringList recent = numbered(QStringLiteral("xmpp_%1.txt"), 3);
    // 9 old and 3 recent names make 12, so the old ones go; 7 and 3 make 10, which is not more
    // than ten.
    EXPECT_EQ(survivors(numbered(QStringLiteral("xmpp_old_%1.txt"), 9), recent).size(), 3);
    EXPECT_EQ(survivors(numbered(QStringLiteral("xmpp_old_%1.txt"), 7), recent).size(), 10);
}

TEST(LogPruning, FamiliesAreTakenByTheirFirstMatchingRule) {
    // 11 old updater-looking names that start with "log_" belong to the log
    // family; with 5 plain updater logs that family stays small and untouched.
    QStringList old = numbered(QStringLiteral("log_%1_upd.txt"), 11);
    old << numbered(QStringLiteral("20240101_0000%1_upd.log"), 5);
    old << numbered(QStringLiteral("video_%1.log"), 11);
    old << numbered(QStringLiteral("video_%1.txt"), 11) << numbered(QStringLiteral("other_%1"), 11);
    const QStringList left = survivors(old, {});
    EXPECT_EQ(left.filter(QStringLiteral("log_")).size(), 0);
    EXPECT_EQ(left.filter(QStringLiteral("_upd.log")).size(), 5);
    EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^video_.*\\.log$"))).size(), 0);
    // The eleven left are the .txt names: they belong to no pruned family, so neither their age
    // nor their number matters.
    EXPECT_EQ(left.filter(QStringLiteral("video_")).size(), 11);
    EXPECT_EQ(left.filter(QStringLiteral("other_")).size(), 11);
}

TEST(LogPruning, MissingFolderIsIgnored) {
    removeOldLogFiles(QStringLiteral("/nonexistent/DebugLogs/"), kNow);
}
