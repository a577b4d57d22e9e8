#pragma once

#include <QString>
#include <QtGlobal>

// A second copy of the program brings the running one to the front once it
// answered with its process id: the top-level window of that process whose
// title is the application's title, alone or followed by the unread count
// in parentheses, is activated through the window manager (EWMH).

// Whether a window title is the running copy's: the application title taken
// as plain text (a language file may put "(", "+" or "?" in it), then
// optionally blanks and a number in parentheses. Titles of 1024 characters
// or more never are.
bool isRunningInstanceTitle(const QString& windowTitle, const QString& appTitle);

// Asks the window manager of the X display that DISPLAY names to activate
// the first such window of the process. False without a display, a window
// manager's client list or a matching window.
bool psActivateRunningInstance(quint64 processId, const QString& appTitle);
