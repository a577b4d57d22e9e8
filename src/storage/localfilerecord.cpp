#include "storage/localfilerecord.h"

#include <QDataStream>
#include <QFileInfo>
#include <QTimeZone>

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_4;  // version 16

}  // namespace

qint32 LocalFileRecord::storedSize(qint64 size) {
    return qint32(qBound<qint64>(0, size, kLargestStoredSize));
}

LocalFileRecord LocalFileRecord::fromPath(const QString& path) {
    LocalFileRecord record;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        record.path = path;
        record.modified = info.lastModified();
        record.size = info.size();
    }
    return record;
}

namespace Local {

QByteArray storedLocalFileRecord(const LocalFileRecord& record) {
    QByteArray stored;
    QDataStream stream(&stored, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << qint64(record.kind) << record.path << record.modified << LocalFileRecord::storedSize(record.size);
    return stored;
}

LocalFileRecord localFileRecordFromStored(const QByteArray& stored) {
    if (stored.isEmpty()) {
        return LocalFileRecord();
    }
    QDataStream stream(stored);
    stream.setVersion(kStreamVersion);
    qint64 kind = 0;
    LocalFileRecord record;
    qint32 size = 0;
    stream >> kind >> record.path >> record.modified >> size;
    // No file has a size below 0: such a record knows none.
    record.size = qMax<qint32>(size, 0);
    if (stream.status() != QDataStream::Ok) {
        return LocalFileRecord();
    }
    record.kind = qint32(quint32(quint64(kind)));
    // A time read with a zone this system does not know cannot even be
    // written again (Qt dereferences the missing zone): no time then.
    const bool unknownZone = record.modified.timeSpec() == Qt::TimeZone && !record.modified.timeZone().isValid();
    if (unknownZone || !record.modified.isValid()) {
        record.modified = QDateTime();
    }
    return record;
}

}  // namespace Local
