#include "xmpp/cloud/filepreparation.h"

#include "xmpp/cloud/cloudfileresult.h"
#include "xmpp/e2e/e2emessagecipher.h"

#include <QFile>
#include <QSaveFile>

#include <functional>

namespace cloudFile {

namespace {

// Every receiver inflates a secure file no further than the cap: a larger
// one would be stored and announced, yet open for nobody.
bool beyondWhatReadersOpen(const std::optional<SecureFileState> &secure, qint64 size, PreparedBytes *prepared)
{
    if (!secure || size <= e2eFileInflationCap())
        return false;
    prepared->result = CloudFileFailed;
    prepared->description = QStringLiteral("the secure file of %1 bytes is larger than the %2 bytes its readers open")
                                .arg(size)
                                .arg(e2eFileInflationCap());
    prepared->data.clear();
    return true;
}

}  // namespace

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
        // Asked before reading, which holds the whole file.
        if (beyondWhatReadersOpen(secure, file.size(), &prepared))
            return prepared;
        prepared.data = file.readAll();
        if (file.error() != QFileDevice::NoError || prepared.data.size() != file.size()) {
            prepared.result = CloudFileSourceUnreadable;
            prepared.description = file.errorString();
            prepared.data.clear();
            return prepared;
        }
    }
    if (beyondWhatReadersOpen(secure, prepared.data.size(), &prepared))
        return prepared;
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

namespace {

std::function<void()> &beforeReplacingTarget()
{
    static std::function<void()> hook;
    return hook;
}

// The target is written through a file of its own, which takes its place only
// when fill succeeded; false from fill with no write error means the bytes
// are not the file.
WrittenFile writeTarget(const QString &target, TargetPlacement *placement,
                        const std::function<bool(QSaveFile &)> &fill)
{
    WrittenFile written;
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        written.result = CloudFileTargetUnavailable;
        written.description = file.errorString();
        return written;
    }
    if (!fill(file)) {
        const bool writeFailed = file.error() != QFileDevice::NoError;
        written.result = writeFailed ? CloudFileTargetUnavailable : CloudFileCorrupted;
        written.description = writeFailed ? file.errorString()
                                          : QStringLiteral("the file does not decrypt under its key state");
        file.cancelWriting();
        return written;
    }
    const qint64 size = file.pos();
    if (beforeReplacingTarget())
        beforeReplacingTarget()();
    // Deciphering a large file takes a while: a cancel or the end of the
    // download's owner may have come meanwhile, and then "cancelled" has
    // already been told, so the plain text must not appear at the target.
    bool committed = false;
    const auto place = [&] { return committed = file.commit(); };
    if (!placement) {
        place();
    } else if (!placement->placeUnlessAbandoned(place)) {
        file.cancelWriting();
        written.result = CloudFileCancelled;
        written.description = QStringLiteral("the download was abandoned before its file was in place");
        return written;
    }
    if (!committed) {
        written.result = CloudFileTargetUnavailable;
        written.description = file.errorString();
        return written;
    }
    written.result = CloudFileSucceeded;
    written.size = size;
    return written;
}

}  // namespace

bool TargetPlacement::placeUnlessAbandoned(const std::function<bool()> &place)
{
    // Held through the rename, so that an abandon never falls between the
    // look and the file taking its place.
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_abandoned)
        return false;
    m_placed = place();
    return true;
}

bool TargetPlacement::abandon()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_abandoned = true;
    return m_placed;
}

void setBeforeReplacingTarget(std::function<void()> hook)
{
    beforeReplacingTarget() = std::move(hook);
}

WrittenFile writeDownload(const QString &target, const QByteArray &data, const std::optional<SecureFileState> &secure,
                          TargetPlacement *placement)
{
    // A secure file goes to its target as it inflates: it is never held whole.
    if (secure && !target.isEmpty()) {
        return writeTarget(target, placement, [&](QSaveFile &file) {
            return secure->store ? e2eFileDecryptTo(*secure->store, secure->state, data, secure->plainSize, &file)
                                 : e2eFileDecryptTo(secure->state, data, secure->plainSize, &file);
        });
    }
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
    return writeTarget(target, placement, [&](QSaveFile &file) { return file.write(plain) == plain.size(); });
}

}  // namespace cloudFile
