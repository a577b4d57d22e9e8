#pragma once

#include <QDateTime>
#include <QString>

// A file on disk as it was when looked at: its path, modification time and
// size. A missing file leaves the path empty, the size 0 and the time null.
// Sizes are 64-bit: a file of 2 GiB or more is a file like any other.
struct LocalFileLocation {
    LocalFileLocation() = default;
    explicit LocalFileLocation(const QString& path);

    bool isEmpty() const { return path.isEmpty(); }

    QString path;
    QDateTime modified;
    qint64 size = 0;
};
