#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until the condition holds or the time is up; false on
// a time-out.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets the event loop run for a while.
inline void settle(int ms) {
    waitFor([] { return false; }, ms);
}
