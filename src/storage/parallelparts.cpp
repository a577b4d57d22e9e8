/*
 * Shares out numbered parts through one atomic counter, from which the caller and its pool helpers
 * each draw the next part until none is left.
 */
#include "storage/parallelparts.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace Local {
namespace {

// Apart from the global pool, which long tasks (pictures, files) can fill.
struct PartsPool : QThreadPool {
    // One thread is left for the caller: 8 logical cores give 7, cut to 3; a single core gives 0,
    // raised to 1.
    PartsPool() { setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3)); }
};

QThreadPool& partsPool() {
    static PartsPool pool;
    return pool;
}

}  // namespace

bool runInParts(int parts, const std::function<bool(int part)>& work) {
    std::atomic<int> next{0};
    std::atomic<bool> allRan{true};
    const auto takeParts = [&] {
        for (int part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) {
            if (!work(part)) {
                allRan = false;
            }
        }
    };
    QThreadPool& pool = partsPool();
    QSemaphore helpersDone;
    const int wanted = std::min(parts - 1, pool.maxThreadCount());
    int helpers = 0;
    while (helpers < wanted && pool.tryStart([&] {
        takeParts();
        helpersDone.release();
    })) {
        ++helpers;
    }
    takeParts();
    // Helpers use this function's locals by reference, so it must not return before each has
    // released.
    helpersDone.acquire(helpers);
    return allRan;
}

}  // namespace Local
