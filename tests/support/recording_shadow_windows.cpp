/*
 * Appends one text line per strip call to a shared log, in call order, so tests compare exact
 * strings.
 */
#include "support/recording_shadow_windows.h"

bool RecordingShadowWindows::createStrip(int index) {
    log << QStringLiteral("create %1").arg(index);
    // The attempt is logged even when it is told to fail; failAt at -1 lets every index from 0 up
    // succeed.
    return index != failAt;
}

void RecordingShadowWindows::destroyStrip(int index) {
    log << QStringLiteral("destroy %1").arg(index);
}

void RecordingShadowWindows::showStrip(int index, const QRect &r, const QImage &bitmap) {
    log << QStringLiteral("show %1 at %2,%3 %4x%5 from %6x%7")
               .arg(index)
               .arg(r.x())
               .arg(r.y())
               .arg(r.width())
               .arg(r.height())
               .arg(bitmap.width())
               .arg(bitmap.height());
}

void RecordingShadowWindows::moveStrip(int index, const QPoint &p) {
    log << QStringLiteral("move %1 to %2,%3").arg(index).arg(p.x()).arg(p.y());
}
