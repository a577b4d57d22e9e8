/*
 * Repaints content that is split between a widget and a strip beside it. Updates go to both
 * halves, and each half paints through the same paintPart in content coordinates.
 */
#include "gui/splitted_widget.h"

#include "gui/scroll_area.h"

#include <QPaintEvent>
#include <QPainter>

void SplittedWidget::updateRtlAware(const QRect &r) {
    QWidget::update(r.intersected(rect()));
    // The strip starts at content x = width(): with a width of 300, content x 305 becomes 5 in the
    // strip. SplittedWidgetOther::paintEvent shifts the opposite way.
    emit updateOther(r.translated(-width(), 0));
}

void SplittedWidget::updateRtlAware(int x, int y, int w, int h) {
    Q_UNUSED(x);
    updateRtlAware(QRect(0, y, w, h));
}

void SplittedWidget::update() {
    updateRtlAware(0, 0, width() + otherPartWidth_, height());
}

void SplittedWidget::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    paintPart(p, e->region(), false);
}

SplittedWidgetOther::SplittedWidgetOther(QWidget *area) : KWidget(area) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SplittedWidgetOther::paintEvent(QPaintEvent *e) {
    ScrollArea *area = qobject_cast<ScrollArea *>(parentWidget());
    SplittedWidget *inner = area ? qobject_cast<SplittedWidget *>(area->widget()) : nullptr;
    if (!inner) {
        return;
    }
    QPainter p(this);
    p.translate(-inner->width(), 0);
    inner->paintPart(p, e->region().translated(inner->width(), 0), true);
}
