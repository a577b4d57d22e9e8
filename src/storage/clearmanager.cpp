/*
 * Runs queued deletions on a worker thread and reports each one. addTask queues a task under the
 * mutex; onStart takes the first, deletes without holding the lock, and then removes it from the
 * queue. working turns false under the same lock that finds the queue empty, so a task is either
 * run by the loop or refused by addTask, never lost between them. Before the last report the
 * manager is moved back to its owner's thread.
 */
#include "storage/clearmanager.h"

#include "core/logs.h"
#include "storage/filereaddescriptor.h"
#include "storage/mapfile.h"
#include "storage/storagepaths.h"
#include "storage/treedeletion.h"
#include "storage/usermap.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <mutex>

namespace Local {

namespace {

// No folder path means nothing to clear, which counts as success.
bool clearTempDownloads() {
    const QString path = tempDownloadsPath();
    return path.isEmpty() || deleteTreePermanently(path);
}

// The map stays: it holds the keys this user's data is read with. So do its
// other copies: this version's beside a later version's, and one set aside.
bool isMapCopy(const QString& name) {
    const QString beside = besideLaterVersion(QStringLiteral("map"));
    for (const QString& copy : {QStringLiteral("map0"), QStringLiteral("map1"), beside + "0", beside + "1"}) {
        // The dot keeps the match narrow: "map0" and "map0.x" are kept, "map05" is deleted.
        if (name == copy || name.startsWith(copy + QLatin1Char('.'))) {
            return true;
        }
    }
    return false;
}

bool clearUserFolder() {
    const QString base = userBasePath();
    if (base.isEmpty()) {
        return true;
    }
    bool result = true;
    const QStringList entries =
        QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (isMapCopy(name)) {
            continue;
        }
        // One failure does not stop the loop; the other entries are still deleted and the whole
        // task is reported as failed.
        if (!deleteTreePermanently(base + name)) {
            LOG_WARNING(QStringLiteral("could not clear %1 of the user folder").arg(name));
            result = false;
        }
    }
    return result;
}

// Makes the map stop naming files that are about to be deleted. addTask calls it with the mutex
// held, so it must not call addTask or hasTask: the mutex is not recursive.
void forgetClearedFiles() {
    UserMap& map = userMap();
    for (auto* table : {&map.draftsMap, &map.draftCursorsMap}) {
        if (!table->isEmpty()) {
            table->clear();
            map.changed = true;
        }
    }
    if (!map.imagesMap.isEmpty()) {
        map.imagesMap.clear();
        map.changed = true;
    }
    for (FileKey* key : {&map.legacyKey7, &map.legacyKey11, &map.recentHashtagsKey}) {
        if (*key != 0) {
            *key = 0;
            map.changed = true;
        }
    }
    writeMap(WriteMapSoon);
}

}  // namespace

struct ClearManager::Private {
    QThread* thread = new QThread;
    // Taken at construction, so the manager must be created on the thread it is to return to.
    QThread* ownerThread = QThread::currentThread();
    QList<int> tasks;
    std::mutex mutex;
    bool working = true;
};

ClearManager::ClearManager() : d_(std::make_unique<Private>()) {}

ClearManager::~ClearManager() {
    d_->thread->quit();
    // A thread cannot wait for itself, so the wait is left out when the manager is destroyed on
    // its own worker.
    if (d_->thread != QThread::currentThread()) {
        d_->thread->wait();
    }
    d_->thread->deleteLater();
}

QThread* ClearManager::workerThread() const { return d_->thread; }

bool ClearManager::addTask(int task) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    if (!d_->working) {
        return false;
    }
    // ClearAll covers the temporary downloads too, so it replaces what is queued and absorbs what
    // comes later: with 1 queued, ClearAll leaves only 0xFFFF, and adding 1 again returns true
    // without queueing it.
    if (!d_->tasks.isEmpty() && d_->tasks.first() == ClearAll) {
        return true;
    }
    if (task == ClearAll) {
        d_->tasks.clear();
        forgetClearedFiles();
        d_->tasks.append(ClearAll);
        return true;
    }
    if (!d_->tasks.contains(task)) {
        d_->tasks.append(task);
    }
    return true;
}

bool ClearManager::hasTask() {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return (!d_->tasks.isEmpty() && d_->tasks.first() == ClearAll) || d_->tasks.contains(ClearTempDownloads);
}

void ClearManager::onStart() {
    for (;;) {
        int task = 0;
        {
            std::lock_guard<std::mutex> lock(d_->mutex);
            if (d_->tasks.isEmpty()) {
                d_->working = false;
                break;
            }
            task = d_->tasks.first();
        }
        bool result = clearTempDownloads();
        if (task == ClearAll) {
            // clearUserFolder stands first so that it runs even when clearing the downloads
            // failed.
            result = clearUserFolder() && result;
        }
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(d_->mutex);
            // The queue may have changed during the deletion. If ClearAll replaced task 1
            // meanwhile, the first entry is no longer 1; it stays and runs in the next round.
            if (!d_->tasks.isEmpty() && d_->tasks.first() == task) {
                d_->tasks.removeFirst();
                if (d_->tasks.isEmpty()) {
                    d_->working = false;
                }
            }
            last = !d_->working;
        }
        // Must come before the report: the owner may delete the manager on receiving it, so after
        // the last emit no member is used.
        if (last) {
            finishWork();
        }
        void* manager = last ? this : nullptr;
        if (result) {
            emit succeed(task, manager);
        } else {
            emit failed(task, manager);
        }
        if (last) {
            return;
        }
    }
    // Reached when the queue was already empty at the start; the thread then ends without a
    // report.
    finishWork();
}

// The thread stops once this slot returns. The manager goes back to its
// owner's thread first: a later deletion posted to a stopped thread would
// never run.
void ClearManager::finishWork() {
    d_->thread->quit();
    if (thread() == QThread::currentThread()) {
        moveToThread(d_->ownerThread);
    }
}

}  // namespace Local
