/*
 * Holds the pictures and local file copies behind photos, videos, documents, audio and
 * attachments. Records with pictures build on RecordPictures, which frees the images it has
 * adopted, while the shared blank image marks a picture not there yet. Local copies come from the
 * local file table and are checked against the disk when a caller asks for a refresh. Reply
 * previews are made on demand from the thumbnail.
 */
#include "history/records/media_records.h"

#include "gui/image.h"
#include "history/records/local_file_stamp.h"
#include "storage/localfilekeys.h"
#include "style/style_constants.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <mutex>

namespace {

// The copy the local file table keeps, with its size read afresh: the
// table holds sizes only up to 2 GiB.
LocalFileRecord knownCopy(const QString& id) {
    const LocalFileRecord known = Local::localFilePath(id, true);
    if (known.isEmpty()) {
        return known;
    }
    LocalFileRecord fresh = LocalFileRecord::fromPath(known.path);
    // The kind is carried over from the table's entry, as the fresh record is built from the path
    // alone.
    fresh.kind = known.kind;
    return fresh;
}

// The thumbnail scaled to the reply bar's height, made once it is loaded
// (and, with needsSize, knows its size); blank until then.
Image* scaledReplyPreview(RecordPictures& owner, Image* thumb, Image*& preview, bool needsSize) {
    Image* blank = blankImage();
    // A preview other than the blank one is already made and is returned as it is, so scaling
    // happens once.
    if (preview != blank || !thumb || thumb == blank) {
        return preview;
    }
    if (!thumb->isLoaded()) {
        // Returns the blank preview for now; a later call finds the thumbnail loaded and goes on
        // to scale it.
        thumb->requestLoad(false, false);
        return preview;
    }
    if (needsSize && (thumb->width() <= 0 || thumb->height() <= 0)) {
        return preview;
    }
    const int w = qMax(thumb->width(), 1);
    const int h = qMax(thumb->height(), 1);
    const int side = historyReplyBarSize.height();
    // A wide picture is scaled to the bar's height: 200 by 100 with a side of 30 asks for 60 by
    // 30. Others pass the side alone.
    const QPixmap& scaled = w > h ? thumb->pix(side * w / h, side) : thumb->pix(side);
    preview = imageFromPixmap(scaled, "PNG");
    // The new image belongs to the record from here on and is freed with it.
    owner.adopt(preview);
    return preview;
}

const QString kMessageSoundId = QStringLiteral("4b0f6a2e-93d1-4c57-8e2a-7f5d1c3b9a60");
const QString kMessageSoundResource = QStringLiteral(":/audio/art/ring.mp3");

// Looks the copy up again only when a refresh is asked for and the file no longer matches the
// disk. The reference is to the record's own field, so a later refresh can change what it shows.
const LocalFileRecord& refreshed(LocalFileRecord& location, const QString& id, bool refresh) {
    if (refresh && !LocalFileStamp::matchesDisk(location)) {
        location = knownCopy(id);
    }
    return location;
}

}  // namespace

RecordPictures::~RecordPictures() = default;

void RecordPictures::adopt(Image* image) {
    // Adopting an image twice would free it twice, hence the ownership test.
    if (image && !owns(image)) {
        owned_.emplace_back(image);
    }
}

bool RecordPictures::owns(const Image* image) const {
    return std::any_of(owned_.begin(), owned_.end(), [image](const auto& held) { return held.get() == image; });
}

// Erasing the holder frees the image, so the record's fields must not go on pointing to it. An
// image that is not owned is left alone.
void RecordPictures::drop(Image* image) {
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [image](const auto& held) { return held.get() == image; }),
                 owned_.end());
}

void RecordPictures::forgetPictures(std::initializer_list<Image*> pictures) {
    Image* blank = blankImage();
    for (Image* picture : pictures) {
        // The blank image is shared between records, so one record must not make it forget its
        // pixels.
        if (picture && picture != blank) {
            picture->forget();
        }
    }
}

PhotoRecord::PhotoRecord(const QString& id, qint64 date, Image* thumb, Image* medium, Image* full)
    : id(id), date(date), thumb(thumb), replyPreviewImage(blankImage()), medium(medium), full(full) {}

void PhotoRecord::forget() {
    forgetPictures({thumb, replyPreviewImage, medium, full});
}

Image* PhotoRecord::replyPreview() {
    return scaledReplyPreview(*this, thumb, replyPreviewImage, false);
}

ThumbnailedFile::ThumbnailedFile(const QString& id)
    : id(id), thumb(blankImage()), replyPreviewImage(blankImage()) {
    // Looked up at construction, so a file saved earlier is known without a refresh.
    file.location = knownCopy(id);
}

void ThumbnailedFile::forget() {
    forgetPictures({thumb, replyPreviewImage});
}

Image* VideoRecord::replyPreview() {
    return scaledReplyPreview(*this, thumb, replyPreviewImage, false);
}

Image* DocumentRecord::replyPreview() {
    // Documents wait until the thumbnail has a real size; photos and videos go ahead and count a
    // missing side as 1.
    return scaledReplyPreview(*this, thumb, replyPreviewImage, true);
}

const LocalFileRecord& ThumbnailedFile::localFile(bool refresh) {
    return refreshed(file.location, id, refresh);
}

const LocalFileRecord& AttachmentRecord::localFile(bool refresh) {
    return refreshed(location, id, refresh);
}

AudioRecord::AudioRecord(const QString& id) : id(id) {}

// The built-in message sound as an ordinary audio record, made on the first call and kept until
// the program ends. call_once lets several threads ask at once and still get the same record.
AudioRecord* messageSoundRecord() {
    static std::once_flag once;
    static AudioRecord* sound = nullptr;
    std::call_once(once, [] {
        sound = new AudioRecord(kMessageSoundId);
        sound->date = QDateTime::currentMSecsSinceEpoch();
        sound->duration = 1;
        sound->file.openOnSaveId = kMessageSoundId;
        sound->file.cloudKey = {kMessageSoundId, kMessageSoundId + QLatin1Char('_') + kMessageSoundResource};
        QFile resource(kMessageSoundResource);
        // If the resource cannot be opened the record is still returned, with no data and a size
        // of 0.
        if (resource.open(QIODevice::ReadOnly)) {
            sound->data = resource.readAll();
        }
        sound->size = sound->data.size();
    });
    return sound;
}

// Audio records do not look for a copy when constructed, so this or a refresh through localFile
// has to do it.
void AudioRecord::takeKnownCopy() {
    file.location = knownCopy(id);
}

const LocalFileRecord& AudioRecord::localFile(bool refresh) {
    return refreshed(file.location, id, refresh);
}

AttachmentRecord::AttachmentRecord(const QString& id, const QString& fileName, const QString& key)
    : id(id), fileName(fileName), cloudKey{id, key} {
    // An attachment without a key starts with no location, though localFile(true) would still
    // search by id.
    if (!key.isEmpty()) {
        location = knownCopy(id);
    }
}

WebPageRecord::WebPageRecord(const QString& id, int kind, const QString& url, const QString& icon,
                             const QString& appName, const QString& title, const QString& description,
                             const QString& thumbnail, int displayed)
    : id(id), kind(kind), url(url), icon(icon), appName(appName), title(title), description(description),
      thumbnail(thumbnail), displayed(displayed) {}
