#include "window/plain_title_bar.h"

#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QPainter>

PlainTitleBar::PlainTitleBar(QWidget *parent) : KWidget(parent) {}

int PlainTitleBar::hitTest(const QPoint &point) const {
    const int kCaption = 4;
    return rect().contains(point) ? kCaption : 0;
}

void PlainTitleBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), appTitleBg.brush());
    p.setPen(baseWhite->pen);
    p.setFont(baseBoxTitleFont->font);
    p.drawText(rect().adjusted(int(titleMenuLeft), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, langText(lng_app_title));
}
