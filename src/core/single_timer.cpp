#include "core/single_timer.h"

#include "core/clock.h"

#include <climits>

namespace {

QPointer<QObject>& adjustSource() {
    static QPointer<QObject> source;
    return source;
}

}  // namespace

SingleTimer::SingleTimer(QObject* parent) : QTimer(parent) {
    setSingleShot(true);
    // A coarse timer may fire up to a twentieth of its interval off the due
    // time this one keeps.
    setTimerType(Qt::PreciseTimer);
    connectToAdjustSource();
}

void SingleTimer::setAdjustSource(QObject* source) {
    adjustSource() = source;
}

void SingleTimer::connectToAdjustSource() {
    QObject* source = adjustSource();
    if (!source || connectedTo_ == source) {
        return;
    }
    // By name: the application object lives in a library above this one.
    if (connect(source, SIGNAL(adjustSingleTimers()), this, SLOT(adjust()))) {
        connectedTo_ = source;
    }
}

void SingleTimer::start(int msec) {
    const int wait = qMax(msec, 0);
    due_ = elapsedMs(true) + static_cast<quint64>(wait);
    connectToAdjustSource();
    QTimer::start(wait);
}

void SingleTimer::startIfNotActive(int msec) {
    if (!isActive()) {
        start(msec);
        return;
    }
    const int remaining = remainingTime();
    if (remaining != 0 && msec >= remaining) {
        return;
    }
    if (remaining == 0 && msec >= 0) {
        start(1);
    } else if (msec < remaining) {
        start(msec);
    }
}

void SingleTimer::adjust() {
    if (!isActive()) {
        return;
    }
    const quint64 now = elapsedMs(true);
    const int left = due_ > now ? static_cast<int>(qMin<quint64>(due_ - now, INT_MAX)) : 0;
    QTimer::start(left);
}
