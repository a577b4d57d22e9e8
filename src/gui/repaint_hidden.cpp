#include "gui/repaint_hidden.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void psForceRepaintHidden(QWidget *widget) {
    const bool mapped = widget->testAttribute(Qt::WA_Mapped);
    const bool visible = widget->testAttribute(Qt::WA_WState_Visible);
    if (mapped && visible) {
        return;
    }
    widget->setAttribute(Qt::WA_Mapped, true);
    widget->setAttribute(Qt::WA_WState_Visible, true);
    widget->update();
    QEvent request(QEvent::UpdateRequest);
    QApplication::sendEvent(widget, &request);
    widget->setAttribute(Qt::WA_Mapped, mapped);
    widget->setAttribute(Qt::WA_WState_Visible, visible);
}
