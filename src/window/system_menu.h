#pragma once

#include "platform/native_window.h"

// Brings the window's system menu in line with its state: close is enabled
// and the default, the command the state makes pointless is disabled, the
// other two of minimize, maximize and restore are enabled, anything else is
// disabled; separators, items without an id and the default item stay.
// An item that cannot be read or written drops the menu for good.
void syncSystemMenu(Platform::NativeWindow &native, Qt::WindowState state);
