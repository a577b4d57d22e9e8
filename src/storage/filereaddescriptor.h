#pragma once

#include "storage/filekey.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>

namespace Local {

// The verified payload of one framed file, with a stream over it.
// version is 0 while nothing was read.
struct FileReadDescriptor {
    FileReadDescriptor() = default;
    ~FileReadDescriptor();
    FileReadDescriptor(const FileReadDescriptor&) = delete;
    FileReadDescriptor& operator=(const FileReadDescriptor&) = delete;

    // Drops the payload and detaches the stream.
    void reset();
    // Puts a stream over data, positioned at offset.
    void attach(qint64 offset);

    qint32 version = 0;
    QByteArray data;
    QBuffer buffer;
    QDataStream stream;
};

// Reads the newest copy whose head and MD5 trailer check out, falling back to
// the older copy; the copy not used is removed. False when neither is good.
bool readFile(FileReadDescriptor& result, const QString& name, FileOptions options);

// False, with a log line, when the stream is not in the Ok state.
bool checkStreamStatus(const QDataStream& stream);

}  // namespace Local
