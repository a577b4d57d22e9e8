/*
 * Loads a cached picture in two steps: process does the reading and decoding away from the GUI
 * thread, finish delivers there. They are joined by result_, which is set only when the file
 * opened, parsed and held the expected key. finish takes an empty result_ as failure and lets the
 * subclass drop the entry through readFailed, but it calls the hook in either case, so a living
 * loader gets an answer.
 */
#include "storage/cachedloadtask.h"

#include "core/logs.h"
#include "images/read_image.h"
#include "storage/cloudfilecallback.h"
#include "storage/cloudimagecache.h"
#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/storagehooks.h"
#include "storage/usermap.h"

#include <QPixmap>

namespace Local {

// The loader is kept as a bare pointer and used only while its life token can still be locked. A
// null loader leaves the token empty, so nothing is delivered for it.
BaseCachedLoadTask::BaseCachedLoadTask(FileKey file, const CloudFileKey& key, CloudFileCallBack* loader,
                                       bool decodeImage)
    : file_(file),
      key_(key),
      decodeImage_(decodeImage),
      loader_(loader),
      loaderLife_(loader ? loader->lifeToken() : QWeakPointer<int>()) {}

BaseCachedLoadTask::~BaseCachedLoadTask() = default;

void BaseCachedLoadTask::process() {
    FileReadDescriptor file;
    if (!readEncryptedFile(file, file_, FileOption::User)) {
        return;
    }
    CloudFileKey stored;
    StoredImage image;
    if (!readData(file.stream, &stored, &image) || stored != key_) {
        return;
    }
    auto result = std::make_unique<CachedImageResult>();
    result->image = image;
    if (decodeImage_) {
        // Only a QImage here: pixmaps belong to the GUI thread.
        QByteArray format;
        // Bytes that do not decode are still a result, not a failure: the loader gets them with a
        // null pixmap and an empty format, and the cache entry stays.
        result->decoded = App::readImage(image.bytes, &format);
        if (!result->decoded.isNull()) {
            result->format = format;
        }
    }
    result_ = std::move(result);
}

void BaseCachedLoadTask::finish() {
    // These defaults are what the loader receives on failure: the unknown kind, no bytes and a
    // null pixmap.
    StoredImage image{unknownFileKind, QByteArray()};
    QByteArray format;
    QPixmap pixmap;
    if (result_) {
        image = result_->image;
        if (!result_->decoded.isNull()) {
            pixmap = QPixmap::fromImage(result_->decoded, Qt::ColorOnly);
        }
        if (!pixmap.isNull()) {
            format = result_->format;
        }
    } else {
        readFailed();
    }
    const auto& deliver = hooks().localLoaded;
    if (loaderLife_.toStrongRef() && deliver) {
        deliver(loader_, image, format, pixmap);
    }
}

CloudImageLoadTask::CloudImageLoadTask(FileKey file, const CloudFileKey& key, CloudFileCallBack* loader)
    : BaseCachedLoadTask(file, key, loader, true) {}

bool CloudImageLoadTask::readData(QDataStream& stream, CloudFileKey* key, StoredImage* image) {
    if (!readCloudImageRecord(stream, key, image)) {
        return false;
    }
    LOG_INFO(QStringLiteral("cloud image read from local: %1, %2, type %3, len %4")
                 .arg(key->first, key->second)
                 .arg(image->kind)
                 .arg(image->bytes.size()));
    return true;
}

void CloudImageLoadTask::readFailed() {
    UserMap& map = userMap();
    const auto entry = map.cloudImagesMap.find(qMakePair(key().first, key().second));
    // The entry may have been removed or given another file while the task waited; then neither it
    // nor its file is touched.
    if (entry == map.cloudImagesMap.end() || entry.value().first != file()) {
        return;
    }
    clearKey(file(), FileOption::User);
    // The size must be taken off before erase, which invalidates entry.
    map.cloudImagesSize -= entry.value().second;
    map.cloudImagesMap.erase(entry);
}

}  // namespace Local
