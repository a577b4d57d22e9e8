#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// Placing text and pictures by an offset from the left or the right edge of
// a line `outerWidth` wide. Text baselines sit at y plus the current font's
// ascent.

void paintTextFromLeft(QPainter &p, int x, int y, int outerWidth, const QString &text, int textWidth = -1);
// A textWidth below 0 is measured with the painter's font.
void paintTextFromRight(QPainter &p, int right, int y, int outerWidth, const QString &text, int textWidth = -1);

// `from` is in device pixels; the picture is drawn at its logical size.
void placePixmapFromLeft(QPainter &p, int x, int y, int outerWidth, const QPixmap &pixmap, const QRect &from);
void placePixmapFromRight(QPainter &p, int right, int y, int outerWidth, const QPixmap &pixmap, const QRect &from);
