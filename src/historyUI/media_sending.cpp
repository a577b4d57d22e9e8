/*
 * Turns pictures, videos, documents and voice data into chat messages and uploads their files.
 * Media whose file is ready goes through sendMessage, which shows the message and starts its
 * upload; pictures given as pixels go through sendPhotoLater, which shows the message first and
 * prepares its files on a worker thread. Chosen files wait in queue_, so that their messages keep
 * the order of the paths. The ids in preparingPhotos_ and uploads_ mark work under way, and a
 * result whose id has left its set is ignored. A finished upload completes the attachment, then
 * the main widget dispatches the message.
 */
#include "historyUI/media_sending.h"

#include "images/photo_sizes.h"
#include "images/picture_budget.h"

#include "app/app_registry.h"
#include "app/media_records.h"
#include "app/message_item_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "core/text_checks.h"
#include "gui/image.h"
#include "history/history.h"
#include "history/outgoing_message.h"
#include "history/records/media_records.h"
#include "lang/langfill.h"
#include "lang/langtext.h"
#include "storage/filecachetask.h"
#include "storage/localfilekeys.h"
#include "xmpp/cloud/fileuploader.h"
#include "xmpp/e2e/e2emessagecipher.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/attachment.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/securemetadata.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QMimeDatabase>
#include <QThreadPool>

#include <climits>
#include <future>
#include <utility>

namespace {

constexpr int kSendFailed = 2;
constexpr int kJpegQuality = 87;

using Xmpp::Message;

// Expects the suffix without its dot and in either case, so "MOV" matches "mov". The file's
// content is not looked at; a suffix missing from the list makes the file a document.
bool isVideoSuffix(const QString& suffix) {
    static const QStringList videos = {"mp4", "m4v", "mov", "avi", "mkv", "webm", "3gp", "wmv", "flv"};
    return videos.contains(suffix.toLower());
}

// Pictures a photo message carries; an animated GIF goes as a file.
bool isPhotoSuffix(const QString& suffix) {
    static const QStringList pictures = {"jpg", "jpeg", "png", "bmp", "webp"};
    return pictures.contains(suffix.toLower());
}

// A JPEG cut short lacks its end marker (a few padding bytes may follow).
bool jpegEndsWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4) {
        return false;
    }
    // The last 64 bytes, or the whole of a smaller file, are enough to look behind the padding. A
    // file ending in FF D9 00 00 0A loses its last three bytes and passes; a tail of nothing but
    // padding is emptied and fails.
    const qint64 tail = qMin<qint64>(file.size(), 64);
    file.seek(file.size() - tail);
    QByteArray end = file.read(tail);
    while (!end.isEmpty() && (end.endsWith('\0') || end.endsWith('\n') || end.endsWith('\r'))) {
        end.chop(1);
    }
    return end.endsWith("\xFF\xD9");
}

// Receivers, and this program reading its own copy, decode a photo only
// within the picture budget: a picture whose full photo would be larger
// shows nowhere. An unknown size is left to the decoder.
bool fullFitsEveryReader(const QSize& size) {
    // The size asked about is the one after scaling to a full photo, not the picture's own, so a
    // large picture passes when its scaled copy fits.
    return !size.isValid() || pictureSizeAllowed(Images::photoFullSize(size));
}

// A photo's file is measured by its bytes. One larger than a photo's
// pixels could fill, once the halved full picture is at its most, is no
// photo a reader would show and is not read in.
constexpr qint64 kMostPhotoFileBytes = 4 * kMaxPictureBytes;

// Asks for one byte more than the limit: getting that byte proves the file too large without
// reading the rest. A file of exactly the limit still passes. After false the bytes are missing or
// cut off and must not be judged.
bool readMeasured(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    *bytes = file.read(kMostPhotoFileBytes + 1);
    return bytes->size() <= kMostPhotoFileBytes;
}

QByteArray jpegBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha: transparent parts go white, not black.
    QImage flat = image;
    if (image.hasAlphaChannel()) {
        flat = QImage(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the image is saved below.
        QPainter(&flat).drawImage(0, 0, image);
    }
    // A failed encoding gives an empty array. The callers do not test for it here but look at the
    // size that writeCacheFile reports.
    if (!flat.save(&buffer, "JPG", kJpegQuality)) {
        return QByteArray();
    }
    return bytes;
}

