#pragma once

#include <QtGlobal>

// Clock, single-shot timers, random bytes and hashing: the small helpers
// every subsystem shares. The timer, random and hash parts have their own
// headers, included here so that callers need only this one.
#include "core/crypto_random.h"
#include "core/hashing.h"
#include "core/single_timer.h"

// Milliseconds since the clock was set up (at program load, by its first
// use), monotonic and unaffected by changes of the wall clock; the time the
// machine slept counts. Any thread.
// The flag is accepted for callers that pass one; it does not change the value.
quint64 elapsedMs(bool flag = false);

// Sets the clock up, and seeds the C library's random generator from it,
// unless that is done already. Thread-safe. The program runs it while it
// loads, so the clock's origin is the program's start.
void initMsClock();
