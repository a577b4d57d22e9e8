#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class FileUploader;

namespace Xmpp {
class Message;
struct Attachment;
}  // namespace Xmpp

// Sends the chat page's pictures, videos, files and voice messages. Each
// becomes a new message of the peer at once, shown with its upload under
// way; its file goes to the object store (in a secure chat encrypted under
// the key state its message then carries) and the message is dispatched
// once the store holds the file. An upload that fails, or a file that can
// no longer be read, marks the message failed. The local copy of what was
// sent is remembered under the message id (the picture's thumbnail under
// the id and "thumb"), so that the item shows it and a resend finds it.
// GUI thread; pictures are decoded and encoded on a worker thread.
class MediaSending : public QObject {
    Q_OBJECT

public:
    // How sendFiles takes its paths: by what they are (pictures as photos,
    // videos as videos, the rest as files), or every one as a file.
    enum FileKind { Automatic = 0, AsDocuments = 4 };

    explicit MediaSending(QObject* parent = nullptr);

    // Messages of a secure chat whose peer's key bundle is not at hand yet
    // are parked with this; false (or none) fails them.
    void setParking(std::function<bool(const QString& peerName, const QString& messageId)> park) {
        park_ = std::move(park);
    }

    // The photo of both pictures, encoded as JPEG (flag and caption are
    // carried for the callers that pass them; no caption is sent). Empty,
    // with a log line, when either picture is null.
    QString uploadPhotoContent(const QImage& full, const QImage& thumb, int flag, const QString& caption,
                               const QString& peerName, const QString& replyTo = QString(), bool attention = false);
    // The picture as a photo: the thumbnail fits 640 × 640, a picture wider
    // or taller than 1280 pixels of 8,192,000 pixels or more is halved.
    QString sendPhotoImage(const QImage& image, const QString& peerName, const QString& replyTo, bool attention);
    QString sendVideoFile(const QString& path, const QImage& thumbnail, bool attention, const QString& replyTo,
                          const QString& peerName);
    QString sendDocumentFile(const QString& path, bool attention, const QString& replyTo, const QString& peerName);
    QString sendVoiceData(const QByteArray& data, int seconds, bool attention, const QString& replyTo,
                          const QString& peerName);
    // Each path in turn, in their order. Missing files, files that cannot
    // be read and empty files are refused, each with a log line (and the
    // refused signal for the user). A picture that does not read, or whose
    // photo would be too large for its readers, goes as a file. The number
    // taken.
    int sendFiles(const QStringList& paths, int kind, const QString& peerName, const QString& replyTo,
                  bool attention);

    // The file of a waiting message goes up (its peer's key bundle came);
    // false, the message failed, when its local copy is gone.
    bool uploadAgain(const QString& messageId);
    // Messages whose file is being made or on its way to the store.
    bool uploading(const QString& messageId) const;
    // Stops the message's upload, if one runs; nothing more is reported.
    void cancel(const QString& messageId);

signals:
    // What the user is told of a refused file.
    void refused(const QString& text);
    // A new message of a picture, video, file or voice message is in its
    // chat, its upload started or parked.
    void messageAdded(const QString& messageId);

private:
    struct Queued {
        QString path;
        QString peerName;
        QString replyTo;
        bool attention = false;
        int type = 0;
        // The security mode the path was chosen under.
        bool securityMode = false;
    };
    struct PreparedPhoto;

    // A path chosen under the other security mode belongs to the chat data
    // of the mode left: made now, its message would go out under this one
    // (a secure chat's file in the clear). Such a path is dropped, with a
    // log line, unless its chat takes everything in the clear anyway.
    static bool queuedUnderOtherMode(const Queued& queued);

    FileUploader* uploader();
    // Takes the queue's next path; a picture waits for its worker.
    void sendNextQueued();
    void photoPrepared(const Queued& queued, const PreparedPhoto& photo);
    static Xmpp::Attachment photoAttachment(Xmpp::Attachment attachment, const PreparedPhoto& photo);
    QString sendPrepared(const PreparedPhoto& photo, const QString& peerName, const QString& replyTo,
                         bool attention);
    // The new message of that kind with the attachment, neither stored
    // nor shown; null, with a log line, without its chat.
    Xmpp::Message* makeMessage(int type, const Xmpp::Attachment& attachment, const QString& peerName,
                               const QString& replyTo, bool attention);
    void showMessage(const QString& peerName, Xmpp::Message* message);
    void keepLocalCopies(const QString& messageId, const QString& filePath, const QString& thumbPath);
    // The photo's message is stored and shown at once; its pictures are
    // made by prepare on a worker thread, then its upload starts.
    QString sendPhotoLater(const QSize& size, const QString& peerName, const QString& replyTo, bool attention,
                           std::function<PreparedPhoto()> prepare);
    void photoMade(const QString& messageId, PreparedPhoto photo);
    // Builds, stores and shows the message of that kind with the
    // attachment, remembers its local copies, then starts its upload.
    QString sendMessage(int type, const Xmpp::Attachment& attachment, const QString& peerName,
                        const QString& replyTo, bool attention, const QString& filePath, const QString& thumbPath);
    // Starts the upload, or parks the message until its peer's key bundle
    // comes; false fails it.
    bool startUpload(Xmpp::Message* message);
    void onReady(const QString& messageId, const QString& fid, const QString& thumbfid, qint64 cloudRealSize);
    void onFailed(const QString& messageId);
    void onProgress(const QString& messageId);
    void fail(const QString& messageId);
    // The file record of a message whose upload finished learns where the
    // store keeps the file, as a received one has it from the start: the
    // record was made before there was a place, and saving the file under
    // another name fetches it from there.
    static void recordStoredPlace(const Xmpp::Message* message);
    void setUploadStatus(Xmpp::Message* message, int status);

    std::function<bool(const QString&, const QString&)> park_;
    QPointer<FileUploader> connected_;
    QQueue<Queued> queue_;
    bool preparing_ = false;
    QSet<QString> uploads_;
    // Photo messages shown whose pictures are still being made.
    QSet<QString> preparingPhotos_;
};
