/*
 * Keeps three process-wide values in plain variables, without locks or change signals, so readers
 * have to ask again to notice a change.
 */
#include "app/window_state.h"

namespace App {
namespace {

bool wide = true;
qint64 lastAction = 0;
bool locked = false;

}  // namespace

bool wideMode() { return wide; }
void setWideMode(bool value) { wide = value; }
qint64 lastUserAction() { return lastAction; }
void setLastUserAction(qint64 ms) { lastAction = ms; }
bool desktopLocked() { return locked; }
void setDesktopLocked(bool value) { locked = value; }

}  // namespace App
