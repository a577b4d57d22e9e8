#pragma once

#include <QString>

// The size and duration texts every screen shows for files, transfers and
// recordings. Integer arithmetic on 64 bits: tenths are cut, never rounded.

// "512 B", "1.0 KB", "12.3 MB".
QString formatSizeText(qint64 size);
// "3 / 40 KB", "1.5 / 12.0 MB": done is kept between 0 and total.
QString formatTransferProgressText(qint64 done, qint64 total);
// "512.0B", "1.5KB", "2.0GB": at most three steps up.
QString formatSizeTextGb(qint64 size);
// "00:07", "01:05", "1:02:05"; "00:00" for a length below 0.
QString formatDurationText(qint64 seconds);
// "00:12, 9.3 KB".
QString formatDurationAndSize(qint64 seconds, qint64 size);
// What stands between a played position and a duration: " / ".
QString durationSeparator();
