#include "style_test_support.h"

#include "style/style_screen.h"
#include "style/style_startup.h"

#include <gtest/gtest.h>

void startStylesAt(int scale, bool rightToLeft) {
    const bool highDensity = scale == kHighDensity;
    screenScale = highDensity ? 1 : scale;
    configuredScale = 0;
    retinaFlag = highDensity;
    retinaFactor = highDensity ? 2. : 1.;
    intRetinaFactor = highDensity ? 2 : 1;
    rtlFlag = rightToLeft;
    startStyles();
}

QString show(double value) {
    return QString::number(value);
}

QString show(const QRect &sprite) {
    return QStringLiteral("%1 %2 %3 %4").arg(sprite.x()).arg(sprite.y()).arg(sprite.width()).arg(sprite.height());
}

QString show(const QPoint &point) {
    return QStringLiteral("%1 %2").arg(point.x()).arg(point.y());
}

QString show(const QSize &size) {
    return QStringLiteral("%1 %2").arg(size.width()).arg(size.height());
}

QString show(const QMargins &margins) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(margins.left())
        .arg(margins.top())
        .arg(margins.right())
        .arg(margins.bottom());
}

QString show(const StyleColor &color) {
    if (color.isNull()) {
        return QStringLiteral("null");
    }
    const QColor &c = color.color();
    // Padded to eight digits so that leading zeros survive: red 0, green 10, blue 255 and alpha
    // 255 give #000AFFFF.
    return QStringLiteral("#%1").arg(styleColorKey(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()),
                                                   uint8_t(c.alpha())),
                                     8, 16, QLatin1Char('0')).toUpper();
}

void checkStyleCases(const std::vector<StyleCase> &cases) {
    for (const StyleCase &c : cases) {
        startStylesAt(c.scale);
        EXPECT_EQ(c.value().toStdString(), c.expected) << c.what << " at scale " << c.scale;
    }
    // The style globals outlive this call, so they go back to 100 % for whatever runs next.
    startStylesAt(k100);
}
