/*
 * Lays out and paints the connection strip. The constructor loads the icon and fixes its place
 * once, setText() sets the height and asks for a repaint, and paintEvent() places the text from
 * the icon's rectangle.
 */
#include "window/connecting_widget.h"

#include "app/media_setup.h"
#include "style/style_constants.h"
#include "style/style_screen.h"

#include <QPainter>

ConnectingWidget::ConnectingWidget(QWidget *parent, const QString &text)
    : QWidget(parent), shadow_(baseBoxShadow) {
    if (const QPixmap *icon = App::mediaPicture(App::MediaPicture::network_unavailable)) {
        icon_ = *icon;
    }
    // A pixmap's size is in device pixels while the layout is in logical ones: 40 pixels at a
    // ratio of 2 take up 20.
    const QSize iconSize = icon_.isNull() ? QSize() : icon_.size() / icon_.devicePixelRatio();
    iconRect_ = QRect(QPoint(int(windowConnectingPadding.left()),
                             shadowHeight() + (int(windowConnectingHeight) - iconSize.height()) / 2),
                      iconSize);
    setText(text);
}

int ConnectingWidget::shadowHeight() const {
    return shadow_.size();
}

void ConnectingWidget::setText(const QString &text) {
    text_ = text;
    resize(width(), shadowHeight() + int(windowConnectingHeight));
    update();
}

void ConnectingWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect body(0, shadowHeight(), width(), height() - shadowHeight());
    shadow_.paint(p, body, 0, SpriteShadow::Top);
    p.fillRect(body, windowConnectingBg->color);
    if (!icon_.isNull()) {
        p.drawPixmap(iconRect_.topLeft(), icon_);
    }
    p.setFont(windowConnectingFont->font);
    p.setPen(windowConnectingFg->color);
    // The left padding is used a second time as the gap between icon and text.
    const int left = iconRect_.left() + iconRect_.width() + int(windowConnectingPadding.left());
    // drawText() takes the baseline, so the ascent is added to the top of the centred line. A body
    // of 30 with a font height of 16 and an ascent of 12 gives 7 + 12 = 19.
    p.drawText(left, shadowHeight() + (int(windowConnectingHeight) - windowConnectingFont->height) / 2 +
                         windowConnectingFont->ascent,
               text_);
}
