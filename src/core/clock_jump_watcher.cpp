/*
 * Compares three clocks at intervals to notice a sleep or a changed wall clock. The first
 * constructor delegates to the second, which takes the baseline readings, and only then starts the
 * timer that drives check. Each check measures from the previous one, so small drift does not add
 * up to a jump.
 */
#include "core/clock_jump_watcher.h"

#include "core/clock.h"
#include "core/logs.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <cstdlib>

namespace {

constexpr int kLookEveryMs = 2000;
// More than a busy event loop or a coarse timer puts between two looks.
constexpr qint64 kJumpMs = 1000;

}  // namespace

ClockJumpWatcher::ClockJumpWatcher(QObject* parent)
    : ClockJumpWatcher(Clocks{[] { return QDeadlineTimer::current().deadline(); },
                              [] { return qint64(elapsedMs()); },
                              [] { return QDateTime::currentMSecsSinceEpoch(); }},
                       parent) {
    connect(&timer_, &QTimer::timeout, this, &ClockJumpWatcher::check);
    timer_.start(kLookEveryMs);
}

ClockJumpWatcher::ClockJumpWatcher(Clocks clocks, QObject* parent) : QObject(parent), clocks_(std::move(clocks)) {
    takeReadings();
}

void ClockJumpWatcher::takeReadings() {
    lastTimers_ = clocks_.timers();
    lastElapsed_ = clocks_.elapsed();
    lastWall_ = clocks_.wall();
}

void ClockJumpWatcher::check() {
    const qint64 timers = clocks_.timers() - lastTimers_;
    const qint64 elapsed = clocks_.elapsed() - lastElapsed_;
    const qint64 wall = clocks_.wall() - lastWall_;
    takeReadings();
    // After a 60 s sleep within a 2 s interval, timers moved 2000 and elapsed 62000, so slept is
    // 60000. A wall clock set back an hour makes set about -3600000, hence the absolute values
    // below.
    const qint64 slept = elapsed - timers;
    const qint64 set = wall - timers;
    if (std::llabs(slept) <= kJumpMs && std::llabs(set) <= kJumpMs) {
        return;
    }
    LOG_INFO(QStringLiteral("the clocks jumped (slept %1 ms, wall clock moved %2 ms): single timers re-armed")
                 .arg(slept)
                 .arg(set));
    emit jumped();
}
