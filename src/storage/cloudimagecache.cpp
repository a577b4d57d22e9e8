/*
 * Keeps downloaded pictures in enciphered files and indexes them in the user map. writeCloudImage
 * finds or creates the entry for a cloud key, writes the record to the entry's file and adjusts
 * the running total cloudImagesSize. startCloudImageLoad looks the entry up and queues a
 * CloudImageLoadTask, which parses the file with readCloudImageRecord.
 */
#include "storage/cloudimagecache.h"

#include "core/logs.h"
#include "storage/cachedloadtask.h"
#include "storage/encrypteddescriptor.h"
#include "storage/filereaddescriptor.h"
#include "storage/filewritedescriptor.h"
#include "storage/keyedfiles.h"
#include "storage/localkeys.h"
#include "storage/localstorage.h"
#include "storage/localstorageinternal.h"
#include "storage/mapfile.h"
#include "storage/storagepaths.h"
#include "storage/taskqueue.h"
#include "storage/usermap.h"

#include <QDataStream>

namespace Local {
namespace {

// A length prefix (4), the kind (4) and the two texts' length fields (2 x 4,
// counted with the bytes' field as 12 in all); then the message key and the
// file's head and trailer.
constexpr int kRecordFields = 12;
constexpr int kFileOverhead = 44;

QPair<QString, QString> mapKey(const CloudFileKey& key) {
    return qMakePair(key.first, key.second);
}

}  // namespace

// Rounds the content up to whole 16-byte blocks and adds the overhead. For 100 bytes and two texts
// of 5 characters: 100 + 5 + 5 + 12 = 122, padded to 128, plus 44 gives 172. Texts count one per
// character, so this is an estimate.
qint32 cloudImageSizeEstimate(const CloudFileKey& key, const QByteArray& bytes) {
    const qint64 content = qint64(bytes.size()) + key.first.size() + key.second.size() + kRecordFields;
    return qint32(((content + 15) / 16) * 16 + kFileOverhead);
}

// The order must match readCloudImageRecord, and changing it makes files already cached
// unreadable.
void writeCloudImageRecord(QDataStream& stream, const CloudFileKey& key, const StoredImage& image) {
    stream << key.first << key.second << image.kind << image.bytes;
}

bool readCloudImageRecord(QDataStream& stream, CloudFileKey* key, StoredImage* image) {
    stream >> key->first >> key->second >> image->kind >> image->bytes;
    return checkStreamStatus(stream);
}

void writeCloudImage(const CloudFileKey& key, const StoredImage& image) {
    if (!mapWriteManager() || !isWorking(FileOption::User)) {
        return;
    }
    const qint32 size = cloudImageSizeEstimate(key, image.bytes);
    UserMap& map = userMap();
    auto entry = map.cloudImagesMap.find(mapKey(key));
    if (entry == map.cloudImagesMap.end()) {
        const FileKey file = genKey(FileOption::User);
        if (!file) {
            return;
        }
        // The new entry gets its size and is counted here, so the size check after the write finds
        // no difference and does not count it twice.
        entry = map.cloudImagesMap.insert(mapKey(key), CachedImage(file, size));
        map.cloudImagesSize += size;
        map.changed = true;
        writeMap(WriteMapSoon);
    }
    LOG_INFO(QStringLiteral("write cloud image %1, %2 type %3 length %4")
                 .arg(key.first, key.second)
                 .arg(image.kind)
                 .arg(image.bytes.size()));
    EncryptedDescriptor record(size);
    writeCloudImageRecord(record.stream, key, image);
    FileWriteDescriptor file(entry.value().first, FileOption::User);
    file.writeEncrypted(record, localKey());
    // An overwritten picture changes the total only by the difference: from 172 to 204 adds 32,
    // and a smaller picture takes some off.
    if (entry.value().second != size) {
        map.cloudImagesSize += size - entry.value().second;
        entry.value().second = size;
    }
    file.finish();
}

TaskId startCloudImageLoad(const CloudFileKey& key, CloudFileCallBack* loader) {
    TaskQueue* queue = taskQueue();
    const auto entry = userMap().cloudImagesMap.constFind(mapKey(key));
    if (!loader || !queue || entry == userMap().cloudImagesMap.constEnd()) {
        return nullptr;
    }
    // The task carries the file key as it is now. The entry can change before the task ends, which
    // is why CloudImageLoadTask::readFailed compares the two.
    return queue->addTask(new CloudImageLoadTask(entry.value().first, key, loader));
}

}  // namespace Local
