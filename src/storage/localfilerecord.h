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
    // file leaves the path empty and size 0.
    static LocalFileRecord fromPath(const QString& path);

    bool isEmpty() const { return path.isEmpty(); }
    // Whether a file of that size on disk is the one recorded: sizes from
    // 2 GiB on compare as their stored form.
    bool sameSize(qint64 diskSize) const { return storedSize(diskSize) == storedSize(size); }

    static constexpr qint64 kLargestStoredSize = 2147483647;
    static qint32 storedSize(qint64 size);

    qint32 kind = unknownFileKind;
    QString path;
    QDateTime modified;
    qint64 size = 0;
};

namespace Local {

// The stored form (stream version 16): kind as a sign-extended 64-bit
// number, path, modified, size as a 32-bit number. A size of 2 GiB or more
// is stored as 2147483647, the largest the form holds; read back, it stands
// for any size from there on.
QByteArray storedLocalFileRecord(const LocalFileRecord& record);
// The empty record for bytes that are empty, truncated or not this form.
LocalFileRecord localFileRecordFromStored(const QByteArray& stored);

}  // namespace Local
