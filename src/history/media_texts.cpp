/*
 * Turns byte counts and seconds into the short texts shown for files, transfers and recordings,
 * using integer division throughout so that a figure is cut to what has been fully reached.
 */
#include "history/media_texts.h"

#include "lang/langfunctions.h"
#include "lang/langtext.h"

namespace {

constexpr qint64 kKilobyte = 1024;
constexpr qint64 kMegabyte = 1024 * 1024;

QString tenths(qint64 value, qint64 unit) {
    // Multiplying first keeps one decimal in the integer: 1536 bytes in KB give 15, shown as
    // "1.5", and 2047 give 19, shown as "1.9".
    const qint64 v = value * 10 / unit;
    return QStringLiteral("%1.%2").arg(v / 10).arg(v % 10);
}

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString formatSizeText(qint64 size) {
    if (size >= kMegabyte) {
        return tenths(size, kMegabyte) + QStringLiteral(" MB");
    }
    if (size >= kKilobyte) {
        return tenths(size, kKilobyte) + QStringLiteral(" KB");
    }
    return QString::number(size) + QStringLiteral(" B");
}

QString formatTransferProgressText(qint64 done, qint64 total) {
    // The inner qMax keeps the upper bound from falling below the lower one when total is
    // negative.
    done = qBound<qint64>(0, done, qMax<qint64>(total, 0));
    QString ready, whole, unit;
    // The unit follows total alone, so both figures share it: 512 KB of 2 MB reads 0.5 and 2.0.
    if (total >= kMegabyte) {
        ready = tenths(done, kMegabyte);
        whole = tenths(total, kMegabyte);
        unit = QStringLiteral("MB");
    } else if (total >= kKilobyte) {
        ready = QString::number(done / kKilobyte);
        whole = QString::number(total / kKilobyte);
        unit = QStringLiteral("KB");
    } else {
        ready = QString::number(done);
        whole = QString::number(total);
        unit = QStringLiteral("B");
    }
    return lng_save_downloaded(lt_ready_tag, ready, lt_total_tag, whole, lt_mb_tag, unit);
}

QString formatSizeTextGb(qint64 size) {
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    // v counts tenths of the current unit, so 10240 is 1024 whole units. 1536 starts as 15360, is
    // divided once to 15 and reads "1.5KB".
    qint64 v = size * 10;
    int step = 0;
    // The limit on step keeps the index inside units; 5120 GB therefore stays "5120.0GB".
    while (v >= 10240 && step < 3) {
        v /= 1024;
        ++step;
    }
    return QStringLiteral("%1.%2").arg(v / 10).arg(v % 10) + QLatin1String(units[step]);
}

QString formatDurationText(qint64 seconds) {
    // A peer states the length of what it sends: one below 0 is no time,
    // not a string of minus signs.
    seconds = qMax<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds - hours * 3600) / 60;
    const QString rest = twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds % 60);
    // Hours appear only when there are some, and without padding: 3725 seconds split into 1, 2 and
    // 5 and give "1:02:05".
    return hours ? QString::number(hours) + QLatin1Char(':') + rest : rest;
}

QString formatDurationAndSize(qint64 seconds, qint64 size) {
    return lng_duration_and_size(lt_duration_tag, formatDurationText(seconds), lt_size_tag, formatSizeText(size));
}

QString durationSeparator() {
    return QStringLiteral(" / ");
}
