#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace Platform {

// Reads the unpacked payload of an update package: a Qt data stream of
// version 14 (big-endian), read straight from the buffer so that file
// contents are never copied. The status numbers are QDataStream's: once a
// read fails, every later read fails with the same status.
class UpdatePayloadReader {
public:
    enum Status { Ok = 0, ReadPastEnd = 1, ReadCorruptData = 2 };

    UpdatePayloadReader(const char* data, qint64 size) : data_(data), size_(size) {}

    qint32 readInt32();
    // 32-bit byte length (0xFFFFFFFF for a null string), then UTF-16BE.
    QString readString();
    // 32-bit length (0xFFFFFFFF for null), then the bytes; the result points
    // into the buffer.
    const char* readBytes(qint64* length);

    Status status() const { return status_; }
    qint64 position() const { return position_; }

private:
    bool take(qint64 count);

    const char* data_;
    qint64 size_;
    qint64 position_ = 0;
    Status status_ = Ok;
};

// A payload file name becomes a path below the prepared tree: it must be
// relative, in "/" form, with no empty part and no "..", ":" or "\"
// anywhere, so no package can write outside the tree.
bool isSafeUpdateFileName(const QString& name);

struct UpdatePayloadFile {
    QString name;
    const char* data = nullptr;  // into the payload buffer
    qint64 size = 0;
};

struct UpdatePayload {
    qint32 version = 0;
    std::vector<UpdatePayloadFile> files;
};

// Reads and checks the whole payload before anything is written: a version
// above ownVersion, at least one file, safe names, sizes that match their
// data. Returns the error line to log, empty when the payload is good.
QString parseUpdatePayload(const char* data, qint64 size, quint32 ownVersion, UpdatePayload* payload);

}  // namespace Platform