// What a photo message shows while its pictures are made: the full
// picture's size, and not loaded yet, so the item draws its loading dots.
class PendingPicture : public Image {
public:
    explicit PendingPicture(const QSize& size) : Image("JPG"), size_(size) {}
    int width() const override { return size_.width(); }
    int height() const override { return size_.height(); }
    int loadedWidth() const override { return 0; }
    int loadedHeight() const override { return 0; }
    bool isLoaded() const override { return false; }

protected:
    // There is no source behind this picture: it hands out an empty pixmap, and dropping or
    // rebuilding it has nothing to do. photoMade later puts the real pictures in its place.
    const QPixmap& sourcePixmap() const override { return none_; }
    void dropPixmap() const override {}
    void rebuildPixmap() const override {}

private:
    QSize size_;
    QPixmap none_;
};

QString mimeOfVoice(const QByteArray& data) {
    // AMR is recognised by the text its files begin with, before the MIME database is asked;
    // sendVoiceData picks the cache file's suffix by the name returned here.
    if (data.startsWith("#!AMR")) {
        return QStringLiteral("audio/amr");
    }
    return QMimeDatabase().mimeTypeForData(data).name();
}

// The attachment's sizes have 32 bits. A file of 3 GiB, 3221225472 bytes, is stored as 2147483647
// instead of wrapping round to a negative number.
qint32 storedSize(qint64 size) {
    return qint32(qMin<qint64>(size, INT_MAX));
}

FileUploader::MediaKind uploadKind(Message::ChatMessageType type) {
    switch (type) {
    case Message::Image: return FileUploader::MediaKind::Photo;
    case Message::Audio: return FileUploader::MediaKind::Audio;
    case Message::Video: return FileUploader::MediaKind::Video;
    default: return FileUploader::MediaKind::Document;
    }
}

// The thumbnail's local copy is recorded under a key of its own, so message "abc" has its
// thumbnail at "abcthumb". keepLocalCopies writes under this key and startUpload reads with it, so
// both must go through this function.
QString thumbKey(const QString& id) {
    return id + QStringLiteral("thumb");
}

// Customer service, channels and bots take every message in the clear,
// whatever the security mode.
bool alwaysPlain(const Xmpp::Peer& peer) {
    // makeMessage turns security off for these peers, and queuedUnderOtherMode lets their files
    // through after a change of mode. The two must agree, which is why both ask here.
    return peer.isCustomerService() || peer.isChannel() || peer.isBot();
}

}  // namespace

// A picture made ready for its photo message: the full and thumbnail
// files, written to the cache (or the original JPEG kept as it is).
struct MediaSending::PreparedPhoto {
    // This can be the user's own file, when fromFile keeps a JPEG as it is, so it must not be
    // treated as a cache file that may be changed or removed.
    QString fullPath;
    QString thumbPath;
    QSize size;
    qint64 thumbBytes = 0;
    // Empty when ready; else why the picture cannot go as a photo.
    QString problem;
    // What was encoded, for an item shown before its files were written.
    QImage full;
    QImage thumb;

    // Worker side: nothing here touches the interface. The thumbnail is
    // made and encoded beside the full picture's encoding.
    static PreparedPhoto fromImages(const QImage& full, std::function<QImage()> makeThumb, const QString& keptFile) {
        // The lambda refers to the makeThumb parameter, which is sound because a future from
        // std::async waits for its task when destroyed. The early return below therefore also
        // waits for the thumbnail before the parameter goes.
        std::future<std::pair<QImage, QByteArray>> preview = std::async(std::launch::async, [&makeThumb] {
            QImage thumb = makeThumb();
            QByteArray bytes = jpegBytes(thumb);
            return std::make_pair(std::move(thumb), std::move(bytes));
        });
        PreparedPhoto photo;
        photo.size = full.size();
        photo.full = full;
        photo.fullPath = keptFile;
        if (photo.fullPath.isEmpty()) {
            const Local::CachedFile written = Local::writeCacheFile(QStringLiteral("photo.jpg"), jpegBytes(full));
            if (written.size <= 0) {
                photo.problem = QStringLiteral("the photo could not be written to the cache");
                return photo;
            }
            photo.fullPath = written.path;
        }
        // Waits for the thumbnail if it is not done yet. The result is moved out of the future, so
        // get() can be called just this once.
        auto [thumb, bytes] = preview.get();
        photo.thumb = thumb;
        const Local::CachedFile written = Local::writeCacheFile(QStringLiteral("photo_thumb.jpg"), bytes);
        if (written.size <= 0) {
            photo.problem = QStringLiteral("the thumbnail could not be written to the cache");
            return photo;
        }
        photo.thumbPath = written.path;
        photo.thumbBytes = written.size;
        return photo;
    }

