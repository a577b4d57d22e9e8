#pragma once

#include <QString>

// The gallery's history page: the service lines (day separators, a tips
// line, the unread bar) and every kind of message bubble with its status
// label and corner pictures, painted offscreen from a scratch store and
// written as service-<scale>.png and bubbles-<scale>.png into the folder.
// 0 on success.
int writeHistoryPages(const QString& folder, int scalePercent);
