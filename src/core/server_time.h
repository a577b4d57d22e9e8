#pragma once

#include <QtGlobal>

// The clock against which stored second counts are measured: the machine's
// calendar time in seconds since 1970, cut to 32 bits, plus the offset the
// session learns from the server (0 until it sets one). Any thread.
qint32 serverTime();

// The server's clock minus the machine's, in seconds.
void setServerTimeOffset(qint32 seconds);
qint32 serverTimeOffset();
