#include "storage/filecachetask.h"

#include "core/logs.h"
#include "core/path_helpers.h"
#include "core/private_paths.h"
#include "storage/storagehooks.h"
#include "storage/storagepaths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Local {

namespace {

QString fallbackFolder() { return workingDir() + QStringLiteral("cache/"); }

QString nowMsText() { return QString::number(QDateTime::currentDateTime().toMSecsSinceEpoch()); }

// Something, even a dangling link, already has the name.
bool taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Creates the first free name of the folder exclusively. False when the
// folder takes no new file at all.
bool openNew(QFile& file, const QString& folder, const QString& baseName, CachedFile& result) {
    const QString directory = QDir(folder).absolutePath() + QLatin1Char('/');
    for (int copy = 1;; ++copy) {
        result.name = copy == 1 ? baseName : baseName + QStringLiteral(" (%1)").arg(copy);
        result.path = directory + result.name;
        if (taken(result.path)) {
            continue;
        }
        file.setFileName(result.path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            return true;
        }
        // Another writer may have taken the name in between.
        if (!taken(result.path)) {
            return false;
        }
    }
}

}  // namespace

QString cacheFolder() {
    const QString user = userBasePath();
    return user.isEmpty() ? fallbackFolder() : user;
}

CachedFile writeCacheFile(const QString& baseName, const QByteArray& data) {
    CachedFile result;
    QFile file;
    if (!openNew(file, cacheFolder(), baseName, result)) {
        PrivatePaths::makeFolder(fallbackFolder());
        if (!openNew(file, fallbackFolder(), baseName, result)) {
            LOG_WARNING(QStringLiteral("cache file %1 could not be created").arg(result.path));
            return result;
        }
    }
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written) {
        // A full disk cut it short: nothing of it is kept.
        file.remove();
        LOG_WARNING(QStringLiteral("cache file %1 could not be written").arg(result.path));
        return result;
    }
    result.size = QFileInfo(result.path).size();
    return result;
}

}  // namespace Local

FileCacheTask::FileCacheTask(const QByteArray& data, Callback callback)
    : data_(data), callback_(std::move(callback)) {}

void FileCacheTask::process() {
    const Local::CachedFile file = Local::writeCacheFile(hashMd5HexOfText(Local::nowMsText()), data_);
    path_ = file.path;
    name_ = file.name;
    size_ = file.size;
}

void FileCacheTask::finish() {
    qDebug() << "FileCacheTask::finish(), callback addr:" << static_cast<const void*>(&callback_);
    if (callback_) {
        callback_(path_, name_, size_);
    }
}

FilesCacheTask::FilesCacheTask(const QList<QByteArray>& dataList, Callback callback)
    : dataList_(dataList), callback_(std::move(callback)) {
    if (const auto& currentUsername = Local::hooks().currentUsername) {
        userName_ = currentUsername();
    }
}

void FilesCacheTask::process() {
    paths_.clear();
    names_.clear();
    sizes_.clear();
    for (int i = 0; i < dataList_.size(); ++i) {
        const QString baseName =
            hashMd5HexOfText(QStringLiteral("%1_%2").arg(userName_, Local::nowMsText() + QString::number(i)));
        const Local::CachedFile file = Local::writeCacheFile(baseName, dataList_[i]);
        paths_.append(file.path);
        names_.append(file.name);
        sizes_.append(file.size);
    }
}

void FilesCacheTask::finish() {
    qDebug() << "FilesCacheTask::finish(), callback addr:" << static_cast<const void*>(&callback_);
    if (callback_) {
        callback_(paths_, names_, sizes_);
    }
}