    // The checks run before the decoding, which is the costly step. Each refusal is told through
    // problem, not by an exception or a log line; photoPrepared then sends the file as a document.
    static PreparedPhoto fromFile(const QString& path) {
        QImageReader reader(path);
        // With this the reader turns the decoded picture as its orientation tag says, so the sizes
        // and the thumbnail below are those of the upright picture.
        reader.setAutoTransform(true);
        const QByteArray format = reader.format();
        PreparedPhoto photo;
        if (format.isEmpty()) {
            photo.problem = QStringLiteral("not a picture this program reads");
            return photo;
        }
        const bool jpeg = format == "jpeg" || format == "jpg";
        if (jpeg && !jpegEndsWhole(path)) {
            photo.problem = QStringLiteral("the JPEG data is cut short");
            return photo;
        }
        // Asked before decoding, which allocates whatever the header says:
        // by the bytes as well, since the reader chosen by the name reports
        // a GIF's first frame and not the screen it decodes, and the PNG
        // decoder allocates what a chunk announces before finding the data
        // cut.
        QByteArray bytes;
        // The order matters: when the file cannot be read or exceeds the byte limit, the second
        // test is skipped, since it would judge incomplete bytes.
        if (!readMeasured(path, &bytes) || !fullFitsEveryReader(decodedPictureSize(bytes, reader.size(), format))) {
            photo.problem = QStringLiteral("too large for any reader");
            return photo;
        }
        if (!pictureChunksFit(bytes)) {
            photo.problem = QStringLiteral("a chunk runs past the end of the data");
            return photo;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            photo.problem = reader.errorString();
            return photo;
        }
        // May be smaller than the decoded picture. Comparing the two sizes below tells whether the
        // original file still has the pixels that the message announces.
        const QImage full = Images::photoFull(image);
        // A JPEG that needs no change goes as it is, byte for byte.
        const bool keep = jpeg && full.size() == image.size() && reader.transformation() == QImageIOHandler::TransformationNone;
        // Other formats are encoded again even at an unchanged size, because photoAttachment
        // declares every photo a JPEG. A JPEG with an orientation tag is encoded again too, since
        // its stored pixels are not upright. The thumbnail lambda may refer to the local image
        // because fromImages waits for it before returning.
        return fromImages(full, [&image] { return Images::photoThumbnail(image); }, keep ? path : QString());
    }
};

MediaSending::MediaSending(QObject* parent) : QObject(parent) {}

// Connects the signals when an uploader is first met and remembers it in connected_. Without that
// comparison every upload would add another set of connections, and one finished file would reach
// onReady several times. The result is null when there is no uploader, which startUpload treats as
// a failure.
FileUploader* MediaSending::uploader() {
    App::UploaderSeam* uploads = App::uploader();
    FileUploader* media = uploads ? uploads->mediaUploader() : nullptr;
    if (media && connected_ != media) {
        connected_ = media;
        connect(media, &FileUploader::photoReady, this, &MediaSending::onReady);
        connect(media, &FileUploader::videoReady, this, &MediaSending::onReady);
        connect(media, &FileUploader::documentReady, this, &MediaSending::onReady);
        // Voice has no thumbnail, so its signal carries one argument less. The empty id passed on
        // makes onReady set the thumbnail size to 0.
        connect(media, &FileUploader::audioReady, this,
                [this](const QString& id, const QString& fid, qint64 size) { onReady(id, fid, QString(), size); });
        for (auto failed : {&FileUploader::photoFailed, &FileUploader::videoFailed, &FileUploader::documentFailed,
                            &FileUploader::audioFailed}) {
            connect(media, failed, this, &MediaSending::onFailed);
        }
        for (auto progress : {&FileUploader::photoProgress, &FileUploader::videoProgress,
                              &FileUploader::documentProgress, &FileUploader::audioProgress}) {
            connect(media, progress, this, &MediaSending::onProgress);
        }
    }
    return media;
}

// Both pictures are taken as they are, without scaling. The id comes back before the files are
// written, so a later failure shows through fail() and not through the result.
QString MediaSending::uploadPhotoContent(const QImage& full, const QImage& thumb, int flag, const QString& caption,
                                         const QString& peerName, const QString& replyTo, bool attention) {
    (void)flag;
    (void)caption;
    if (full.isNull() || thumb.isNull()) {
        LOG_ERROR(QStringLiteral("uploadPhotoContent failed, full or thumb is null"));
        return QString();
    }
    return sendPhotoLater(full.size(), peerName, replyTo, attention,
                          [full, thumb] { return PreparedPhoto::fromImages(full, [thumb] { return thumb; }, QString()); });
}

QString MediaSending::sendPhotoImage(const QImage& image, const QString& peerName, const QString& replyTo,
                                     bool attention) {
    if (image.isNull()) {
        LOG_ERROR(QStringLiteral("uploadPhotoContent failed, full or thumb is null"));
        return QString();
    }
    // Scaling and encoding a camera's picture takes long: never on the
    // interface's thread.
    return sendPhotoLater(Images::photoFullSize(image.size()), peerName, replyTo, attention, [image] {
        // The size announced above is computed by photoFullSize without touching pixels; the
        // scaling itself happens here on the worker. The thumbnail is made from the scaled
        // picture, and its lambda may refer to this local because fromImages waits for it.
        const QImage full = Images::photoFull(image);
        return PreparedPhoto::fromImages(full, [&full] { return Images::photoThumbnail(full); }, QString());
    });
}

