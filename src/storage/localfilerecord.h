#pragma once

#include "storage/storedimage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Where the local copy of a cloud file lies, with the time and size it had
// when it was recorded, so that a later change of the file shows.
struct LocalFileRecord {
    // The empty record: nothing known, no path.
    LocalFileRecord() = default;
    // The file at the path with its modification time and size; a missing
    // file, or one of 2 GiB or more, leaves the path empty and size 0.
    static LocalFileRecord fromPath(const QString& path);

    bool isEmpty() const { return path.isEmpty(); }

    qint32 kind = unknownFileKind;
    QString path;
    QDateTime modified;
    qint32 size = 0;
};

namespace Local {

// The stored form (stream version 16): kind as a sign-extended 64-bit
// number, path, modified, size.
QByteArray storedLocalFileRecord(const LocalFileRecord& record);
// The empty record for bytes that are empty, truncated or not this form.
LocalFileRecord localFileRecordFromStored(const QByteArray& stored);

}  // namespace Local
