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
    if (info.isSymLink() || info.isFile()) {
        return QFile::remove(target);
    }
    if (!info.exists()) {
        return true;
    }
    // QDir::removeRecursively removes links without following them.
    return QDir(target).removeRecursively();
}

}  // namespace Local
