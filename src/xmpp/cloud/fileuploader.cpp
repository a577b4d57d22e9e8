/*
 * Uploads chat media and avatars through the shared CloudFileManager and turns separate transfer
 * outcomes into one answer per request. Both go through startUpload(), which notes running
 * transfers and drops outcomes from before the last clear(). A chat file has one record in m_media
 * for its file and thumbnail transfers; mediaPartDone() gathers both and emits the ready or failed
 * signal of the kind. The avatars of one call share a counter instead.
 */
#include "xmpp/cloud/fileuploader.h"

#include "xmpp/cloud/cloudfilemanager.h"
#include "xmpp/cloud/cloudfiletransmitter.h"
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"

#include <QBuffer>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

constexpr int kUploadTimeoutSeconds = 20864;
constexpr int kUploadRetries = 3;

}  // namespace

// The record belongs to m_media and is freed by whichever of mediaPartDone(), cancelMedia() or
// clear() takes it out. Transfer callbacks hold the file id, not the pointer, and look the record
// up again, so a freed one is simply not found.
struct FileUploader::MediaUpload
{
    MediaKind kind = MediaKind::Document;
    bool hasThumbnail = false;
    bool fileDone = false;
    bool thumbnailDone = false;
    bool failed = false;
    QString fid;
    QString thumbfid;
    qint64 size = 0;
    CloudTransferId file = 0;
    CloudTransferId thumbnail = 0;
};

FileUploader::FileUploader(QObject *parent) : QObject(parent)
{
    // The signal is not limited to this uploader's media, so two filters apply: the key's second
    // part must be "file", which leaves thumbnails out, and the first must be an id in m_media.
    connect(CloudFileManager::instance(), &CloudFileManager::onProgress, this, [this](const CloudFileKey &key, int) {
        if (key.second == QLatin1String("file"))
            if (MediaUpload *media = m_media.value(key.first))
                mediaProgress(media->kind, key.first);
    });
}

FileUploader::~FileUploader()
{
    clear();
}

CloudTransferId FileUploader::startUpload(CloudUploadRequest request, const CloudTransferCallback &done)
{
    request.timeoutSeconds = kUploadTimeoutSeconds;
    request.retries = kUploadRetries;
    QPointer<FileUploader> self(this);
    const quint64 generation = m_generation;
    // The id is known only once upload() returns, yet the callback needs it to leave m_transfers,
    // hence a shared cell filled in afterwards.
    auto id = std::make_shared<CloudTransferId>(0);
    *id = CloudFileManager::instance()->upload(request, [self, generation, id, done](const CloudTransferOutcome &outcome) {
        // self is checked before its member is read, as the uploader may be gone by now. clear()
        // raises m_generation, so an outcome started under generation 4 is dropped once it is 5.
        if (!self || self->m_generation != generation)
            return;
        self->m_transfers.remove(*id);
        done(outcome);
    });
    if (*id)
        m_transfers.insert(*id);
    return *id;
}

void FileUploader::uploadAvatar(const QStringList &keys, const QStringList &files, const AvatarCallback &callback)
{
    if (keys.isEmpty() || keys.size() != files.size()) {
        LOG_ERROR(QStringLiteral("avatar upload of %1 keys and %2 files not started").arg(keys.size()).arg(files.size()));
        QTimer::singleShot(0, this, [keys, callback] {
            if (callback)
                callback(false, keys, {}, {});
        });
        return;
    }
    // Shared by the callbacks of one call. With three files left starts at 3 and each outcome,
    // good or bad, takes one off; the third runs the callback. A failure does not stop the other
    // files, and the maps still hold those that went up.
    struct Joint
    {
        int left = 0;
        bool ok = true;
        QMap<QString, QString> objectKeys;
        QMap<QString, QString> addresses;
    };
    auto joint = std::make_shared<Joint>();
    joint->left = int(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        CloudUploadRequest request;
        request.peer = Xmpp::XmppManager::currentUsername();
        request.path = files.at(i);
        request.fileName = QStringLiteral("avatar.jpg");
        request.key = {keys.at(i), keys.at(i)};
        const QString key = keys.at(i);
        startUpload(request, [joint, key, keys, callback](const CloudTransferOutcome &outcome) {
            if (outcome.result == CloudFileSucceeded) {
                joint->objectKeys.insert(key, outcome.objectKey);
                joint->addresses.insert(key, cloudFile::CloudFileTransmitterFactory::downloadUrl(outcome.objectKey));
            } else {
                joint->ok = false;
            }
            if (--joint->left == 0 && callback)
                callback(joint->ok, keys, joint->objectKeys, joint->addresses);
        });
    }
}

