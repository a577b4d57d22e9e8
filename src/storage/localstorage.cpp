#include "storage/localstorage.h"

#include "storage/localstorageinternal.h"
#include "storage/mapfile.h"
#include "storage/mapwritemanager.h"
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
