#pragma once

#include "storage/filekey.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QString>

namespace Local {

class AuthKey;
class EncryptedDescriptor;

// Writes one framed file. With FileOption::Safe the file has two alternating
// copies: the write goes to the older one (or, when the newer one does not
// verify, over that one, never over the only good copy) and the other is
// removed only after
// the new copy was written and closed without an error and forced to the
// disk with its folder entry, so a failed or interrupted write, or a power
// cut, always leaves the previous copy readable. Copies are
// created with mode 0600, never through a link. A file of which a copy was
// written by a later version is not written at all (isOpen() is false), so a
// downgrade loses nothing; nor is a payload beyond the format's limit.
class FileWriteDescriptor {
public:
    FileWriteDescriptor(const QString& name, FileOptions options);
    FileWriteDescriptor(FileKey key, FileOptions options);
    ~FileWriteDescriptor();

    FileWriteDescriptor(const FileWriteDescriptor&) = delete;
    FileWriteDescriptor& operator=(const FileWriteDescriptor&) = delete;

    bool isOpen() const { return file_.isOpen(); }

    // Appends one byte-array block; false when the file is not open.
    bool writeData(const QByteArray& data);
    bool writeEncrypted(EncryptedDescriptor& record, const AuthKey& key);

    // Writes the trailer and closes the file. True only when every byte
    // reached the file; on failure the new copy is removed and the previous
    // one kept. Later calls return the first result.
    bool finish();

private:
    void open(const QString& name, FileOptions options);

    QFile file_;
    QDataStream stream_;
    QString toDelete_;
    QCryptographicHash md5_{QCryptographicHash::Md5};
    qint64 dataSize_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    bool result_ = false;
};

}  // namespace Local
