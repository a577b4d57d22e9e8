#include "history/records/media_records.h"

#include "gui/image.h"
#include "history/records/local_file_stamp.h"
#include "storage/localfilekeys.h"

#include <algorithm>

namespace {

LocalFileRecord knownCopy(const QString& id) {
    return Local::localFilePath(id, true);
}

const LocalFileRecord& refreshed(LocalFileRecord& location, const QString& id, bool refresh) {
    if (refresh && !LocalFileStamp::matchesDisk(location)) {
        location = knownCopy(id);
    }
    return location;
}

}  // namespace

RecordPictures::~RecordPictures() = default;

void RecordPictures::adopt(Image* image) {
    if (image && !owns(image)) {
        owned_.emplace_back(image);
    }
}

bool RecordPictures::owns(const Image* image) const {
    return std::any_of(owned_.begin(), owned_.end(), [image](const auto& held) { return held.get() == image; });
}

void RecordPictures::drop(Image* image) {
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(), [image](const auto& held) { return held.get() == image; }),
                 owned_.end());
}

void RecordPictures::forgetPictures(std::initializer_list<Image*> pictures) {
    Image* blank = blankImage();
    for (Image* picture : pictures) {
        if (picture && picture != blank) {
            picture->forget();
        }
    }
}

PhotoRecord::PhotoRecord(const QString& id, qint64 date, Image* thumb, Image* medium, Image* full)
    : id(id), date(date), thumb(thumb), replyPreview(blankImage()), medium(medium), full(full) {}

void PhotoRecord::forget() {
    forgetPictures({thumb, replyPreview, medium, full});
}

ThumbnailedFile::ThumbnailedFile(const QString& id)
    : id(id), thumb(blankImage()), replyPreview(blankImage()) {
    file.location = knownCopy(id);
}

void ThumbnailedFile::forget() {
    forgetPictures({thumb, replyPreview});
}

const LocalFileRecord& ThumbnailedFile::localFile(bool refresh) {
    return refreshed(file.location, id, refresh);
}

const LocalFileRecord& AttachmentRecord::localFile(bool refresh) {
    return refreshed(location, id, refresh);
}

AudioRecord::AudioRecord(const QString& id) : id(id) {}

const LocalFileRecord& AudioRecord::localFile(bool refresh) {
    return refreshed(file.location, id, refresh);
}

AttachmentRecord::AttachmentRecord(const QString& id, const QString& fileName, const QString& key)
    : id(id), fileName(fileName), cloudKey{id, key} {
    if (!key.isEmpty()) {
        location = knownCopy(id);
    }
}

WebPageRecord::WebPageRecord(const QString& id, int kind, const QString& url, const QString& icon,
                             const QString& appName, const QString& title, const QString& description,
                             const QString& thumbnail, int displayed)
    : id(id), kind(kind), url(url), icon(icon), appName(appName), title(title), description(description),
      thumbnail(thumbnail), displayed(displayed) {}
