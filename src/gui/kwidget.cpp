#include "gui/kwidget.h"

#include "style/style_screen.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

void sendSyntheticResize(QWidget *widget) {
    QResizeEvent e(widget->size(), QSize(-1, -1));
    QCoreApplication::sendEvent(widget, &e);
    for (QObject *child : widget->children()) {
        QWidget *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && w->testAttribute(Qt::WA_PendingResizeEvent)) {
            sendSyntheticResize(w);
        }
    }
}

QPixmap grabWidget(QWidget *widget, QRect rect) {
    if (widget->testAttribute(Qt::WA_PendingResizeEvent) || !widget->testAttribute(Qt::WA_WState_Created)) {
        sendSyntheticResize(widget);
    }
    if (rect.isEmpty()) {
        rect = widget->rect();
    }
    QPixmap result(qRound(rect.width() * retinaFactor), qRound(rect.height() * retinaFactor));
    result.setDevicePixelRatio(retinaFactor);
    // A widget that paints all of itself covers the picture: clearing it
    // first would be a whole extra pass over a page-sized picture.
    const bool filled = widget->autoFillBackground() && widget->palette().window().isOpaque();
    const bool opaque = filled || widget->testAttribute(Qt::WA_OpaquePaintEvent);
    if (!opaque) {
        result.fill(Qt::transparent);
    }
    KWidget *kwidget = qobject_cast<KWidget *>(widget);
    if (kwidget) {
        kwidget->prepareForGrab();
    }
    QWidget::RenderFlags flags = QWidget::DrawChildren | QWidget::IgnoreMask;
    if (filled) {
        flags |= QWidget::DrawWindowBackground;
    }
    widget->render(&result, QPoint(), QRegion(rect), flags);
    if (kwidget) {
        kwidget->finishGrab();
    }
    return result;
}
