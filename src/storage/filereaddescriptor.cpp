#include "storage/filereaddescriptor.h"

#include "core/logs.h"

#include "storage/framedformat.h"
#include "storage/storagepaths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

namespace Local {
namespace {

// Reads and checks one disk copy; logs why it is refused.
bool readCopy(const QString& path, qint32* version, QByteArray* payload) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_ERROR(QStringLiteral("App Info: failed to open '%1' for reading").arg(path));
        return false;
    }
    const QByteArray magic = file.read(4);
    if (magic.size() != 4) {
        LOG_ERROR(QStringLiteral("App Info: failed to read magic from '%1'").arg(path));
        return false;
    }
    if (memcmp(magic.constData(), kFramedMagic, 4) != 0) {
        LOG_ERROR(QStringLiteral("App Info: bad magic in '%1'").arg(path));
        return false;
    }
    const QByteArray versionBytes = file.read(4);
    if (versionBytes.size() != 4) {
        LOG_ERROR(QStringLiteral("App Info: failed to read version from '%1'").arg(path));
        return false;
    }
    const qint32 fileVersion = qFromLittleEndian<qint32>(versionBytes.constData());
    if (fileVersion > kFramedVersion) {
        LOG_ERROR(QStringLiteral("App Info: version too big %1 for '%2', my version %3")
                               .arg(fileVersion).arg(path).arg(kFramedVersion));
        return false;
    }
    QByteArray rest = file.readAll();
    if (rest.size() < kFramedTrailerSize) {
        LOG_ERROR(QStringLiteral("App Info: bad file '%1', could not read sign part").arg(path));
        return false;
    }
    const int payloadSize = rest.size() - kFramedTrailerSize;
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(rest.constData(), payloadSize);
    addFramedTail(md5, payloadSize, fileVersion);
    if (md5.result() != rest.mid(payloadSize)) {
        LOG_ERROR(QStringLiteral("App Info: bad file '%1', signature did not match").arg(path));
        return false;
    }
    rest.truncate(payloadSize);
    *version = fileVersion;
    *payload = rest;
    return true;
}

}  // namespace

FileReadDescriptor::~FileReadDescriptor() {
    reset();
}

void FileReadDescriptor::reset() {
    stream.setDevice(nullptr);
    if (buffer.isOpen()) {
        buffer.close();
    }
    buffer.setBuffer(nullptr);
    data.clear();
    version = 0;
}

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
        const QFileInfo info0(name0);
        const QFileInfo info1(name1);
        if (info0.exists() && info1.exists()) {
            if (info1.lastModified() > info0.lastModified()) {
                candidates << name1 << name0;
            } else {
                candidates << name0 << name1;
            }
        } else if (info0.exists()) {
            candidates << name0;
        } else {
            candidates << name1;
        }
    }
    for (int i = 0; i < candidates.size(); ++i) {
        qint32 version = 0;
        QByteArray payload;
        if (!readCopy(candidates[i], &version, &payload)) {
            continue;
        }
        result.data = payload;
        result.version = version;
        result.attach(0);
        if (candidates.size() == 2) {
            QFile::remove(candidates[1 - i]);
        }
        return true;
    }
    return false;
}

bool checkStreamStatus(const QDataStream& stream) {
    if (stream.status() != QDataStream::Ok) {
        LOG_WARNING(QStringLiteral("Bad data stream status: %1").arg(int(stream.status())));
        return false;
    }
    return true;
}

}  // namespace Local
