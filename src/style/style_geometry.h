#pragma once

#include <QRect>
#include <QSize>

// Size of a sprite in interface pixels: each side divided by intRetinaFactor,
// rounded half away from zero.
QSize logicalSize(const QRect &sprite);

// A rectangle of inner's logical size centred in outer (halves truncated).
QRect centerRect(const QRect &outer, const QRect &inner);
