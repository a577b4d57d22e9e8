#pragma once

#include <functional>

// What a benchmark program made once for all its entries and has to undo
// when they are done (a local server it started, the folders it wrote):
// run by the program's main after the last entry, latest first, while the
// application object still stands.
void atBenchmarkEnd(std::function<void()> step);

// One T for every entry of the program, made at its first use; after the
// last entry `before` runs (when given) and the T is deleted.
template <class T>
T &madeForTheRun(void (*before)() = nullptr)
{
    static T *made = [before] {
        auto *t = new T;
        atBenchmarkEnd([t, before] {
            if (before)
                before();
            delete t;
        });
        return t;
    }();
    return *made;
}
