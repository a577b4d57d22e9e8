/*
 * Reads framed files back and judges the state of their disk copies. readFile puts the candidate
 * copies in order of modification time, gives up at once if one belongs to a later version, then
 * passes them in turn to readCopy and exposes the first verified payload through the descriptor's
 * stream. The later-version and damaged checks rest on the same readCopy verdict, so readers and
 * writers agree on what a good copy is. Setting a file aside only renames its copies, to names not
 * yet taken.
 */
#include "storage/filereaddescriptor.h"

#include "core/logs.h"

#include "storage/framedformat.h"
#include "storage/storagepaths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QVector>
#include <QtEndian>

namespace Local {
namespace {

// Reads and checks one disk copy; logs why it is refused.
FileReadStatus readCopy(const QString& path, qint32* version, QByteArray* payload) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Only a missing path counts as absent. A file that exists but will not open may still
        // hold data, so it must not be reported as gone.
        if (!QFileInfo::exists(path)) {
            return FileReadStatus::Absent;
        }
        LOG_ERROR(QStringLiteral("App Info: failed to open '%1' for reading: %2").arg(path, file.errorString()));
        return FileReadStatus::Unreadable;
    }
    const QByteArray head = file.read(8);
    if (file.error() != QFileDevice::NoError) {
        LOG_ERROR(QStringLiteral("App Info: failed to read '%1': %2").arg(path, file.errorString()));
        return FileReadStatus::Unreadable;
    }
    // A short read without an I/O error means the file itself ends early, so this is damage and
    // not a passing failure.
    if (head.size() < 4) {
        LOG_ERROR(QStringLiteral("App Info: failed to read magic from '%1'").arg(path));
        return FileReadStatus::Damaged;
    }
    if (memcmp(head.constData(), kFramedMagic, 4) != 0) {
        LOG_ERROR(QStringLiteral("App Info: bad magic in '%1'").arg(path));
        return FileReadStatus::Damaged;
    }
    if (head.size() != 8) {
        LOG_ERROR(QStringLiteral("App Info: failed to read version from '%1'").arg(path));
        return FileReadStatus::Damaged;
    }
    const qint32 fileVersion = qFromLittleEndian<qint32>(head.constData() + 4);
    // Checked before readAll, so that an oversized file is refused without being loaded. It also
    // keeps the payload size within the trailer's 32-bit field.
    if (file.size() - 8 > kFramedPayloadLimit + kFramedTrailerSize) {
        LOG_ERROR(QStringLiteral("App Info: bad file '%1', %2 bytes is more than a file may hold")
                               .arg(path).arg(file.size()));
        return FileReadStatus::Damaged;
    }
    QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        LOG_ERROR(QStringLiteral("App Info: failed to read '%1': %2").arg(path, file.errorString()));
        return FileReadStatus::Unreadable;
    }
    if (rest.size() < kFramedTrailerSize) {
        LOG_ERROR(QStringLiteral("App Info: bad file '%1', could not read sign part").arg(path));
        return FileReadStatus::Damaged;
    }
    // A file of 120 bytes leaves 112 after the head: 96 of payload and 16 of trailer. A remainder
    // of exactly 16 is a valid empty payload.
    const int payloadSize = rest.size() - kFramedTrailerSize;
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(rest.constData(), payloadSize);
    // The version is hashed too, so a corrupted version field fails the comparison as Damaged and
    // does not pass for a later version further down.
    addFramedTail(md5, payloadSize, fileVersion);
    if (md5.result() != rest.mid(payloadSize)) {
        LOG_ERROR(QStringLiteral("App Info: bad file '%1', signature did not match").arg(path));
        return FileReadStatus::Damaged;
    }
    // Whole under the format's own checksum, and written by a later version.
    if (fileVersion > kFramedVersion) {
        LOG_ERROR(QStringLiteral("App Info: version too big %1 for '%2', my version %3")
                               .arg(fileVersion).arg(path).arg(kFramedVersion));
        return FileReadStatus::Newer;
    }
    // The outputs are set on success only; with any other status the caller's own values stand.
    rest.truncate(payloadSize);
    *version = fileVersion;
    *payload = rest;
    return FileReadStatus::Done;
}

// The outcome of a file none of whose copies read.
FileReadStatus worstOf(const QVector<FileReadStatus>& outcomes) {
    // The order goes by what may still be saved: one Unreadable and one Damaged copy give
    // Unreadable, so the file is not taken for lost while a copy may yet read.
    for (FileReadStatus status : {FileReadStatus::Newer, FileReadStatus::Unreadable, FileReadStatus::Damaged}) {
        if (outcomes.contains(status)) {
            return status;
        }
    }
    return FileReadStatus::Absent;
}

}  // namespace

FileReadDescriptor::~FileReadDescriptor() {
    reset();
}

void FileReadDescriptor::reset() {
    // The stream points at the buffer and the buffer at data, so they are let go in that order.
    stream.setDevice(nullptr);
    if (buffer.isOpen()) {
        buffer.close();
    }
    buffer.setBuffer(nullptr);
    data.clear();
    version = 0;
}