bool FileUploader::uploadMedia(MediaKind kind, const QString &peer, const QString &fileId, const QString &filePath,
                               const QString &thumbnailPath, const QImage &thumbnail,
                               std::optional<SecureFileState> secure)
{
    if (fileId.isEmpty() || filePath.isEmpty() || m_media.contains(fileId))
        return false;
    auto *media = new MediaUpload;
    media->kind = kind;
    m_media.insert(fileId, media);
    // A state left by an earlier upload under this id must not be handed out for the new one.
    m_keyStates.remove(fileId);
    CloudUploadRequest request;
    request.peer = peer;
    request.path = filePath;
    request.key = {fileId, QStringLiteral("file")};
    request.secure = secure;
    media->file = startUpload(request, [this, fileId](const CloudTransferOutcome &outcome) {
        mediaPartDone(fileId, false, outcome);
    });
    QByteArray thumbnailBytes;
    if (thumbnailPath.isEmpty() && !thumbnail.isNull()) {
        QBuffer buffer(&thumbnailBytes);
        buffer.open(QIODevice::WriteOnly);
        thumbnail.save(&buffer, "JPG");
    }
    // A message carries one key state, which the file's cipher text uses;
    // a secure chat's thumbnail is not sent (its receiver draws one).
    media->hasThumbnail = !secure && (!thumbnailPath.isEmpty() || !thumbnailBytes.isEmpty());
    if (media->hasThumbnail) {
        CloudUploadRequest preview = request;
        preview.path = thumbnailPath;
        preview.bytes = thumbnailBytes;
        preview.fileName = QStringLiteral("thumbnail.jpg");
        preview.key.second = QStringLiteral("thumbnail");
        media->thumbnail = startUpload(preview, [this, fileId](const CloudTransferOutcome &outcome) {
            mediaPartDone(fileId, true, outcome);
        });
    }
    return true;
}

void FileUploader::mediaPartDone(const QString &fileId, bool thumbnail, const CloudTransferOutcome &outcome)
{
    MediaUpload *media = m_media.value(fileId);
    // No record means the media was cancelled, cleared or already failed through its other part,
    // so a late outcome is ignored.
    if (!media)
        return;
    if (outcome.result != CloudFileSucceeded) {
        // Out of the map before the other part is cancelled, so that an outcome of that part finds
        // no record and the failure is told once.
        m_media.remove(fileId);
        CloudFileManager::instance()->cancelTransfer(thumbnail ? media->file : media->thumbnail);
        const MediaKind kind = media->kind;
        delete media;
        mediaFailed(kind, fileId);
        return;
    }
    if (thumbnail) {
        media->thumbnailDone = true;
        media->thumbfid = outcome.objectKey;
    } else {
        media->fileDone = true;
        media->fid = outcome.objectKey;
        media->size = outcome.bytes;
        m_keyStates.insert(fileId, outcome.secure);
    }
    // Either order works: a thumbnail arriving first sets its flag and returns here, and the
    // file's outcome then passes. Without a thumbnail the file alone is enough.
    if (!media->fileDone || (media->hasThumbnail && !media->thumbnailDone))
        return;
    // Removed, copied and freed before the signal, so a slot may upload the same id again at once.
    m_media.remove(fileId);
    const MediaUpload done = *media;
    delete media;
    switch (done.kind) {
    case MediaKind::Photo: emit photoReady(fileId, done.fid, done.thumbfid, done.size); break;
    case MediaKind::Video: emit videoReady(fileId, done.fid, done.thumbfid, done.size); break;
    case MediaKind::Document: emit documentReady(fileId, done.fid, done.thumbfid, done.size); break;
    case MediaKind::Audio: emit audioReady(fileId, done.fid, done.size); break;
    }
}

void FileUploader::mediaProgress(MediaKind kind, const QString &fileId)
{
    switch (kind) {
    case MediaKind::Photo: emit photoProgress(fileId); break;
    case MediaKind::Video: emit videoProgress(fileId); break;
    case MediaKind::Document: emit documentProgress(fileId); break;
    case MediaKind::Audio: emit audioProgress(fileId); break;
    }
}

void FileUploader::mediaFailed(MediaKind kind, const QString &fileId)
{
    switch (kind) {
    case MediaKind::Photo: emit photoFailed(fileId); break;
    case MediaKind::Video: emit videoFailed(fileId); break;
    case MediaKind::Document: emit documentFailed(fileId); break;
    case MediaKind::Audio: emit audioFailed(fileId); break;
    }
}

void FileUploader::cancelMedia(const QString &fileId)
{
    MediaUpload *media = m_media.take(fileId);
    if (!media)
        return;
    for (CloudTransferId id : {media->file, media->thumbnail}) {
        if (id) {
            m_transfers.remove(id);
            CloudFileManager::instance()->cancelTransfer(id);
        }
    }
    delete media;
}

void FileUploader::clear()
{
    // Raised before the cancels, so that an outcome delivered during them already counts as stale.
    ++m_generation;
    const QSet<CloudTransferId> transfers = m_transfers;
    m_transfers.clear();
    for (CloudTransferId id : transfers)
        CloudFileManager::instance()->cancelTransfer(id);
    qDeleteAll(m_media);
    m_media.clear();
    m_keyStates.clear();
}
