#include "style/style_geometry.h"

#include "style/style_screen.h"

#include <cmath>

QSize logicalSize(const QRect &sprite) {
    const double factor = intRetinaFactor;
    return QSize(int(std::round(sprite.width() / factor)), int(std::round(sprite.height() / factor)));
}

QRect centerRect(const QRect &outer, const QRect &inner) {
    const QSize size = logicalSize(inner);
    return QRect(outer.left() + (outer.width() - size.width()) / 2,
                 outer.top() + (outer.height() - size.height()) / 2, size.width(), size.height());
}
