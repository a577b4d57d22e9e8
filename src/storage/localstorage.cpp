#include "storage/localstorage.h"

#include "storage/keyedfiles.h"
#include "storage/localstorageinternal.h"
#include "storage/mapfile.h"
#include "storage/mapwritemanager.h"
#include "storage/recenthashtags.h"
#include "storage/storagepaths.h"
#include "storage/taskqueue.h"
#include "storage/usermap.h"

namespace Local {
namespace {

constexpr int kStorageQueueIdleMs = 5000;

MapWriteManager* manager = nullptr;
TaskQueue* queue = nullptr;

}  // namespace

MapWriteManager* mapWriteManager() {
    return manager;
}

void start() {
    if (manager) {
        return;
    }
    manager = new MapWriteManager();
    queue = new TaskQueue(nullptr, kStorageQueueIdleMs);
    setRunning(true);
}

void stop() {
    if (manager) {
        writeMap(WriteMapNow);
        if (manager->isPending()) {
            writeMap(WriteMapNow);
        }
        manager->cancel();
        delete manager;
        manager = nullptr;
        delete queue;
        queue = nullptr;
    }
    setRunning(false);
}

void finish() {
    if (queue) {
        queue->stop();
    }
    UserMap& map = userMap();
    // The files go before their keys: once the map forgets a key nothing
    // could find its file again.
    QList<FileKey> keys = map.draftsMap.values() + map.draftCursorsMap.values();
    for (const CachedImage& image : qAsConst(map.imagesMap)) {
        keys.append(image.first);
    }
    keys << map.userSettingsKey << map.recentHashtagsKey << map.legacyKey7 << map.legacyKey11;
    for (FileKey key : qAsConst(keys)) {
        if (key) {
            clearKey(key, FileOption::User | FileOption::Safe);
        }
    }
    // The lists outlive the file in memory: the next account of this run
    // would be offered them and have them written for it.
    forgetRecentHashtags();
    map.passKeySalt.clear();
    map.draftsMap.clear();
    map.draftCursorsMap.clear();
    map.imagesMap.clear();
    map.draftsNotReadMap.clear();
    map.userSettingsKey = 0;
    map.recentHashtagsKey = 0;
    map.legacyKey7 = 0;
    map.legacyKey11 = 0;
    map.changed = true;
    map.legacyAccount.clear();
    map.legacyCredential.clear();
    map.legacyMechanism.clear();
    writeMap(WriteMapNow);
}

TaskQueue* taskQueue() {
    return queue;
}

}  // namespace Local
