/*
 * Adds a lock-guarded offset to the machine's clock.
 */
#include "core/server_time.h"

#include <QDateTime>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

QReadWriteLock offsetLock;
qint32 offset = 0;

}  // namespace

qint32 serverTime() {
    const auto now = static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
    QReadLocker locker(&offsetLock);
    // Unsigned addition wraps where signed overflow would be undefined; an offset of -5 becomes
    // 2^32 - 5 and still takes five seconds off.
    return static_cast<qint32>(now + static_cast<quint32>(offset));
}

void setServerTimeOffset(qint32 seconds) {
    QWriteLocker locker(&offsetLock);
    offset = seconds;
}

qint32 serverTimeOffset() {
    QReadLocker locker(&offsetLock);
    return offset;
}
