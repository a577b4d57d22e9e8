#pragma once

#include <QString>

// The tray's tool tip: "<title>: <nickname>", then the department's and
// the group's names on lines of their own, each cut to 15 characters and
// "..." when longer; empty names are left out.
QString trayToolTipText(const QString &title, const QString &nickname, const QString &department,
                        const QString &group);