// Starts from the attachment given and overwrites just what the pictures determine: sendPrepared
// passes an empty one, photoMade the message's own. The size is read from the file on disk, so it
// is right for a kept JPEG as well as for an encoded one.
Xmpp::Attachment MediaSending::photoAttachment(Xmpp::Attachment attachment, const PreparedPhoto& photo) {
    attachment.srcUri = QFileInfo(photo.fullPath).fileName();
    attachment.mimeType = QStringLiteral("image/jpeg");
    attachment.width = photo.size.width();
    attachment.height = photo.size.height();
    attachment.size = storedSize(QFileInfo(photo.fullPath).size());
    attachment.thumbSize = storedSize(photo.thumbBytes);
    return attachment;
}

// The way for photos from the file queue. Their files exist already, so the message needs no
// placeholder and goes straight through sendMessage.
QString MediaSending::sendPrepared(const PreparedPhoto& photo, const QString& peerName, const QString& replyTo,
                                   bool attention) {
    if (!photo.problem.isEmpty()) {
        LOG_ERROR(QStringLiteral("photo to %1 not sent: %2").arg(peerName, photo.problem));
        return QString();
    }
    return sendMessage(Message::Image, photoAttachment(Xmpp::Attachment(), photo), peerName, replyTo, attention,
                       photo.fullPath, photo.thumbPath);
}

QString MediaSending::sendVideoFile(const QString& path, const QImage& thumbnail, bool attention,
                                    const QString& replyTo, const QString& peerName) {
    Xmpp::Attachment attachment;
    attachment.srcUri = QFileInfo(path).fileName();
    attachment.mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    attachment.size = storedSize(QFileInfo(path).size());
    QString thumbPath;
    // The thumbnail is optional. A null one, which the file queue passes, or one that the cache
    // does not take, leaves the preview and the video's dimensions unset, and the video still
    // goes. The width and height are those of the picture given, not of the scaled preview.
    if (!thumbnail.isNull()) {
        const QImage preview = Images::photoThumbnail(thumbnail);
        const Local::CachedFile written = Local::writeCacheFile(QStringLiteral("video_thumb.jpg"), jpegBytes(preview));
        if (written.size > 0) {
            thumbPath = written.path;
            attachment.thumbSize = storedSize(written.size);
            attachment.width = thumbnail.width();
            attachment.height = thumbnail.height();
        }
    }
    return sendMessage(Message::Video, attachment, peerName, replyTo, attention, path, thumbPath);
}

// Also the fallback for a chosen picture that could not be prepared as a photo. The empty last
// argument says that there is no thumbnail.
QString MediaSending::sendDocumentFile(const QString& path, bool attention, const QString& replyTo,
                                       const QString& peerName) {
    Xmpp::Attachment attachment;
    attachment.srcUri = QFileInfo(path).fileName();
    attachment.mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    attachment.size = storedSize(QFileInfo(path).size());
    return sendMessage(Message::File, attachment, peerName, replyTo, attention, path, QString());
}

QString MediaSending::sendVoiceData(const QByteArray& data, int seconds, bool attention, const QString& replyTo,
                                    const QString& peerName) {
    if (data.isEmpty() || seconds <= 0) {
        LOG_ERROR(QStringLiteral("voice message to %1 not sent: %2 bytes of %3 s").arg(peerName).arg(data.size()).arg(seconds));
        return QString();
    }
    const QString mime = mimeOfVoice(data);
    // The suffix has two values only: data that is not AMR is named aac, whatever the MIME
    // database found. The attachment keeps the detected type.
    const QString suffix = mime == QLatin1String("audio/amr") ? QStringLiteral("amr") : QStringLiteral("aac");
    const Local::CachedFile written = Local::writeCacheFile(QStringLiteral("voice.") + suffix, data);
    // The upload reads this cache file and not the data in memory, so a partly written file is
    // refused as well as a missing one.
    if (written.size != data.size()) {
        LOG_ERROR(QStringLiteral("voice message to %1 not sent: the cache does not take it").arg(peerName));
        return QString();
    }
    Xmpp::Attachment attachment;
    attachment.srcUri = written.name;
    attachment.mimeType = mime;
    attachment.audioLength = seconds;
    attachment.size = storedSize(written.size);
    return sendMessage(Message::Audio, attachment, peerName, replyTo, attention, written.path, QString());
}

