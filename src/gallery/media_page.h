#pragma once

#include <QString>

// The gallery's media page: every media kind of a message, received and
// sent, in a one-to-one chat and a group, quoting another message, painted
// offscreen as media-<scale>.png and again selected as
// media-selected-<scale>.png into the folder. 0 on success.
int writeMediaPage(const QString& folder, int scalePercent);
