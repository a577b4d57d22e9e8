#include "boxes/plain_shadow.h"

#include <QPaintEvent>
#include <QPainter>

PlainShadow::PlainShadow(QWidget *parent, const StyleColor &color) : KWidget(parent), color_(color) {}

void PlainShadow::paintEvent(QPaintEvent *e) {
    QPainter(this).fillRect(e->rect(), color_.brush());
}
