#include "core/clock.h"

#include <chrono>

#include "core/clock_origin.h"

namespace {

qint64 counterNow() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

ClockOrigin makeOrigin() {
    using Period = std::chrono::steady_clock::period;
    ClockOrigin origin;
    origin.msPerTick = 1000.0 * Period::num / Period::den;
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
