#pragma once

#include "core/single_timer.h"

#include <QObject>

#include <functional>

// When the window locks itself after the user was idle for the auto-lock
// delay: the due time of the next check and the timer that runs it. The
// clock and the idle time can be replaced (tests). GUI thread.
class AutoLock : public QObject {
    Q_OBJECT

public:
    // Milliseconds on one monotonic scale.
    using Clock = std::function<quint64()>;
    // Milliseconds the person has been idle; negative when it cannot tell,
    // and then the time since the window's last recorded user action counts.
    using IdleSource = std::function<qint64()>;

    // Defaults: the program's clock and the X display's idle time.
    explicit AutoLock(QObject *parent = nullptr, Clock clock = Clock(), IdleSource idle = IdleSource());

    void setSources(Clock clock, IdleSource idle);
    // The window's clock and the user's idle time (the last recorded user
    // action standing in when the display cannot tell), for every part of
    // the window that asks.
    quint64 now() const { return clock_(); }
    qint64 idleNow() const { return idleMs(clock_()); }
    // True when the window is to lock now: idle for the delay, or a check
    // due more than 3 s ago (the machine slept). Otherwise the timer is armed
    // for the idle time still missing.
    bool lockDue(int delaySeconds);
    // The window locked: no check is due.
    void clearDue() { dueMs_ = 0; }

    quint64 dueMs() const { return dueMs_; }
    const SingleTimer &timer() const { return timer_; }

signals:
    void checkRequested();

private:
    qint64 idleMs(quint64 now) const;

    Clock clock_;
    IdleSource idle_;
    SingleTimer timer_;
    quint64 dueMs_ = 0;
};
