#pragma once

#include <QtGlobal>

// Calendar days of times in milliseconds since the epoch, in local time.
// Any thread.

// Both times fall on the same local calendar date.
bool isSameDay(qint64 a, qint64 b);

// The local midnight that starts the calendar date of the time, in ms since
// the epoch (negative before 1970).
qint64 dayStart(qint64 ms);
