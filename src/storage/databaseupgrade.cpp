#include "storage/databaseupgrade.h"

#include "core/logs.h"

#include "storage/databaselock.h"
#include "storage/databasevalue.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "storage/treedeletion.h"

#include "crypto/sm4.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <leveldb/db.h>

#include <climits>
#include <memory>

namespace Local {
namespace {

const char kSyncFlag[] = "upgrade:sync:flag";

std::unique_ptr<leveldb::DB> openExisting(const QString& path, bool create, leveldb::Status* status) {
    leveldb::Options options;
    options.create_if_missing = create;
    leveldb::DB* db = nullptr;
    *status = leveldb::DB::Open(options, nativeDbPath(path), &db);
    return std::unique_ptr<leveldb::DB>(status->ok() ? db : nullptr);
}

// Copies every entry; false at the first entry that cannot be enciphered or
// written, or when the walk itself fails.
bool copyEntries(leveldb::DB* from, leveldb::DB* to, const QByteArray& headKey) {
    const Sm4KeyedCipher cipher(headKey);
    QByteArray stored;
    std::unique_ptr<leveldb::Iterator> it(from->NewIterator(leveldb::ReadOptions()));
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
        const leveldb::Slice value = it->value();
        if (!cipher.isValid() || value.size() > size_t(INT_MAX - kSm4BlockSize)) {
            return false;
        }
        stored.resize(Sm4KeyedCipher::encryptedSize(int(value.size())));
        cipher.encrypt(value.data(), int(value.size()), stored.data());
        if (!to->Put(leveldb::WriteOptions(), it->key(),
                     leveldb::Slice(stored.constData(), size_t(stored.size()))).ok()) {
            return false;
        }
    }
    return it->status().ok();
}

}  // namespace

DBUpgradeThread::DBUpgradeThread(const QVariantMap& parameters, QObject* parent)
    : QThread(parent), parameters_(parameters) {}

void DBUpgradeThread::run() {
    const QString name = parameters_.value(QStringLiteral("dbName")).toString();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("headKey"), parameters_.value(QStringLiteral("headKey")));
    upgradeDb(name, parameters);
    emit UpgradeFinish();
}

void upgradeDb(const QString& name, const QVariantMap& parameters) {
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("upgrade db to:%1").arg(1));
    upgradeDb0To1(parameters, name);
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("upgrade db over"));
}

void upgradeDb0To1(const QVariantMap& parameters, const QString& name) {
    const QString base = workingDir() + QStringLiteral("kdata/");
    if (!QFileInfo::exists(base)) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("upgrade DB 0 to 1, no kdada, skip"));
        return;
    }
    const QByteArray headKey = parameters.value(QStringLiteral("headKey")).toByteArray();
    for (const QString& x : {name, name + QStringLiteral("message")}) {
        const QString newPath = base + dbFolderName(x) + QLatin1Char('/');
        checkValidDb(newPath);
        if (QFileInfo::exists(newPath)) {
            continue;
        }
        const QString oldPath = base + oldDbFolderName(x) + QLatin1Char('/');
        if (QFileInfo::exists(oldPath)) {
            moveOldDb(oldPath, newPath, headKey);
        }
    }
}

namespace {

QString withoutTrailingSlash(const QString& path) {
    QString folder = path;
    while (folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

// Moves a folder that neither opens nor repairs out of the way, so that a
// fresh database can take its name while every file stays.
void setFolderAside(const QString& path) {
    const QString folder = withoutTrailingSlash(path);
    QString target = folder + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = folder + QStringLiteral(".damaged%1").arg(n);
    }
    if (QDir().rename(folder, target)) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Error, QStringLiteral("check valid DB 1, not repaired, set aside as %1").arg(target));
    } else {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Error, QStringLiteral("check valid DB 1, not repaired and not moved, kept"));
    }
}

// The folder leaves its name in one step before it is deleted: a power cut
// in the middle of the deletion would leave part of it there, which a repair
// makes into a database taken for a finished one.
void removeDatabaseFolder(const QString& path) {
    const QString folder = withoutTrailingSlash(path);
    const QString doomed = folder + QStringLiteral(".removing");
    deleteTreePermanently(doomed);  // what such a cut left before
    if (QDir().rename(folder, doomed)) {
        deleteTreePermanently(doomed);
    } else {
        deleteTreePermanently(path);
    }
}

}  // namespace

