#pragma once

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

// The read receipts sent and not yet answered, per peer. An id enters when
// its receipt goes out and leaves when its result comes back, so a chat
// reported read twice sends each receipt once, and a failed one is sent
// again by the next report. The lock is held only inside these calls.
class ReadReceiptsInFlight {
public:
    // The ids not yet in flight for the peer, which are in flight from now.
    QStringList admit(const QString& peerName, const QStringList& ids);
    // Every occurrence of the id leaves the peer's list.
    void forget(const QString& peerName, const QString& id);
    QStringList inFlight(const QString& peerName) const;

private:
    mutable QMutex mutex_;
    QMap<QString, QStringList> ids_;
};
