#pragma once

#include <QtGlobal>

// The thread callbacks of the crypto library for versions before 1.1.0,
// which lock nothing themselves: numbered static locks and dynamic locks
// backed by mutexes, and the calling thread's id. Later versions lock on
// their own; there they are not registered, and nothing calls them but
// the tests.

// A dynamic lock the library asked for; it holds it until it asks for its
// destruction.
struct OpenSslDynLock;

// Makes the static locks (none for a count of 0 or less) and, before 1.1.0,
// registers the five callbacks; the static one only when there are locks.
void initOpenSslLocks();
// Makes `count` static locks, replacing any earlier ones.
void createOpenSslLocks(int count);
// Ends the static locks; the static callback then does nothing.
void freeOpenSslLocks();

// Only bit 1 of a mode (lock) counts: every mode without it unlocks, and a
// read lock is as exclusive as a write lock. The file and line are not used.
void openSslLockingCallback(int mode, int number, const char *file, int line);
OpenSslDynLock *openSslCreateDynLock(const char *file, int line);
void openSslLockDynLock(int mode, OpenSslDynLock *lock, const char *file, int line);
// A null lock does nothing.
void openSslDestroyDynLock(OpenSslDynLock *lock, const char *file, int line);
// The calling thread as the library names it.
quintptr openSslThreadId();
