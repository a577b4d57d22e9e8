#include "style/style_scaling.h"

#include <cmath>

int scaleStyleValue(int value, int scale) {
    static const double factors[] = {1., 1., 1.25, 1.5, 2.};
    if (value == 0 || scale <= 1 || scale > 4) {
        return value;
    }
    const int scaled = int(std::floor(std::fabs(value * factors[scale]) - 0.01 + 0.5));
    return value < 0 ? -scaled : scaled;
}

QPoint scaleStylePoint(int x, int y, int scale) {
    return QPoint(scaleStyleValue(x, scale), scaleStyleValue(y, scale));
}

QSize scaleStyleSize(int width, int height, int scale) {
    return QSize(scaleStyleValue(width, scale), scaleStyleValue(height, scale));
}

QMargins scaleStyleMargins(int left, int top, int right, int bottom, int scale) {
    return QMargins(scaleStyleValue(left, scale), scaleStyleValue(top, scale),
                    scaleStyleValue(right, scale), scaleStyleValue(bottom, scale));
}
