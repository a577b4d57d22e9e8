#pragma once

#include <QtGlobal>

// Process-wide values the main window keeps and the pages read. GUI thread.
namespace App {

// True while the window is at least the wide-layout width: the pages lay
// themselves out in two columns. True at start.
bool wideMode();
void setWideMode(bool wide);

// When the user last pressed a key, a mouse button or touched the screen,
// in milliseconds of the process clock; the idle check falls back to it.
qint64 lastUserAction();
void setLastUserAction(qint64 ms);

// Set while the desktop session is locked; a user action clears it.
bool desktopLocked();
void setDesktopLocked(bool locked);

}  // namespace App