// Returns how many files were accepted into the queue, not how many were sent. Of four paths with
// one missing and one empty, two are queued, refused is emitted twice, and the result is 2. The
// other files go on after a refusal.
int MediaSending::sendFiles(const QStringList& paths, int kind, const QString& peerName, const QString& replyTo,
                            bool attention) {
    int taken = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QString refusal;
        // A directory exists but is no file, so it is refused here with the same text as a missing
        // path.
        if (!info.exists() || !info.isFile()) {
            LOG_WARNING(QStringLiteral("File not existed: %1, cannot upload !").arg(path));
            refusal = langFillTag(langText(lng_file_not_existed__tagged), lt_file, info.fileName());
        } else if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
            // On Linux a file is "in use" for us when it cannot be read.
            LOG_WARNING(QStringLiteral("File occupied: %1, cannot upload !").arg(path));
            refusal = langFillTag(langText(lng_file_occupied__tagged), lt_file, info.fileName());
        } else if (info.size() == 0) {
            LOG_WARNING(QStringLiteral("File empty: %1, cannot upload !").arg(path));
            refusal = langFillTag(langText(lng_file_empty__tagged), lt_file, info.fileName());
        }
        if (!refusal.isEmpty()) {
            emit refused(refusal);
            continue;
        }
        ++taken;
        const QString suffix = info.suffix();
        Message::ChatMessageType type = Message::File;
        // AsDocuments skips both suffix tests, which leaves the type at File and sends a picture's
        // bytes unscaled.
        if (kind == Automatic && isPhotoSuffix(suffix)) {
            type = Message::Image;
        } else if (kind == Automatic && isVideoSuffix(suffix)) {
            type = Message::Video;
        }
        // The path is made absolute and the security mode noted at the moment of choosing, because
        // the file may wait behind a photo while either the working directory or the mode changes.
        queue_.enqueue({info.absoluteFilePath(), peerName, replyTo, attention, int(type),
                        Xmpp::Session::securityMode()});
    }
    sendNextQueued();
    return taken;
}

void MediaSending::sendNextQueued() {
    while (!preparing_ && !queue_.isEmpty()) {
        const Queued next = queue_.dequeue();
        if (queuedUnderOtherMode(next)) {
            continue;
        }
        if (next.type == Message::Video) {
            sendVideoFile(next.path, QImage(), next.attention, next.replyTo, next.peerName);
        } else if (next.type == Message::File) {
            sendDocumentFile(next.path, next.attention, next.replyTo, next.peerName);
        } else {
            // Decoding and encoding a camera's picture takes long: never on
            // the interface's thread. Later paths wait, so that the
            // messages keep the order of the paths.
            preparing_ = true;
            // This object may be destroyed while the worker runs. The result is therefore posted
            // to qApp, and the pointer is tested on the interface's thread, where no destruction
            // can come between the test and the call.
            QPointer<MediaSending> self(this);
            QThreadPool::globalInstance()->start([self, next] {
                const PreparedPhoto photo = PreparedPhoto::fromFile(next.path);
                QMetaObject::invokeMethod(
                    qApp,
                    [self, next, photo] {
                        if (self) {
                            self->photoPrepared(next, photo);
                        }
                    },
                    Qt::QueuedConnection);
            });
        }
    }
}

// Asked twice for a photo, when it leaves the queue and when its pictures are ready, because the
// mode can change in between. True means that the file is dropped; the chat shows nothing of it,
// and the log line tells why. Peers that take plain messages in either mode are exempt, while an
// unknown peer is not.
bool MediaSending::queuedUnderOtherMode(const Queued& queued) {
    if (queued.securityMode == Xmpp::Session::securityMode()) {
        return false;
    }
    const Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(queued.peerName);
    if (peer && alwaysPlain(*peer)) {
        return false;
    }
    LOG_WARNING(QStringLiteral("%1 not sent to %2: the security mode changed since it was chosen")
                    .arg(QFileInfo(queued.path).fileName(), queued.peerName));
    return true;
}

void MediaSending::photoPrepared(const Queued& queued, const PreparedPhoto& photo) {
    // Has to come before both calls of sendNextQueued below, which would find the flag still set
    // and leave the rest of the queue waiting.
    preparing_ = false;
    if (queuedUnderOtherMode(queued)) {
        sendNextQueued();
        return;
    }
    if (photo.problem.isEmpty()) {
        sendPrepared(photo, queued.peerName, queued.replyTo, queued.attention);
    } else {
        // What does not read as a picture still reaches the peer unchanged.
        LOG_WARNING(QStringLiteral("%1 is no readable picture (%2): sent as a file").arg(queued.path, photo.problem));
        sendDocumentFile(queued.path, queued.attention, queued.replyTo, queued.peerName);
    }
    sendNextQueued();
}

