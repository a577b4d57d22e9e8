#pragma once

#include <functional>

namespace Local {

// Runs work(0) .. work(parts - 1), each once, on the calling thread and on up
// to three threads kept for this; returns once all have run, true when every
// call returned true. The calling thread takes parts too, so the work never
// waits for a thread to become free, and no part runs after the return. A
// single part runs on the calling thread alone.
bool runInParts(int parts, const std::function<bool(int part)>& work);

}  // namespace Local
