/*
 * Deletes old log files by two separate rules, one by count and age within a family, one by total
 * size. Both list the folder afresh and use familyOf() to leave foreign files alone.
 */
#include "core/log_pruning.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

namespace {

const int kFamilyLimit = 10;
const qint64 kMaxAgeMs = 7LL * 24 * 60 * 60 * 1000;

// NoFamily equals FamilyCount and lies outside the array sized by it, so it must be ruled out
// before indexing. New families go before FamilyCount.
enum Family { LogFamily, XmppFamily, UpdaterFamily, VideoFamily, FamilyCount, NoFamily = FamilyCount };

// The order decides: "log_a_upd.txt" belongs to the log family.
Family familyOf(const QString& name) {
    if (name.startsWith(QLatin1String("log_"))) {
        return LogFamily;
    }
    if (name.startsWith(QLatin1String("xmpp_"))) {
        return XmppFamily;
    }
    if (name.endsWith(QLatin1String("_upd")) || name.endsWith(QLatin1String("_upd.txt")) ||
        name.endsWith(QLatin1String("_upd.log"))) {
        return UpdaterFamily;
    }
    if (name.startsWith(QLatin1String("video_")) && name.endsWith(QLatin1String(".log"))) {
        return VideoFamily;
    }
    return NoFamily;
}

}  // namespace

void removeOldLogFiles(const QString& logFolder, const QDateTime& now) {
    QDir dir(logFolder);
    if (!dir.exists()) {
        return;
    }
    QVector<QFileInfo> families[FamilyCount];
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& file : files) {
        const Family family = familyOf(file.fileName());
        if (family != NoFamily) {
            families[family].push_back(file);
        }
    }
    const QDateTime limit = now.addMSecs(-kMaxAgeMs);
    for (const QVector<QFileInfo>& family : families) {
        // The count merely opens the check; age then decides. Of 12 files with 3 too old, 3 go; of
        // 11 that are all too old, none stays.
        if (family.size() <= kFamilyLimit) {
            continue;
        }
        for (const QFileInfo& file : family) {
            if (file.lastModified() < limit && QFile::exists(file.absoluteFilePath())) {
                QFile::remove(file.absoluteFilePath());
            }
        }
    }
}

void capLogFolder(const QString& logFolder, qint64 maxBytes, const QString& keep) {
    QFileInfoList files;
    qint64 total = 0;
    // Time sorts newest first, so Reversed puts the oldest at the front.
    for (const QFileInfo& file : QDir(logFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed)) {
        if (familyOf(file.fileName()) != NoFamily) {
            files.append(file);
            total += file.size();
        }
    }
    for (const QFileInfo& file : qAsConst(files)) {
        if (total <= maxBytes) {
            break;
        }
        // A file that cannot be deleted still counts, and the next newer one is tried. With 5, 4
        // and 3 MB from oldest to newest and a limit of 8, removing the first leaves 7 and ends
        // the loop.
        if (file.fileName() != keep && QFile::remove(file.absoluteFilePath())) {
            total -= file.size();
        }
    }
}
