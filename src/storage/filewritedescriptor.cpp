/*
 * Writes a framed file, with the Safe option keeping the previous copy until the new one is
 * complete. open picks the copy to replace and the one to delete later, then writes the head.
 * writeData appends blocks and feeds the same bytes to the MD5, and finish adds the trailer,
 * syncs, closes and deletes the other copy. Errors on the way are remembered in failed_, which
 * makes finish drop the new file.
 */
#include "storage/filewritedescriptor.h"

#include "core/file_sync.h"
#include "core/logs.h"
#include "core/private_paths.h"

#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/framedformat.h"
#include "storage/storagepaths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

#include <utility>

namespace Local {

FileWriteDescriptor::FileWriteDescriptor(const QString& name, FileOptions options) {
    open(name, options);
}

FileWriteDescriptor::FileWriteDescriptor(FileKey key, FileOptions options) {
    open(toFilePart(key), options);
}

FileWriteDescriptor::~FileWriteDescriptor() {
    // Destruction commits too: a caller that leaves without calling finish still puts the blocks
    // written so far in place of the old copy.
    finish();
}

void FileWriteDescriptor::open(const QString& name, FileOptions options) {
    if (!isWorking(options)) {
        return;
    }
    const QString name0 = diskName(name, options, 0);
    QString target = name0;
    if (options.testFlag(FileOption::Safe)) {
        const QString name1 = diskName(name, options, 1);
        const QFileInfo info0(name0);
        const QFileInfo info1(name1);
        if (info0.exists() && info1.exists()) {
            // With equal times name0 counts as the older one and is written over.
            const bool firstIsOlder = info0.lastModified() <= info1.lastModified();
            target = firstIsOlder ? name0 : name1;
            toDelete_ = firstIsOlder ? name1 : name0;
            // A newer copy that does not verify (a write cut short, a torn
            // sector) leaves the older one the only good copy: that one
            // must stay until the new copy is whole.
            if (isDamagedCopy(toDelete_)) {
                LOG_WARNING(QStringLiteral("App Info: '%1' does not verify, written over in place of '%2'")
                                .arg(toDelete_, target));
                std::swap(target, toDelete_);
            }
        } else if (info0.exists()) {
            target = name1;
            toDelete_ = name0;
        } else if (info1.exists()) {
            toDelete_ = name1;
        }
    }
    // Both copies are checked, since finish would delete one just as the write replaces the other.
    // Returning here leaves the file closed, so writeData and finish report false.
    for (const QString& copy : {target, toDelete_}) {
        const bool unreadable = !copy.isEmpty() && framedVersionAt(copy) < 0;
        if (unreadable || (!copy.isEmpty() && isLaterVersionCopy(copy))) {
            LOG_ERROR(QStringLiteral("App Error: '%1' is %2, not written over")
                          .arg(copy, unreadable ? QStringLiteral("unreadable") : QStringLiteral("of a later version")));
            toDelete_.clear();
            return;
        }
    }
    if (!PrivatePaths::openForWriting(file_, target, false)) {
        LOG_ERROR(QStringLiteral("App Error: failed to open '%1' for writing").arg(target));
        toDelete_.clear();
        return;
    }
    // The head bypasses the stream and is not hashed here; version and magic enter the MD5 at the
    // end, through addFramedTail.
    if (file_.write(kFramedMagic, 4) != 4 || file_.write(littleEndian32(kFramedVersion)) != 4) {
        failed_ = true;
    }
    stream_.setDevice(&file_);
    stream_.setVersion(kRecordStreamVersion);
}

bool FileWriteDescriptor::writeData(const QByteArray& data) {
    if (!file_.isOpen()) {
        return false;
    }
    // The 4 is the block's length prefix. In an empty file the largest block is therefore
    // 1073741820 bytes.
    if (data.size() + 4 > kFramedPayloadLimit - dataSize_) {
        LOG_ERROR(QStringLiteral("App Error: '%1' would hold more than a file may, not written").arg(file_.fileName()));
        failed_ = true;
        return false;
    }
    stream_ << data;
    if (stream_.status() != QDataStream::Ok) {
        failed_ = true;
        return false;
    }
    // Repeats the prefix QDataStream writes for a byte array: a big-endian length, or 0xFFFFFFFF
    // for a null one. The reader hashes the raw file bytes, so any difference here would make the
    // signature fail. A 3-byte block hashes 00 00 00 03 and its bytes, adding 7 to dataSize_.
    const quint32 length = data.isNull() ? 0xFFFFFFFFu : quint32(data.size());
    char lengthBytes[4];
    qToBigEndian(length, lengthBytes);
    md5_.addData(lengthBytes, 4);
    md5_.addData(data);
    dataSize_ += data.size() + 4;
    return true;
}

bool FileWriteDescriptor::writeEncrypted(EncryptedDescriptor& record, const AuthKey& key) {
    QByteArray stored;
    if (!prepareEncrypted(record, key, &stored)) {
        // Fails the whole file, so that finish does not commit it without this record.
        failed_ = true;
        return false;
    }
    return writeData(stored);
}

bool FileWriteDescriptor::finish() {
    if (finished_) {
        return result_;
    }
    finished_ = true;
    if (!file_.isOpen()) {
        return result_ = false;
    }
    stream_.setDevice(nullptr);
    addFramedTail(md5_, qint32(dataSize_), kFramedVersion);
    const QByteArray digest = md5_.result();
    // The digest is written raw, as the stream would put a length prefix before it.
    bool ok = !failed_ && file_.write(digest) == digest.size();
    // The new copy, and its name, reach the disk before the other copy
    // goes: after a power cut one of the two is whole.
    ok = ok && FileSync::syncWritten(file_);
    ok = ok && file_.error() == QFileDevice::NoError;
    file_.close();
    ok = ok && file_.error() == QFileDevice::NoError;
    if (!ok) {
        LOG_ERROR(QStringLiteral("App Error: could not write '%1', keeping the previous copy")
                               .arg(file_.fileName()));
        file_.remove();
        return result_ = false;
    }
    if (!toDelete_.isEmpty()) {
        // The outcome is not checked: if the old copy stays, the next open finds two and chooses
        // between them by time.
        fileSyncLayer().removeFile(toDelete_);
    }
    return result_ = true;
}

}  // namespace Local
