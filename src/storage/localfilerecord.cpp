#include "storage/localfilerecord.h"

#include <QDataStream>
#include <QFileInfo>
#include <QTimeZone>

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_4;  // version 16
constexpr qint64 kLargestSize = (qint64(1) << 31) - 1;

}  // namespace

LocalFileRecord LocalFileRecord::fromPath(const QString& path) {
    LocalFileRecord record;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists() && info.size() <= kLargestSize) {
        record.path = path;
        record.modified = info.lastModified();
        record.size = qint32(info.size());
    }
    return record;
}

namespace Local {

QByteArray storedLocalFileRecord(const LocalFileRecord& record) {
    QByteArray stored;
    QDataStream stream(&stored, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << qint64(record.kind) << record.path << record.modified << record.size;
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
    stream >> kind >> record.path >> record.modified >> record.size;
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
