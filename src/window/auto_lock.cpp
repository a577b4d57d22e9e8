/*
 * Compares the user's idle time with the lock delay and, while time is left, arms a single-shot
 * timer for the rest. The timer only emits checkRequested(); whoever receives it calls lockDue()
 * again, which locks or re-arms.
 */
#include "window/auto_lock.h"

#include "app/window_state.h"
#include "core/clock.h"
#include "platform/idle_time.h"

#include <limits>

namespace {

constexpr quint64 kLateCheckMs = 3000;

// The display's idle time outlives every user of it.
qint64 displayIdleMs() {
    static Platform::X11IdleTime display;
    return display.idleMs();
}

}  // namespace

AutoLock::AutoLock(QObject *parent, Clock clock, IdleSource idle) : QObject(parent) {
    setSources(std::move(clock), std::move(idle));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AutoLock::checkRequested);
}

void AutoLock::setSources(Clock clock, IdleSource idle) {
    clock_ = clock ? std::move(clock) : Clock([] { return elapsedMs(); });
    idle_ = idle ? std::move(idle) : IdleSource(displayIdleMs);
}

qint64 AutoLock::idleMs(quint64 now) const {
    const qint64 idle = idle_();
    if (idle >= 0) {
        return idle;
    }
    // The signed difference turns an action stamped later than now into a negative value, which
    // counts as no idle time.
    const qint64 since = qint64(now) - App::lastUserAction();
    return since > 0 ? since : 0;
}

bool AutoLock::lockDue(int delaySeconds) {
    const quint64 now = clock_();
    const qint64 idle = idleMs(now);
    // A negative delay counts as zero, which locks at once.
    const qint64 delay = qint64(qMax(delaySeconds, 0)) * 1000;
    if (idle >= delay) {
        return true;
    }
    // Zero means no check is pending. With a check due at 10000, a call at 13000 still re-arms and
    // one at 13001 locks.
    if (dueMs_ && now > dueMs_ + kLateCheckMs) {
        return true;
    }
    const qint64 left = delay - idle;
    dueMs_ = now + quint64(left);
    // A delay of weeks is checked again at the timer's longest wait.
    timer_.start(int(qMin<qint64>(left, std::numeric_limits<int>::max())));
    return false;
}
