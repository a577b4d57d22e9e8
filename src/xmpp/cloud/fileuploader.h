#pragma once

#include "xmpp/cloud/transferrequests.h"

#include <QImage>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

// The upload front end of the interface: avatars (several files under
// their keys, one answer for all) and the chat media the chat view sends.
// Made once by the application's uploader accessor. GUI thread.
class FileUploader : public QObject
{
    Q_OBJECT

public:
    // (ok, the keys, key to object-store key, key to read-back address).
    using AvatarCallback = std::function<void(bool ok, const QStringList &keys, const QMap<QString, QString> &objectKeys,
                                              const QMap<QString, QString> &addresses)>;

    enum class MediaKind { Photo, Audio, Video, Document };

    explicit FileUploader(QObject *parent = nullptr);
    ~FileUploader() override;

    // Uploads files[i] under keys[i] into the signed-in user's own store
    // space; the callback runs once, ok only when every file went up. A
    // list pair of different lengths or no files fails at once (the
    // callback still runs, on the next turn of the event loop).
    void uploadAvatar(const QStringList &keys, const QStringList &files, const AvatarCallback &callback);

    // Uploads a chat file and its thumbnail (a path, else a picture, else
    // none) into the peer's chat; for a secure chat the file goes up
    // encrypted under the state (which mediaKeyState hands back with the
    // file's digest once ready) and no thumbnail goes. The ready, failed and
    // progress signals of the kind follow. False for an empty id or path
    // and for an id already under way.
    bool uploadMedia(MediaKind kind, const QString &peer, const QString &fileId, const QString &filePath,
                     const QString &thumbnailPath, const QImage &thumbnail, std::optional<SecureFileState> secure);
    std::optional<SecureFileState> mediaKeyState(const QString &fileId) const { return m_keyStates.value(fileId); }

    // Stops the file's upload and its thumbnail's; nothing more is reported.
    void cancelMedia(const QString &fileId);
    // Drops every upload; nothing more is reported.
    void clear();

signals:
    void photoReady(const QString &fileId, const QString &fid, const QString &thumbfid, qint64 cloudRealSize);
    void videoReady(const QString &fileId, const QString &fid, const QString &thumbfid, qint64 cloudRealSize);
    void documentReady(const QString &fileId, const QString &fid, const QString &thumbfid, qint64 cloudRealSize);
    void audioReady(const QString &fileId, const QString &fid, qint64 cloudRealSize);
    void photoFailed(const QString &fileId);
    void videoFailed(const QString &fileId);
    void documentFailed(const QString &fileId);
    void audioFailed(const QString &fileId);
    void photoProgress(const QString &fileId);
    void videoProgress(const QString &fileId);
    void documentProgress(const QString &fileId);
    void audioProgress(const QString &fileId);

private:
    struct MediaUpload;

    CloudTransferId startUpload(CloudUploadRequest request, const CloudTransferCallback &done);
    void mediaPartDone(const QString &fileId, bool thumbnail, const CloudTransferOutcome &outcome);
    void mediaProgress(MediaKind kind, const QString &fileId);
    void mediaFailed(MediaKind kind, const QString &fileId);

    QSet<CloudTransferId> m_transfers;
    QMap<QString, MediaUpload *> m_media;
    QMap<QString, std::optional<SecureFileState>> m_keyStates;
    // Dropped by clear: callbacks of an earlier generation are not run.
    quint64 m_generation = 0;
};