void checkValidDb(const QString& path) {
    QMutexLocker lock(&databaseMutex());
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("check valid DB 1:%1").arg(path));
    const QFileInfo info(withoutTrailingSlash(path));
    if (!info.exists() && !info.isSymLink()) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("check valid DB 1, no database yet"));
        return;
    }
    if (!info.isDir() || info.isSymLink()) {
        setFolderAside(path);
        return;
    }
    leveldb::Status status;
    std::unique_ptr<leveldb::DB> db = openExisting(path, false, &status);
    if (!db && (status.IsCorruption() || status.IsInvalidArgument())) {
        // A torn CURRENT or manifest: leveldb rebuilds the database from its
        // table and log files, keeping every entry they hold.
        LOG_CATEGORY(LogCategory::Database, LogLevel::Warning, QStringLiteral("check valid DB 1, cant open (%1), repairing")
                                      .arg(QString::fromStdString(status.ToString())));
        const leveldb::Status repaired = leveldb::RepairDB(nativeDbPath(path), leveldb::Options());
        if (repaired.ok()) {
            db = openExisting(path, false, &status);
        }
        if (!db) {
            setFolderAside(path);
            return;
        }
        LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("check valid DB 1, repaired"));
    }
    if (!db) {
        // A lock held elsewhere or an I/O error may pass: keep the data.
        LOG_CATEGORY(LogCategory::Database, LogLevel::Warning, QStringLiteral("check valid DB 1, cant open (%1), kept")
                                    .arg(QString::fromStdString(status.ToString())));
        return;
    }
    std::string flag;
    if (db->Get(leveldb::ReadOptions(), kSyncFlag, &flag).ok() && flag == kSyncFlag) {
        // An unfinished copy of the first layout: the old database is still
        // there and the copy is made again from it.
        LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("check valid DB 1, has sync flag, remove all"));
        db.reset();
        removeDatabaseFolder(path);
        return;
    }
    if (holdsNoEntry(db.get())) {
        // Not even the version entry: the power went between the making of
        // the database and its flag. Nothing is lost with it, and an old
        // database beside it is copied again in its place.
        LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("check valid DB 1, empty, remove all"));
        db.reset();
        removeDatabaseFolder(path);
        return;
    }
    db.reset();
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("check valid DB over"));
}

bool moveOldDb(const QString& oldPath, const QString& newPath, const QByteArray& headKey) {
    QMutexLocker lock(&databaseMutex());
    if (headKey.size() < kHeadKeySize) {
        return false;
    }
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("move old DB %1 to %2").arg(oldPath, newPath));
    leveldb::Status status;
    std::unique_ptr<leveldb::DB> oldDb = openExisting(oldPath, false, &status);
    if (!oldDb) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("cant open old DB, over"));
        return false;
    }
    std::unique_ptr<leveldb::DB> newDb = openExisting(newPath, true, &status);
    if (!newDb) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("cant open new DB, over"));
        return false;
    }
    // The new database itself is on the disk once it opened; the flag must
    // be too before any entry goes in. Otherwise a power cut during the
    // copy leaves a database without it, taken for a finished one, and the
    // old one is never copied again.
    leveldb::WriteOptions flagged;
    flagged.sync = true;
    bool copied = newDb->Put(flagged, kSyncFlag, kSyncFlag).ok() &&
                  copyEntries(oldDb.get(), newDb.get(), headKey);
    if (copied) {
        // The old folder goes for good next: make the copy durable first.
        leveldb::WriteOptions durable;
        durable.sync = true;
        copied = newDb->Delete(durable, kSyncFlag).ok();
    }
    if (!copied) {
        LOG_CATEGORY(LogCategory::Database, LogLevel::Error, QStringLiteral("move old DB failed, old DB kept for the next run"));
        return false;
    }
    writeDbVersion(false, newDb.get());
    newDb.reset();
    oldDb.reset();
    deleteTreePermanently(oldPath);
    LOG_CATEGORY(LogCategory::Database, LogLevel::Info, QStringLiteral("move DB over"));
    return true;
}

}  // namespace Local
