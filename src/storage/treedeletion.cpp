#include "storage/treedeletion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Local {

bool deleteTreePermanently(const QString& path) {
    QString target = path;
    while (target.size() > 1 && target.endsWith(QLatin1Char('/'))) {
        target.chop(1);
    }
    const QFileInfo info(target);
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    // Whatever is not a folder of its own (a link, a pipe, a socket) goes as
    // a file: QDir would take it for a missing folder and leave it there.
    if (info.isSymLink() || !info.isDir()) {
        return QFile::remove(target);
    }
    // QDir::removeRecursively removes links without following them.
    return QDir(target).removeRecursively();
}

}  // namespace Local
