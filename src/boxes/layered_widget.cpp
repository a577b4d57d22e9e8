/*
 * Centres the widget in its parent and tests whether it covers a rectangle given in screen
 * coordinates.
 */
#include "boxes/layered_widget.h"

void LayeredWidget::fitToParent() {
    if (QWidget *layer = parentWidget()) {
        move((layer->width() - width()) / 2, (layer->height() - height()) / 2);
    }
}

bool LayeredWidget::overlaps(const QRect &globalRect) const {
    if (isHidden() || !isVisible()) {
        return false;
    }
    // The rectangle must lie wholly inside; a partial overlap gives false.
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(globalRect);
}
