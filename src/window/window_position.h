#pragma once

#include "platform/native_window.h"
#include "storage/settingsvalues.h"

#include <QRect>
#include <QSize>

// The saved window position of the settings file, kept relative to the
// monitor it was saved on, which is known by the CRC-32 of its name.
namespace WindowPosition {

// CRC-32 of the monitor's name in a 64-byte field of UTF-16 (32 characters,
// zero-filled after the name; a longer name is cut).
qint32 monitorCrc(const QString &name);

// The rectangle to open at: the saved one on its monitor when that monitor
// is still there, leaves the minimum size in its work area and holds the
// corner and the right edge 10 pixels inside; otherwise the default size
// centred in the available area.
QRect restored(const Local::WindowPosition &saved, const QVector<Platform::Monitor> &monitors,
               const QRect &available, const QSize &defaultSize, const QSize &minimumSize);

// The record to save for the window's rectangle and state on its nearest
// monitor; a maximized window keeps the earlier rectangle.
Local::WindowPosition saved(const Local::WindowPosition &before, const QRect &window, bool maximized,
                            const Platform::Monitor *monitor);

}  // namespace WindowPosition
