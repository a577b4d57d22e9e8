#pragma once

#include "history/records/media_loads.h"
#include "storage/cloudfilekey.h"
#include "storage/localfilerecord.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class AudioFileDownloder;
class Image;
class NormalCloudFileLoader;
class VelkCloudFileDownloader;

// The media a message shows, described once however many items show it.
// The application's registries own the records and keep one per media id;
// items keep plain pointers. A date of 0 means the record has no data yet.
// At most one download runs per record; every start cancels the running
// one first, and a loader is never deleted inside its own signals (it is
// stopped, then deleted on the event loop). GUI thread only.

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
    // The reply bar's picture: the thumbnail scaled to the bar's height.
    // Blank while there is no thumbnail or it is still loading (its load is
    // started then, and the next call tries again).
    Image* replyPreview();

    QString id;
    qint64 date;
    Image* thumb;
    Image* replyPreviewImage;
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
    ~ThumbnailedFile();
    // Drops the decoded pixels of the thumbnail and the reply preview.
    void forget();
    // The local copy; on refresh a copy that changed on disk gives way to
    // the one the local file table keeps for the id.
    const LocalFileRecord& localFile(bool refresh);
    // Stops the running download, leaving no file of it and no location;
    // unless keepRequest the open-after-download request goes too.
    void cancel(bool keepRequest);
    // The owner of the loader's signals ends the download with it: a done
    // loader's file becomes the local copy (remembered for the id), and the
    // loader goes.
    void finish();

    QString id;
    qint64 date = 0;
    Image* thumb;
    Image* replyPreviewImage;
    qint64 size = 0;
    RecordFile file;
    VelkCloudFileDownloader* loader = nullptr;

protected:
    // Starts a download into target. A file already there stays until the
    // download succeeded: the transfer writes beside it and puts its file
    // in place at the end.
    void startDownload(const QString& target, const QString& locationTag,
                       std::function<void(VelkCloudFileDownloader*)> MediaLoadHooks::*progress,
                       std::function<void(VelkCloudFileDownloader*, bool)> MediaLoadHooks::*failed);
};

class VideoRecord : public ThumbnailedFile {
public:
    using ThumbnailedFile::ThumbnailedFile;
    // Downloads the video into target.
    void save(const QString& target);
    // As PhotoRecord::replyPreview.
    Image* replyPreview();

    int duration = 0;
    int width = 0;
    int height = 0;
};

class AudioRecord {
public:
    // Everything but the id empty or zero; nothing is looked up.
    explicit AudioRecord(const QString& id);
    ~AudioRecord();
    AudioRecord(const AudioRecord&) = delete;
    AudioRecord& operator=(const AudioRecord&) = delete;

    // The local copy becomes the one the local file table keeps for the id
    // (a voice message downloaded, or recorded and sent, in an earlier run).
    void takeKnownCopy();
    // As ThumbnailedFile::localFile.
    const LocalFileRecord& localFile(bool refresh);
    // The in-memory content, shared; empty when the content is only a file.
    QByteArray bytes() const { return data; }
    // Downloads the voice message into target, or into a fresh file of the
    // user's cache folder when target is empty.
    void startDownload(const QString& target);
    // As ThumbnailedFile::cancel; without keepRequest the loaded bytes go
    // back to 0 too.
    void cancel(bool keepRequest);
    // The downloader's success: its file becomes the local copy (also
    // remembered for the id) and its bytes are read in.
    void downloadFinished();

    QString id;
    qint64 date = 0;
    qint64 size = 0;
    QString mimeType;
    int duration = 0;
    qint64 loadedBytes = 0;
    QByteArray data;
    RecordFile file;
    AudioFileDownloder* downloader = nullptr;

private:
    // The cache file claimed for the download under way, gone again unless
    // the download fills it.
    void releaseCacheFile();
    QString claimedCacheFile_;
};

// The folder of the voice messages downloaded without a target.
QString voiceCacheFolder();

// The new-message sound, built on its first use from the resource
// ":/audio/art/ring.mp3" and kept for the whole process; any thread may ask.
AudioRecord* messageSoundRecord();

// What a song file tells of itself.
struct SongInfo {
    QString performer;
    QString title;
    int duration = 0;
};

class DocumentRecord : public ThumbnailedFile {
public:
    using ThumbnailedFile::ThumbnailedFile;
    // Downloads the document into target; a file already there is replaced
    // once the download succeeded, and kept when it fails or is cancelled.
    void save(const QString& target);
    // As PhotoRecord::replyPreview; it also waits until the thumbnail knows
    // its size.
    Image* replyPreview();

    // 2 is a song.
    int kind = 0;
    QString fileName;
    QString mimeType;
    QByteArray data;
    // Only for a song.
    std::unique_ptr<SongInfo> song;
};

// The records the audio player's slots hold, the current ones and those
// it moved past; each slot keeps its record until another track takes it.
struct PlayerHeldRecords {
    std::vector<AudioRecord*> voices;
    std::vector<DocumentRecord*> songs;
};

// The file of a group vote or review.
class AttachmentRecord {
public:
    // A non-empty key looks the local copy up at once.
    AttachmentRecord(const QString& id, const QString& fileName, const QString& key);
    ~AttachmentRecord();
    AttachmentRecord(const AttachmentRecord&) = delete;
    AttachmentRecord& operator=(const AttachmentRecord&) = delete;

    // As ThumbnailedFile::localFile.
    const LocalFileRecord& localFile(bool refresh);
    // Downloads into target. prepare is given the new loader to connect its
    // signals to before it starts.
    void startLoad(const QString& target, const std::function<void(NormalCloudFileLoader*)>& prepare);
    // As ThumbnailedFile::cancel; without keepRequest the request flag goes
    // back to 0.
    void cancelLoad(bool keepRequest);
    // As ThumbnailedFile::finish.
    void finish();

    QString id;
    QString fileName;
    qint64 date = 0;
    int status = 1;
    int request = 0;
    CloudFileKey cloudKey;
    LocalFileRecord location;
    NormalCloudFileLoader* loader = nullptr;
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
