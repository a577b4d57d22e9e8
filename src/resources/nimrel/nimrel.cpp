#include "nimrel.h"

#ifdef _WIN32
#include <windows.h>
#endif

int nnimrel = 0;

int fnnimrel() {
    return 42;
}

Cnimrel::Cnimrel() = default;

Cnimrel& Cnimrel::operator=(const Cnimrel&) {
    return *this;
}

#ifdef _WIN32
// Every attach and detach is accepted; the library has nothing to set up.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
#endif
