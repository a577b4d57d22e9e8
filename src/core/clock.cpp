#include "core/clock.h"

#include <time.h>

#include <cstdlib>

#include "core/clock_origin.h"

namespace {

// Nanoseconds of the clock that also counts the time the machine slept, as
// the performance counter does on Windows: a timer due during a sleep is
// then due at once after it.
qint64 counterNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

ClockOrigin makeOrigin() {
    ClockOrigin origin;
    origin.msPerTick = 1e-6;
    origin.startCounter = counterNow();
    std::srand(static_cast<unsigned>(origin.startCounter & 0xFFFFFFFF));
    return origin;
}

// Sets the clock up while the program loads, before main runs.
[[maybe_unused]] const bool kSetUpAtLoad = (initMsClock(), true);

}  // namespace

const ClockOrigin& clockOrigin() {
    static const ClockOrigin origin = makeOrigin();
    return origin;
}

void initMsClock() {
    clockOrigin();
}

quint64 elapsedMs(bool) {
    const ClockOrigin& origin = clockOrigin();
    const double ms = static_cast<double>(counterNow() - origin.startCounter) * origin.msPerTick;
    return static_cast<quint64>(ms);
}
