/*
 * Turns offsets from either edge into the coordinates QPainter wants: text gets a baseline, and
 * right-hand offsets become left ones.
 */
#include "gui/painter_text.h"

#include <QPainter>

void paintTextFromLeft(QPainter &p, int x, int y, int outerWidth, const QString &text, int textWidth) {
    Q_UNUSED(outerWidth);
    Q_UNUSED(textWidth);
    p.drawText(x, y + p.fontMetrics().ascent(), text);
}

void paintTextFromRight(QPainter &p, int right, int y, int outerWidth, const QString &text, int textWidth) {
    if (textWidth < 0) {
        textWidth = p.fontMetrics().horizontalAdvance(text);
    }
    p.drawText(outerWidth - right - textWidth, y + p.fontMetrics().ascent(), text);
}

void placePixmapFromLeft(QPainter &p, int x, int y, int outerWidth, const QPixmap &pixmap, const QRect &from) {
    Q_UNUSED(outerWidth);
    p.drawPixmap(QPoint(x, y), pixmap, from);
}

void placePixmapFromRight(QPainter &p, int right, int y, int outerWidth, const QPixmap &pixmap, const QRect &from) {
    const int left = outerWidth - right - int(from.width() / pixmap.devicePixelRatio());
    placePixmapFromLeft(p, left, y, outerWidth, pixmap, from);
}