// Builds the message without storing or showing it, so a null result leaves no trace in the chat.
// An unknown peer or a type without a factory gives null.
Message* MediaSending::makeMessage(int type, const Xmpp::Attachment& attachment, const QString& peerName,
                                   const QString& replyTo, bool attention) {
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(type);
    if (!peer || !factory) {
        LOG_ERROR(QStringLiteral("%1 not sent: no chat %2").arg(attachment.srcUri, peerName));
        return nullptr;
    }
    factory->setAttachment(attachment);
    factory->setWith(peerName);
    factory->setAttention(attention);
    Message* message = factory->create();
    if (!message) {
        return nullptr;
    }
    if (alwaysPlain(*peer)) {
        // Security is only taken away here; for other peers the value that the factory gave stays.
        message->setSecurity(false);
    }
    Outgoing::quoteReplyTarget(message, replyTo);
    return message;
}

void MediaSending::showMessage(const QString& peerName, Message* message) {
    Outgoing::store(peerName, message);
    if (History* history = Histories::findOrInsert(peerName, 0)) {
        history->addNewMessage(message, MessageAddMode::Incoming);
    }
}

// startUpload finds the files through these records alone, so they must be written before it is
// called. Without a thumbnail no record is made under the thumbnail's key.
void MediaSending::keepLocalCopies(const QString& messageId, const QString& filePath, const QString& thumbPath) {
    Local::setLocalFilePath(messageId, LocalFileRecord::fromPath(filePath));
    if (!thumbPath.isEmpty()) {
        Local::setLocalFilePath(thumbKey(messageId), LocalFileRecord::fromPath(thumbPath));
    }
}

QString MediaSending::sendMessage(int type, const Xmpp::Attachment& attachment, const QString& peerName,
                                  const QString& replyTo, bool attention, const QString& filePath,
                                  const QString& thumbPath) {
    if (filePath.isEmpty()) {
        LOG_ERROR(QStringLiteral("%1 not sent to %2: no file").arg(attachment.srcUri, peerName));
        return QString();
    }
    Message* message = makeMessage(type, attachment, peerName, replyTo, attention);
    if (!message) {
        return QString();
    }
    const QString id = message->uniqueId();
    // Before the item is made, so that it shows the local copies.
    keepLocalCopies(id, filePath, thumbPath);
    showMessage(peerName, message);
    // The message is in the chat by now, so an upload that does not start marks it as failed
    // instead of taking it back. The id is returned all the same; an empty result means that no
    // message was added.
    if (!startUpload(message)) {
        fail(id);
    }
    emit messageAdded(id);
    return id;
}

// Puts the message into the chat first and leaves the upload to photoMade. The attachment holds
// placeholder values for what is unknown yet; width and height must already be those of the
// finished photo, so that the item keeps its size when the pictures arrive.
QString MediaSending::sendPhotoLater(const QSize& size, const QString& peerName, const QString& replyTo,
                                     bool attention, std::function<PreparedPhoto()> prepare) {
    Xmpp::Attachment attachment;
    attachment.srcUri = QStringLiteral("photo.jpg");
    attachment.mimeType = QStringLiteral("image/jpeg");
    attachment.width = size.width();
    attachment.height = size.height();
    Message* message = makeMessage(Message::Image, attachment, peerName, replyTo, attention);
    if (!message) {
        return QString();
    }
    const QString id = message->uniqueId();
    // Shown at once at its size, with the loading dots until its pictures
    // are made.
    auto* pending = new PendingPicture(size);
    // The record is made before the item, with the placeholder as its full picture and no
    // thumbnail, so that the item finds it when showMessage adds the message.
    PhotoRecord* record = App::photoSet(id, message->timestamp().toLongLong(), nullptr, nullptr, pending);
    record->adopt(pending);
    showMessage(peerName, message);
    // Entered before the worker starts: uploading() counts the message from here on, and cancel()
    // takes the id out again to have the result ignored.
    preparingPhotos_.insert(id);
    QPointer<MediaSending> self(this);
    // prepare() is called in the inner lambda's capture, so it runs on the worker, before the call
    // is posted. Just the finished result crosses to the interface's thread, and mutable allows
    // moving it on from there.
    QThreadPool::globalInstance()->start([self, id, prepare = std::move(prepare)] {
        // Moved on, so that the interface thread holds the only copy of the
        // pixels and its pixmaps take them without copying.
        QMetaObject::invokeMethod(
            qApp,
            [self, id, photo = prepare()]() mutable {
                if (self) {
                    self->photoMade(id, std::move(photo));
                }
            },
            Qt::QueuedConnection);
    });
    emit messageAdded(id);
    return id;
}

