#include "window/passcode_tries.h"

#include "core/clock.h"

namespace PasscodeTries {
namespace {

constexpr int kFreeTries = 3;
constexpr quint64 kWaitStepMs = 5000;
constexpr int kLongestWaitSteps = 6;

int failureCount = 0;
quint64 lastFailureMs = 0;

Clock &clock() {
    static Clock instance;
    return instance;
}

}  // namespace

quint64 now() {
    return clock() ? clock()() : elapsedMs();
}

void setClock(Clock clock) {
    PasscodeTries::clock() = std::move(clock);
}

int failures() {
    return failureCount;
}

bool canTry() {
    if (failureCount < kFreeTries) {
        return true;
    }
    const quint64 wait = kWaitStepMs * quint64(qMin(failureCount - kFreeTries + 1, kLongestWaitSteps));
    return now() - lastFailureMs >= wait;
}

void recordFailure() {
    ++failureCount;
    lastFailureMs = now();
}

void reset() {
    failureCount = 0;
}

}  // namespace PasscodeTries
