/*
 * Goes through local dates rather than dividing by 24 hours, since a day with a clock change is
 * shorter or longer.
 */
#include "core/calendar_days.h"

#include <QDateTime>

bool isSameDay(qint64 a, qint64 b) {
    return QDateTime::fromMSecsSinceEpoch(a).date() == QDateTime::fromMSecsSinceEpoch(b).date();
}

qint64 dayStart(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).date().startOfDay().toMSecsSinceEpoch();
}
