#include "app/cloud_store_requests.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace App {
namespace {

QMutex requestsLock;
QHash<QString, qint64>& requests() {
    static QHash<QString, qint64> value;
    return value;
}

}  // namespace

void storeToVelkCloud(const QString& itemId, qint64 value) {
    QMutexLocker locker(&requestsLock);
    requests().insert(itemId, value);
}

qint64 takeCloudStoreRequest(const QString& itemId, bool remove) {
    QMutexLocker locker(&requestsLock);
    const auto found = requests().find(itemId);
    if (found == requests().end()) {
        return -1;
    }
    const qint64 value = found.value();
    if (remove) {
        requests().erase(found);
    }
    return value;
}

void cancelCloudStoreRequest(const QString& itemId) {
    QMutexLocker locker(&requestsLock);
    requests().remove(itemId);
}

}  // namespace App