void MediaSending::photoMade(const QString& messageId, PreparedPhoto photo) {
    if (!preparingPhotos_.remove(messageId)) {
        // Cancelled meanwhile.
        return;
    }
    // The message is looked up again by its id, since it may have been deleted while the worker
    // was busy.
    Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    if (!message) {
        return;
    }
    if (!photo.problem.isEmpty()) {
        LOG_ERROR(QStringLiteral("photo %1 to %2 not sent: %3").arg(messageId, message->with(), photo.problem));
        fail(messageId);
        return;
    }
    message->setAttachment(photoAttachment(message->attachment(), photo));
    keepLocalCopies(messageId, photo.fullPath, photo.thumbPath);
    if (PhotoRecord* record = App::photoRecordById(messageId)) {
        // The pixels are at hand: the item does not read its files again.
        Image* thumb = imageFromPixmap(QPixmap::fromImage(std::move(photo.thumb)), "JPG");
        Image* full = imageFromPixmap(QPixmap::fromImage(std::move(photo.full)), "JPG");
        // The placeholder is remembered before the record's pointer is overwritten and dropped
        // last, so that the record does not point to a picture already gone. The thumbnail serves
        // as the medium picture too and is adopted once.
        Image* pending = record->full;
        record->thumb = thumb;
        record->medium = thumb;
        record->full = full;
        record->adopt(thumb);
        record->adopt(full);
        record->drop(pending);
    }
    // Repaints the item, which now has its real pictures, whether or not the upload starts below.
    onProgress(messageId);
    if (!startUpload(message)) {
        fail(messageId);
    }
}

// True means that the message needs no more from the caller: its upload has begun, was under way
// already, or waits for the peer's keys. After false the callers mark it as failed. The message
// must have its local file recorded beforehand.
bool MediaSending::startUpload(Message* message) {
    FileUploader* media = uploader();
    const QString id = message->uniqueId();
    const QString peerName = message->with();
    const LocalFileRecord file = Local::localFilePath(id, true);
    if (!media || file.isEmpty()) {
        LOG_ERROR(QStringLiteral("upload of %1 not started: %2").arg(id, media ? "its file is gone" : "no uploader"));
        return false;
    }
    std::optional<SecureFileState> secure;
    if (message->security()) {
        Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
        if (!manager) {
            return false;
        }
        if (!manager->hasPeerKeyBundle(peerName)) {
            // Never in the clear: it goes up once the bundle is here.
            if (!park_ || !park_(peerName, id)) {
                // Nobody would remember the message until the keys arrive, so it counts as failed.
                return false;
            }
            // The bundle is asked for after parking, so that the message is already waiting when
            // the answer comes. The id is not in uploads_ during the wait; uploadAgain goes
            // through all of this again from the start.
            manager->queryPeerKeyBundle(peerName);
            return true;
        }
        SecureFileState state;
        const bool group = App::isUserIdPairString(peerName);
        // In a group both sides of the key state are the group's name, and member tells which user
        // is sending. Between two people, ann writing to bob gives ann's address, bob's address
        // and an empty member.
        const QString self = group ? peerName : Xmpp::e2eAddressOf(Xmpp::Session::currentUsername());
        const QString other = group ? peerName : Xmpp::e2eAddressOf(peerName);
        const QString member = group ? Xmpp::e2eAddressOf(Xmpp::Session::currentUsername()) : QString();
        if (!e2eNewMessageState(Xmpp::Session::keyStore(), self, other, &state.state, member)) {
            LOG_ERROR(QStringLiteral("no key state for the secure file %1 to %2").arg(id, peerName));
            return false;
        }
        secure = state;
    }
    const LocalFileRecord thumb = Local::localFilePath(thumbKey(id), true);
    // For a plain message secure is empty, and the thumbnail's path is empty when none was
    // recorded. A refusal counts as success if the id is in uploads_, so asking twice does not
    // mark a running upload as failed.
    if (!media->uploadMedia(uploadKind(message->type()), peerName, id, file.path, thumb.path, QImage(), secure)) {
        // Already on its way.
        return uploads_.contains(id);
    }
    // Entered once the uploader has taken the file. From here on its signals for this id are
    // heeded.
    uploads_.insert(id);
    setUploadStatus(message, 0);
    return true;
}

// A photo still being prepared counts as uploading. Files waiting in queue_ have no message yet,
// and a message parked for its keys is not counted.
bool MediaSending::uploading(const QString& messageId) const {
    return uploads_.contains(messageId) || preparingPhotos_.contains(messageId);
}

// Uses the stored message and its recorded files again, so the chat gets no second message. A
// secure file gets a fresh key state. Unlike sendMessage, this reports a failed start to the
// caller as false.
bool MediaSending::uploadAgain(const QString& messageId) {
    Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    if (!message) {
        return false;
    }
    if (!startUpload(message)) {
        fail(messageId);
        return false;
    }
    return true;
}

