/*
 * Reads an unpacked payload once from front to back and turns it into a version and a list of
 * files whose data pointers lie in the caller's buffer, so that buffer must outlive the list.
 * parseUpdatePayload drives the reader in stream order: version, file count, then name, declared
 * size and contents for each file. Since a failed read sticks, it can make several reads and test
 * the status once before using their results.
 */
#include "platform/updates/update_payload.h"

#include <QStringList>
#include <QtEndian>

namespace Platform {

bool UpdatePayloadReader::take(qint64 count) {
    if (status_ != Ok) {
        return false;
    }
    // Compared with the bytes left, not by adding to the position, so a large count can't
    // overflow. With 10 bytes left, a count of 12 fails and moves the position to the end.
    if (count > size_ - position_) {
        status_ = ReadPastEnd;
        position_ = size_;
        return false;
    }
    position_ += count;
    return true;
}

// Returns 0 on failure, which is also a valid value, so callers have to look at status().
qint32 UpdatePayloadReader::readInt32() {
    const qint64 at = position_;
    if (!take(4)) {
        return 0;
    }
    return qFromBigEndian<qint32>(reinterpret_cast<const uchar*>(data_ + at));
}

QString UpdatePayloadReader::readString() {
    // Taken as unsigned, so a length with the top bit set becomes a large count that take()
    // refuses, not a negative one that would move the position back.
    const quint32 bytes = quint32(readInt32());
    if (status_ != Ok || bytes == 0xFFFFFFFFu) {
        return QString();
    }
    if (bytes & 1u) {
        status_ = ReadCorruptData;
        return QString();
    }
    const qint64 at = position_;
    // Bounds are checked before the string is allocated, so its size never exceeds what the buffer
    // holds.
    if (!take(bytes)) {
        return QString();
    }
    QString text(int(bytes / 2), Qt::Uninitialized);
    const uchar* in = reinterpret_cast<const uchar*>(data_ + at);
    for (int i = 0; i < text.size(); ++i) {
        text[i] = QChar(qFromBigEndian<quint16>(in + 2 * i));
    }
    return text;
}

const char* UpdatePayloadReader::readBytes(qint64* length) {
    *length = 0;
    const quint32 bytes = quint32(readInt32());
    // The null marker leaves the status Ok with length 0 and a null pointer, so an empty file may
    // carry null data.
    if (status_ != Ok || bytes == 0xFFFFFFFFu) {
        return nullptr;
    }
    const qint64 at = position_;
    if (!take(bytes)) {
        return nullptr;
    }
    *length = bytes;
    return data_ + at;
}

bool isSafeUpdateFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1String("..")) ||
        name.contains(QLatin1Char(':')) || name.contains(QLatin1Char('\\'))) {
        return false;
    }
    for (const QChar c : name) {
        if (c.unicode() < 0x20) {
            return false;
        }
    }
    // The split keeps empty parts, so "a//b" and "a/" are refused as well as "a/./b".
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".")) {
            return false;
        }
    }
    return true;
}

QString parseUpdatePayload(const char* data, qint64 size, quint32 ownVersion, UpdatePayload* payload) {
    UpdatePayloadReader in(data, size);
    payload->files.clear();
    payload->version = in.readInt32();
    if (in.status() != UpdatePayloadReader::Ok) {
        return QStringLiteral("Update Error: cant read version from downloaded stream, status: %1").arg(in.status());
    }
    if (payload->version <= qint32(ownVersion)) {
        return QStringLiteral("Update Error: downloaded version %1 is not greater, than mine %2")
            .arg(payload->version)
            .arg(ownVersion);
    }
    const quint32 count = quint32(in.readInt32());
    if (in.status() != UpdatePayloadReader::Ok) {
        return QStringLiteral("Update Error: cant read files count from downloaded stream, status: %1")
            .arg(in.status());
    }
    if (count == 0) {
        return QStringLiteral("Update Error: update is empty!");
    }
    // Nothing is reserved from the count; one larger than the data ends in ReadPastEnd, since
    // every file takes at least 12 bytes.
    for (quint32 i = 0; i < count; ++i) {
        UpdatePayloadFile file;
        file.name = in.readString();
        const qint32 declared = in.readInt32();
        file.data = in.readBytes(&file.size);
        if (in.status() != UpdatePayloadReader::Ok) {
            return QStringLiteral("Update Error: cant read file from downloaded stream, status: %1").arg(in.status());
        }
        if (declared != file.size) {
            return QStringLiteral("Update Error: bad file size %1 not matching data size %2").arg(declared).arg(file.size);
        }
        if (!isSafeUpdateFileName(file.name)) {
            // The name is the package's: shown without its control characters.
            QString shown = file.name.left(200);
            for (QChar& c : shown) {
                if (c.unicode() < 0x20) {
                    c = QLatin1Char('?');
                }
            }
            return QStringLiteral("Update Error: refused file name '%1' in downloaded stream").arg(shown);
        }
        payload->files.push_back(std::move(file));
    }
    return QString();
}

}  // namespace Platform
