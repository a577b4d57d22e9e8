#include "xmpp/cloud/filepreparation.h"

#include "xmpp/cloud/cloudfileresult.h"
#include "xmpp/e2e/e2emessagecipher.h"

#include <QFile>
#include <QSaveFile>

namespace cloudFile {

PreparedBytes prepareUpload(const QString &path, const QByteArray &bytes, std::optional<SecureFileState> secure)
{
    PreparedBytes prepared;
    if (path.isEmpty()) {
        prepared.data = bytes;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            prepared.result = CloudFileSourceUnreadable;
            prepared.description = file.errorString();
            return prepared;
        }
        prepared.data = file.readAll();
        if (file.error() != QFileDevice::NoError || prepared.data.size() != file.size()) {
            prepared.result = CloudFileSourceUnreadable;
            prepared.description = file.errorString();
            prepared.data.clear();
            return prepared;
        }
    }
    if (secure) {
        QByteArray encrypted = secure->store ? e2eFileEncrypt(*secure->store, secure->state, prepared.data)
                                             : e2eFileEncrypt(secure->state, prepared.data);
        if (encrypted.isEmpty()) {
            prepared.result = CloudFileFailed;
            prepared.description = QStringLiteral("the file could not be encrypted");
            prepared.data.clear();
            return prepared;
        }
        secure->plainSize = prepared.data.size();
        prepared.data = std::move(encrypted);
        prepared.secure = secure;
    }
    prepared.result = CloudFileSucceeded;
    return prepared;
}

WrittenFile writeDownload(const QString &target, const QByteArray &data, const std::optional<SecureFileState> &secure)
{
    WrittenFile written;
    QByteArray plain = data;
    if (secure) {
        plain = secure->store ? e2eFileDecrypt(*secure->store, secure->state, data, secure->plainSize)
                              : e2eFileDecrypt(secure->state, data, secure->plainSize);
        if (plain.isNull()) {
            written.result = CloudFileCorrupted;
            written.description = QStringLiteral("the file does not decrypt under its key state");
            return written;
        }
    }
    if (target.isEmpty()) {
        written.result = CloudFileSucceeded;
        written.size = plain.size();
        written.data = plain;
        return written;
    }
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        written.result = CloudFileTargetUnavailable;
        written.description = file.errorString();
        return written;
    }
    if (file.write(plain) != plain.size() || !file.commit()) {
        written.result = CloudFileTargetUnavailable;
        written.description = file.errorString();
        return written;
    }
    written.result = CloudFileSucceeded;
    written.size = plain.size();
    return written;
}

}  // namespace cloudFile
