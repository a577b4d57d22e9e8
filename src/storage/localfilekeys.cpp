#include "storage/localfilekeys.h"

#include "storage/localdatabase.h"

#include <QFileInfo>
#include <QSet>

namespace Local {
namespace {

QString entryKey(const QString& cloudKey) {
    return QStringLiteral("localfilekey::") + cloudKey;
}

// What follows the path's last ".", or the whole path without one.
QString suffixOf(const QString& path) {
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot + 1);
}

bool matchesDisk(const LocalFileRecord& record) {
    const QFileInfo info(record.path);
    if (!info.exists()) {
        return false;
    }
    if (isOfficeSuffix(suffixOf(record.path))) {
        return true;
    }
    return info.lastModified() == record.modified && record.sameSize(info.size());
}

}  // namespace

bool isOfficeSuffix(const QString& suffix) {
    // A function-local static: built once, thread-safe.
    static const QSet<QString> suffixes{QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
                                        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx")};
    return !suffix.isEmpty() && suffixes.contains(suffix);
}

void setLocalFilePath(const QString& cloudKey, const LocalFileRecord& record) {
    if (record.path.isEmpty()) {
        return;
    }
    infoDbPut(entryKey(cloudKey), storedLocalFileRecord(record));
}

LocalFileRecord localFilePath(const QString& cloudKey, bool checkStale) {
    const LocalFileRecord record = localFileRecordFromStored(infoDbGet(entryKey(cloudKey), false).toByteArray());
    if (!checkStale || record.isEmpty() || matchesDisk(record)) {
        return record;
    }
    infoDbRemove(entryKey(cloudKey));
    return LocalFileRecord();
}

}  // namespace Local
