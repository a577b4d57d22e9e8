/*
 * Draws an arrow on a plain background and cuts the widget to a tab shape with a mask rebuilt on
 * each resize. The direction selects both the arrow and the outline, and releasing the left button
 * emits clicked.
 */
#include "gui/side_toggle_button.h"

#include "painting/scaled.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SideToggleBtn::SideToggleBtn(QWidget *parent, int direction, const QColor &background)
    : QWidget(parent), direction_(direction), background_(background) {}

void SideToggleBtn::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 124, 183, 255), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // If scaling leaves 3 and 6 unchanged, a right arrow has its tip 3 px right of the centre and
    // its ends 3 px left of it, 6 px above and below.
    const int cx = width() / 2, cy = height() / 2, dx = App::scaled(3), dy = App::scaled(6);
    if (direction_ == 0) {
        p.drawLine(cx - dx, cy - dy, cx + dx, cy);
        p.drawLine(cx + dx, cy, cx - dx, cy + dy);
    } else if (direction_ == 2) {
        p.drawLine(cx + dx, cy - dy, cx - dx, cy);
        p.drawLine(cx - dx, cy, cx + dx, cy + dy);
    }
}

void SideToggleBtn::resizeEvent(QResizeEvent *e) {
    clearMask();
    const int w = width(), h = height();
    // Each curved end takes w of the height, so a shorter widget stays a rectangle. At 20 by 100
    // the right outline runs from (0, 0) to (20, 20), straight down to (20, 80) and back to (0,
    // 100).
    if ((direction_ == 0 || direction_ == 2) && h >= 2 * w) {
        QPainterPath path;
        if (direction_ == 0) {
            path.moveTo(0, 0);
            path.cubicTo(w / 4, w / 2 + w / 12, w / 2 + w / 4, w / 4, w, w);
            path.lineTo(w, h - w);
            path.cubicTo(w / 2 + w / 4, h - w / 4, w / 4, h - w / 3 - w / 4, 0, h);
        } else {
            path.moveTo(w, 0);
            path.cubicTo(w / 2 + w / 4, w / 2 + w / 12, w / 4, w / 4, 0, w);
            path.lineTo(0, h - w);
            path.cubicTo(w / 4, h - w / 4, w / 2 + w / 4, h - w / 3 - w / 4, w, h);
        }
        path.closeSubpath();
        QBitmap mask(size());
        mask.fill(Qt::color0);
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::color1);
        p.setBrush(Qt::color1);
        p.drawPath(path);
        // The painter must finish with the bitmap before setMask uses it.
        p.end();
        setMask(mask);
    }
    QWidget::resizeEvent(e);
}

void SideToggleBtn::enterEvent(QEvent *e) {
    // Without tracking, mouseMoveEvent, which sets the hand cursor, would come only while a button
    // is held.
    setMouseTracking(true);
    QWidget::enterEvent(e);
}

void SideToggleBtn::leaveEvent(QEvent *e) {
    setMouseTracking(false);
    QWidget::leaveEvent(e);
}

void SideToggleBtn::mouseMoveEvent(QMouseEvent *) {
    setCursor(Qt::PointingHandCursor);
}

void SideToggleBtn::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        e->accept();
        emit clicked();
    }
}
