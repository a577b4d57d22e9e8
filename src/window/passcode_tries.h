#pragma once

#include <QtGlobal>

#include <functional>

// The flood guard of the lock screen: the wrong passcodes since the last
// right one and the time of the last of them, kept in memory for the whole
// process (a lock screen made again finds them) and lost on restart. GUI
// thread only.
namespace PasscodeTries {

using Clock = std::function<quint64()>;

// Milliseconds on the clock the guard reads; elapsedMs unless a test set
// another one (an empty clock restores it).
quint64 now();
void setClock(Clock clock);

int failures();
// Up to two wrong passcodes may be tried at once; from the third on, the
// next try waits 5 s more per failure, at most 30 s. A clock that went back
// allows a try.
bool canTry();
void recordFailure();
// A right passcode.
void reset();

}  // namespace PasscodeTries