// A worker preparing a photo is not interrupted; photoMade ignores its result because the id is
// gone. For a running upload the id is removed before the uploader is told, so a failure signalled
// in answer does not mark the message as failed. The message itself stays as it is.
void MediaSending::cancel(const QString& messageId) {
    preparingPhotos_.remove(messageId);
    if (uploads_.remove(messageId) && connected_) {
        connected_->cancelMedia(messageId);
    }
}

void MediaSending::onReady(const QString& messageId, const QString& fid, const QString& thumbfid,
                           qint64 cloudRealSize) {
    // Lets a result through once, and not after a cancel or for an upload that was not started
    // here.
    if (!uploads_.remove(messageId)) {
        return;
    }
    Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    App::MainWidgetSeam* main = App::mainWidget();
    if (!message || !main) {
        return;
    }
    Xmpp::Attachment attachment = message->attachment();
    attachment.key = fid;
    attachment.thumbKey = thumbfid;
    // The size is what went up, not what the file had when its message was
    // made: a plain file is checked against it, a secure one inflates no
    // further than it.
    if (const std::optional<SecureFileState> state = connected_ ? connected_->mediaKeyState(messageId) : std::nullopt) {
        attachment.encryptHead = state->state.toJson();
        // For a secure file this is the size before encryption: a file of 1000 bytes is announced
        // as 1000, even though what was uploaded may be longer. The key state goes along in the
        // attachment's head.
        attachment.size = storedSize(state->plainSize);
    } else {
        attachment.size = storedSize(cloudRealSize);
    }
    // Without an uploaded thumbnail the message must not announce the size of one, even if a local
    // thumbnail had set it.
    if (thumbfid.isEmpty()) {
        attachment.thumbSize = 0;
    }
    // The attachment must be set first, because recordStoredPlace reads it back from the message.
    // Dispatching comes last, when the message carries its keys and sizes.
    message->setAttachment(attachment);
    recordStoredPlace(message);
    setUploadStatus(message, 1);
    main->dispatchMessage(Histories::findOrInsert(message->with(), 0), message, message->attention());
}

void MediaSending::onFailed(const QString& messageId) {
    // A cancelled upload has left uploads_ already, so its failure is neither logged nor shown.
    if (uploads_.remove(messageId)) {
        LOG_WARNING(QStringLiteral("upload of %1 failed").arg(messageId));
        fail(messageId);
    }
}

// The one place where a message is marked as failed. The main widget is told even when the message
// has left the store. The message and its file records are kept, which lets uploadAgain try once
// more.
void MediaSending::fail(const QString& messageId) {
    if (Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId)) {
        setUploadStatus(message, -1);
    }
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        main->onSendMessageResult(kSendFailed, messageId);
    }
}

// Keeps no figure of its own: it just has the item repainted, if the chat has one for this
// message. photoMade and setUploadStatus use it for the same purpose.
void MediaSending::onProgress(const QString& messageId) {
    App::MainWidgetSeam* main = App::mainWidget();
    Message* message = Xmpp::XmppMessageStorage::instance()->message(messageId);
    if (main && message) {
        if (App::MessageItem* item = App::histItemById(message->with(), messageId)) {
            main->repaintHistoryItem(message->with(), item);
        }
    }
}

// Copies the place of the uploaded file from the attachment into the media record. Photos fall
// under default and are left alone. The record must exist, since its pointer is used without a
// test.
void MediaSending::recordStoredPlace(const Message* message) {
    const QString id = message->uniqueId();
    const Xmpp::Attachment attachment = message->attachment();
    const bool secure = message->security();
    switch (message->type()) {
    case Message::Video: App::takeStoredPlace(*App::videoRecordById(id), attachment, secure); break;
    case Message::File: App::takeStoredPlace(*App::documentRecordById(id), attachment, secure); break;
    case Message::Audio: App::takeStoredPlace(*App::audioRecordById(id), attachment, secure); break;
    default: break;
    }
}

// Status 0 is set when an upload begins, 1 when it is done and -1 when it failed. Photos have no
// such field here and are merely repainted. For the other types the media record must exist
// already, which is why sendMessage shows the message before it starts the upload.
void MediaSending::setUploadStatus(Message* message, int status) {
    const QString id = message->uniqueId();
    switch (message->type()) {
    case Message::Video: App::videoRecordById(id)->file.status = status; break;
    case Message::File: App::documentRecordById(id)->file.status = status; break;
    case Message::Audio: App::audioRecordById(id)->file.status = status; break;
    default: break;
    }
    onProgress(id);
}
