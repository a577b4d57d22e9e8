#include "window/read_receipts_in_flight.h"

#include <QMutexLocker>

QStringList ReadReceiptsInFlight::admit(const QString& peerName, const QStringList& ids) {
    QMutexLocker lock(&mutex_);
    QStringList& flying = ids_[peerName];
    QStringList admitted;
    for (const QString& id : ids) {
        if (!flying.contains(id)) {
            flying.append(id);
            admitted.append(id);
        }
    }
    return admitted;
}

void ReadReceiptsInFlight::forget(const QString& peerName, const QString& id) {
    QMutexLocker lock(&mutex_);
    QStringList remaining = ids_.value(peerName);
    remaining.removeAll(id);
    ids_.insert(peerName, remaining);
}

QStringList ReadReceiptsInFlight::inFlight(const QString& peerName) const {
    QMutexLocker lock(&mutex_);
    return ids_.value(peerName);
}
