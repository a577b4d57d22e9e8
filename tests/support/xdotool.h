#pragma once

#include <QStringList>

// Runs xdotool with the arguments while the event loop goes on, so the
// window it acts on keeps answering; false when it failed or took over 10 s.
bool xdotool(const QStringList &arguments);