// The buffer reads data in place, so data must be filled before this call and left alone while the
// stream is in use. QBuffer refuses a new array while open, hence the close first; resetStatus
// clears an error left by earlier reading.
void FileReadDescriptor::attach(qint64 offset) {
    stream.setDevice(nullptr);
    if (buffer.isOpen()) {
        buffer.close();
    }
    buffer.setBuffer(&data);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(offset);
    stream.setDevice(&buffer);
    stream.setVersion(kRecordStreamVersion);
    stream.resetStatus();
}

bool readFile(FileReadDescriptor& result, const QString& name, FileOptions options) {
    result.reset();
    if (!isWorking(options)) {
        return false;
    }
    const QString name0 = diskName(name, options, 0);
    QStringList candidates;
    if (!options.testFlag(FileOption::Safe)) {
        candidates << name0;
    } else {
        const QString name1 = diskName(name, options, 1);
        // With equal times name0 is tried first. The other copy stays in the list as the fallback.
        if (QFileInfo(name1).lastModified() > QFileInfo(name0).lastModified()) {
            candidates << name1 << name0;
        } else {
            candidates << name0 << name1;
        }
    }
    // A copy of a later version outranks any older copy: reading the older
    // one would let the next write replace the newer.
    for (const QString& candidate : qAsConst(candidates)) {
        if (isLaterVersionCopy(candidate)) {
            LOG_ERROR(QStringLiteral("App Info: '%1' was written by a later version, left as it is").arg(candidate));
            result.status = FileReadStatus::Newer;
            return false;
        }
    }
    QVector<FileReadStatus> outcomes;
    for (const QString& candidate : qAsConst(candidates)) {
        qint32 version = 0;
        QByteArray payload;
        const FileReadStatus status = readCopy(candidate, &version, &payload);
        if (status != FileReadStatus::Done) {
            // One bad copy is no failure yet; its status counts only if no other copy reads.
            outcomes.append(status);
            continue;
        }
        result.data = payload;
        result.version = version;
        result.status = FileReadStatus::Done;
        result.attach(0);
        return true;
    }
    result.status = worstOf(outcomes);
    return false;
}

// Looks at the head alone and checks no trailer, so the number is only what the file claims.
// isLaterVersionCopy confirms it with a full read.
qint32 framedVersionAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QFileInfo::exists(path) ? -1 : 0;
    }
    const QByteArray head = file.read(8);
    if (file.error() != QFileDevice::NoError) {
        return -1;
    }
    if (head.size() != 8 || memcmp(head.constData(), kFramedMagic, 4) != 0) {
        return 0;
    }
    return qFromLittleEndian<qint32>(head.constData() + 4);
}

bool isLaterVersionCopy(const QString& path) {
    // This look at eight bytes spares other copies a full read and hash: 20214 stops here, as do 0
    // and -1, while 20215 goes on to be verified.
    if (framedVersionAt(path) <= kFramedVersion) {
        return false;
    }
    qint32 version = 0;
    QByteArray payload;
    return readCopy(path, &version, &payload) == FileReadStatus::Newer;
}

bool isDamagedCopy(const QString& path) {
    qint32 version = 0;
    QByteArray payload;
    return readCopy(path, &version, &payload) == FileReadStatus::Damaged;
}

namespace {

// Renames each disk copy to "<copy>.<suffix>", numbered when that is taken.
bool moveAside(const QString& name, FileOptions options, const QString& what, const QString& suffix) {
    bool moved = true;
    for (int copy = 0; copy < (options.testFlag(FileOption::Safe) ? 2 : 1); ++copy) {
        const QString path = diskName(name, options, copy);
        if (!QFileInfo::exists(path)) {
            // A missing copy is not a failure, so the result is true when there is nothing to
            // move.
            continue;
        }
        QString target = path + QLatin1Char('.') + suffix;
        // With "x.damaged" taken the next tries are "x.damaged2" and "x.damaged3", so files set
        // aside earlier are kept.
        for (int n = 2; QFileInfo::exists(target); ++n) {
            target = path + QLatin1Char('.') + suffix + QString::number(n);
        }
        if (QFile::rename(path, target)) {
            LOG_WARNING(QStringLiteral("App Info: %1 '%2' set aside as '%3'").arg(what, path, target));
        } else {
            LOG_ERROR(QStringLiteral("App Error: could not set %1 '%2' aside").arg(what, path));
            // The loop goes on, so the other copy is still moved when this one cannot be.
            moved = false;
        }
    }
    return moved;
}

}  // namespace

bool setAsideDamaged(const QString& name, FileOptions options) {
    return moveAside(name, options, QStringLiteral("damaged"), QStringLiteral("damaged"));
}

bool setAsideUnreadable(const QString& name, FileOptions options, const QString& why) {
    // The format has no colons, which Windows does not allow in file names.
    const QString when = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    return moveAside(name, options, QStringLiteral("unreadable"),
                     QStringLiteral("unreadable-%1-%2").arg(why, when));
}

QString besideLaterVersion(const QString& name) {
    // For example, "abc" becomes "abc.v20214.", a logical name that still has to go through
    // diskName.
    return name + QStringLiteral(".v%1.").arg(kFramedVersion);
}

bool checkStreamStatus(const QDataStream& stream) {
    if (stream.status() != QDataStream::Ok) {
        LOG_WARNING(QStringLiteral("Bad data stream status: %1").arg(int(stream.status())));
        return false;
    }
    return true;
}

}  // namespace Local
