#pragma once

#include <QtGlobal>

// The clock's fixed starting point, read by the random seeding fallback.
struct ClockOrigin {
    qint64 startCounter;  // boot-time clock ticks (nanoseconds) at set-up
    double msPerTick;     // milliseconds per tick
};

// Sets the clock up on first use (thread-safe) and returns its origin.
const ClockOrigin& clockOrigin();
