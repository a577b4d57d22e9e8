#pragma once

#include "../support/bench_session.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// A copy of a benchmark account's databases for its raw leveldb baseline.
namespace BenchStoreCopy {

// Every file below `from` copied under `to`, sub-folders made as needed.
inline void copyFolder(const QDir& from, const QDir& to) {
    for (const QFileInfo& entry : from.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        if (entry.isDir()) {
            to.mkpath(entry.fileName());
            copyFolder(QDir(entry.filePath()), QDir(to.filePath(entry.fileName())));
        } else {
            QFile::copy(entry.filePath(), to.filePath(entry.fileName()));
        }
    }
}

// The folder of u1001's message database inside a copy of the working
// folder's "kdata".
inline QString messageFolder(const QString& copy) {
    return Local::initDbPath(copy + QLatin1Char('/'), benchSessionAccount() + QStringLiteral("message"));
}

}  // namespace BenchStoreCopy
