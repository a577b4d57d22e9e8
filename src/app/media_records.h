#pragma once

#include <QString>

class AudioRecord;
class AttachmentRecord;
class DocumentRecord;
class Image;
class PhotoRecord;
class VideoRecord;
class WebPageRecord;

namespace Xmpp {
struct Attachment;
}

// One media record per id and kind, owned here and shared by everything
// that shows or loads that media. By-id calls create empty records; set
// calls fill a record that has no date yet; from-attachment calls build
// the pictures of a message's attachment. GUI thread only.
namespace App {

PhotoRecord* photoRecordById(const QString& id);
VideoRecord* videoRecordById(const QString& id);
AudioRecord* audioRecordById(const QString& id);
DocumentRecord* documentRecordById(const QString& id);
AttachmentRecord* attachmentRecordById(const QString& id);
WebPageRecord* webPageById(const QString& id);

// The values of a video or document set call.
struct FileValues {
    QString key;
    qint64 size = 0;
    bool encrypted = false;
    QString encryptHead;
    qint64 date = 0;
    Image* thumb = nullptr;  // null: the blank image
};

// Also keeps the photo among the 50 most recently used with pictures.
PhotoRecord* photoSet(const QString& id, qint64 date, Image* thumb, Image* medium, Image* full);
VideoRecord* videoSet(const QString& id, const FileValues& values, int width, int height, int duration);
DocumentRecord* documentSet(const QString& id, const FileValues& values, const QString& fileName);
AudioRecord* audioSet(const QString& id, const FileValues& values, const QString& mimeType, int duration);

// The record (video, document or voice message) takes where the store keeps
// its file and how it is enciphered from its message's attachment, as a set
// call does: a sent file's record, made before the upload, once it finished.
template <typename Record>
void takeStoredPlace(Record& record, const Xmpp::Attachment& attachment, bool secure);

// id is the message's unique id, secure its end-to-end flag and date its
// time. A record that keeps its earlier pictures keeps no new ones either.
PhotoRecord* photoFromAttachment(const QString& id, const Xmpp::Attachment& attachment, bool secure, qint64 date);
VideoRecord* videoFromAttachment(const Xmpp::Attachment& attachment, const QString& id, bool secure, qint64 date);
DocumentRecord* documentFromAttachment(const Xmpp::Attachment& attachment, const QString& id, bool secure,
                                       qint64 date);
AudioRecord* audioFromAttachment(const QString& id, const Xmpp::Attachment& attachment, bool secure, qint64 date,
                                 const QString& mimeType);

// New records the caller owns; not registered.
WebPageRecord* webPageFromShare(const QString& id, const QString& content);
WebPageRecord* webPageFromArticle(const QString& id, const Xmpp::Attachment& attachment);
QString articleSiteName(const QString& url);

// A new cloud image the caller owns; it reports width × height until its
// picture has been fetched.
Image* cloudImage(const QString& id, const QString& key, qint32 size, bool secure, const QString& encryptHead,
                  int width, int height);

// Every photo, video and document drops its decoded pictures; the records
// stay.
void forgetMedia();
// At log-out: deletes every record but the attachments and the voice
// messages and songs the player's slots hold.
void clearStorage();
// Deletes every chat history, which ends with clearStorage; without the
// histories the records are cleared here all the same, before the pictures
// they show are released.
void clearHistories();

}  // namespace App
