#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

// The scales a set of style values is built for. On a high-density screen
// values stay at 100 % (scale 1) while sprites take their 200 % rectangles
// (spriteScale 4).
struct StyleScales {
    int scale = 1;
    int spriteScale = 1;
};

// A whole 100 % value at interface scale 1..4: the magnitude times the factor
// minus 0.01, rounded to nearest, with the sign kept (so halves go toward
// zero and negative values scale like positive ones).
int scaleStyleValue(int value, int scale);

QPoint scaleStylePoint(int x, int y, int scale);
QSize scaleStyleSize(int width, int height, int scale);
QMargins scaleStyleMargins(int left, int top, int right, int bottom, int scale);
