#pragma once

#include "style/style_constants.h"

#include <QString>

#include <functional>

// Interface scales as the tests name them; kHighDensity is a screen with a
// device pixel ratio of 2 (the interface then runs at 100 %).
enum TestScale { k100 = 1, k125 = 2, k150 = 3, k200 = 4, kHighDensity = 5 };

// Sets the screen facts for `scale` and runs the style start-up.
void startStylesAt(int scale, bool rightToLeft = false);

// Values rendered as text so one table can hold numbers, rectangles,
// points, sizes, margins and colours alike.
QString show(double value);
QString show(const QRect &sprite); // "x y w h"
QString show(const QPoint &point);
QString show(const QSize &size);
QString show(const QMargins &margins);
QString show(const StyleColor &color); // "#RRGGBBAA"

struct StyleCase {
    int scale;
    const char *what;
    std::function<QString()> value;
    const char *expected;
};

// Runs every case at its scale and reports each mismatch by name.
void checkStyleCases(const std::vector<StyleCase> &cases);
