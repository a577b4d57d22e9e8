#pragma once

#include "storage/task.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Local {

struct CachedFile {
    QString path;
    QString name;
    // 0 when the file could not be written whole.
    qint64 size = 0;
};

// The folder cache files go to: the user folder once known, else the
// working folder's "cache/".
QString cacheFolder();

// Writes the bytes to a new file of the cache folder named baseName, or
// baseName + " (2)", " (3)", ... when that name is taken. The file is always
// created new, never written through a file or link already at the name.
// When the cache folder cannot take it, the working folder's "cache/" is
// made and tried instead.
CachedFile writeCacheFile(const QString& baseName, const QByteArray& data);

}  // namespace Local

// Stores one block of bytes (a pasted picture, say) as a new cache file and
// hands its path, name and size to the callback on the queue's thread.
class FileCacheTask : public Task {
public:
    using Callback = std::function<void(const QString& path, const QString& name, qint64 size)>;

    FileCacheTask(const QByteArray& data, Callback callback);

    void process() override;
    void finish() override;

private:
    QByteArray data_;
    QString path_;
    QString name_;
    qint64 size_ = 0;
    Callback callback_;
};

// The same for a list of blocks; the results are in the blocks' order.
class FilesCacheTask : public Task {
public:
    using Callback =
        std::function<void(const QStringList& paths, const QStringList& names, const QList<qint64>& sizes)>;

    // The signed-in user's name is read here, on the thread that creates
    // the task: the process step runs where hooks may not be called.
    FilesCacheTask(const QList<QByteArray>& dataList, Callback callback);

    void process() override;
    void finish() override;

private:
    QList<QByteArray> dataList_;
    QString userName_;
    QStringList paths_;
    QStringList names_;
    QList<qint64> sizes_;
    Callback callback_;
};
