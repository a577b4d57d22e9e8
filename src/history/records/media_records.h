#pragma once

#include "storage/cloudfilekey.h"
#include "storage/localfilerecord.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class Image;

// The media a message shows, described once however many items show it.
// The application's registries own the records and keep one per media id;
// items keep plain pointers. A date of 0 means the record has no data yet.
// GUI thread only.

// The pictures of a record: blank until filled. Images of the shared
// image cache (local files, the blank one) belong to that cache; the cloud
// images a record was given to keep are its own and die with it.
class RecordPictures {
public:
    RecordPictures() = default;
    RecordPictures(const RecordPictures&) = delete;
    RecordPictures& operator=(const RecordPictures&) = delete;

    void adopt(Image* image);
    bool owns(const Image* image) const;
    // Deletes an owned picture that the record no longer shows.
    void drop(Image* image);

protected:
    ~RecordPictures();
    // Drops the decoded pixels of each picture but the blank one.
    static void forgetPictures(std::initializer_list<Image*> pictures);

private:
    std::vector<std::unique_ptr<Image>> owned_;
};

class PhotoRecord : public RecordPictures {
public:
    PhotoRecord(const QString& id, qint64 date, Image* thumb, Image* medium, Image* full);
    // Drops the decoded pixels of the four pictures; they reload on use.
    void forget();

    QString id;
    qint64 date;
    Image* thumb;
    Image* replyPreview;
    Image* medium;
    Image* full;
};

// Where a file record's file lies: in the store under (id, key) and maybe
// already on disk.
struct RecordFile {
    CloudFileKey cloudKey;
    LocalFileRecord location;
    bool encrypted = false;
    QString encryptHead;
    // 1 ready, -1 the last download failed.
    int status = 1;
    // 0 nothing, 1 open the file when it arrives, -1 offer to open it with.
    int openOnSave = 0;
    QString openOnSaveId;
};

// A video or document: a file with a thumbnail.
class ThumbnailedFile : public RecordPictures {
public:
    // The location is the local copy known for the id.
    explicit ThumbnailedFile(const QString& id);
    // Drops the decoded pixels of the thumbnail and the reply preview.
    void forget();
    // The local copy; on refresh a copy that changed on disk gives way to
    // the one the local file table keeps for the id.
    const LocalFileRecord& localFile(bool refresh);

    QString id;
    qint64 date = 0;
    Image* thumb;
    Image* replyPreview;
    int size = 0;
    RecordFile file;
};

class VideoRecord : public ThumbnailedFile {
public:
    using ThumbnailedFile::ThumbnailedFile;

    int duration = 0;
    int width = 0;
    int height = 0;
};

class AudioRecord {
public:
    // Everything but the id empty or zero; nothing is looked up.
    explicit AudioRecord(const QString& id);

    // As ThumbnailedFile::localFile.
    const LocalFileRecord& localFile(bool refresh);
    // The in-memory content, shared; empty when the content is only a file.
    QByteArray bytes() const { return data; }

    QString id;
    qint64 date = 0;
    qint64 size = 0;
    QString mimeType;
    int duration = 0;
    int loadedBytes = 0;
    QByteArray data;
    RecordFile file;
};

class DocumentRecord : public ThumbnailedFile {
public:
    using ThumbnailedFile::ThumbnailedFile;

    // 2 is a song.
    int kind = 0;
    QString fileName;
    QString mimeType;
    QByteArray data;
};

// The file of a group vote or review.
class AttachmentRecord {
public:
    // A non-empty key looks the local copy up at once.
    AttachmentRecord(const QString& id, const QString& fileName, const QString& key);
    // As ThumbnailedFile::localFile.
    const LocalFileRecord& localFile(bool refresh);

    QString id;
    QString fileName;
    qint64 date = 0;
    int status = 1;
    int request = 0;
    CloudFileKey cloudKey;
    LocalFileRecord location;
};

// A link preview or a shared web page.
class WebPageRecord {
public:
    WebPageRecord(const QString& id, int kind, const QString& url, const QString& icon, const QString& appName,
                  const QString& title, const QString& description, const QString& thumbnail, int displayed);

    QString id;
    // 0 photo, 1 video, 2 profile, 3 anything else.
    int kind;
    QString url;
    QString icon;
    QString appName;
    QString title;
    QString description;
    QString thumbnail;
    // The share media count the record as shown only at 0.
    int displayed;
    PhotoRecord* photo = nullptr;
};
