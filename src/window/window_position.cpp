#include "window/window_position.h"

#include "core/hashing.h"

#include <cstring>

namespace WindowPosition {

qint32 monitorCrc(const QString &name) {
    const int kFieldChars = 32;
    char16_t field[kFieldChars];
    std::memset(field, 0, sizeof(field));
    const int length = qMin(name.size(), kFieldChars);
    std::memcpy(field, name.utf16(), size_t(length) * sizeof(char16_t));
    return qint32(hashCrc32(field, sizeof(field)));
}

QRect restored(const Local::WindowPosition &saved, const QVector<Platform::Monitor> &monitors,
               const QRect &available, const QSize &defaultSize, const QSize &minimumSize) {
    // Centred; a window larger than the area starts at its top-left corner,
    // so that the title bar is never above or left of the screen.
    QRect result(available.x() + qMax(0, (available.width() - defaultSize.width()) / 2),
                 available.y() + qMax(0, (available.height() - defaultSize.height()) / 2), defaultSize.width(),
                 defaultSize.height());
    if (!saved.width || !saved.height) {
        return result;
    }
    for (const Platform::Monitor &monitor : monitors) {
        if (monitorCrc(monitor.name) != saved.monitor) {
            continue;
        }
        const QRect &work = monitor.workArea;
        if (work.width() < minimumSize.width() || work.height() < minimumSize.height()) {
            return result;
        }
        // Saved against the monitor's whole rectangle, so a taskbar at the
        // top or left does not move the window at every start; only the
        // top edge is kept out of the taskbar. The sums are taken wide: a
        // damaged file's values must not wrap round onto the screen.
        const qint64 left = qint64(monitor.geometry.x()) + saved.x;
        const qint64 top = qMax(qint64(monitor.geometry.y()) + saved.y, qint64(work.y()));
        // The sizes the window takes: never below its minimum.
        const int width = qMin(qMax(int(saved.width), minimumSize.width()), work.width());
        const int height = qMin(qMax(int(saved.height), minimumSize.height()), work.height());
        const qint64 workRight = qint64(work.x()) + work.width();
        const qint64 workBottom = qint64(work.y()) + work.height();
        // The window may hang over the left edge, but a strip of it stays on
        // the work area: a window wholly beside it could not be reached to
        // be dragged back.
        if (left < workRight - 10 && left + width > work.x() + 10 && top < workBottom - 10) {
            result = QRect(int(left), int(top), width, height);
        }
        return result;
    }
    return result;
}

Local::WindowPosition saved(const Local::WindowPosition &before, const QRect &window, bool maximized,
                            const Platform::Monitor *monitor) {
    Local::WindowPosition result = before;
    if (maximized) {
        result.maximized = 1;
    } else {
        result.x = window.x();
        result.y = window.y();
        result.width = window.width();
        result.height = window.height();
        result.maximized = 0;
        if (monitor) {
            result.x -= monitor->geometry.x();
            result.y -= monitor->geometry.y();
        }
    }
    if (monitor) {
        result.monitor = monitorCrc(monitor->name);
    }
    return result;
}

}  // namespace WindowPosition
