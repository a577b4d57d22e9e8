#pragma once

#include <QString>

// The text with each emoji (as the emoji table recognises it: a surrogate
// pair, keycap, flag or joiner sequence with its variation selector and
// skin tone) replaced by `replacement`, for places that cannot draw the
// program's emoji pictures; everything else unchanged. Needs the emoji table
// built.
QString replaceEmoji(const QString &text, const QString &replacement);
