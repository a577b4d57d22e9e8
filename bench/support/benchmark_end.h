#pragma once

#include <functional>

// What a benchmark program made once for all its entries and has to undo
// when they are done (a local server it started, the folders it wrote):
// run by the program's main after the last entry, latest first, while the
// application object still stands.
void atBenchmarkEnd(std::function<void()> step);
