#include "gui/image_button.h"

#include "style/style_aliases.h"

#include <QPainter>

ImageButton::ImageButton(QWidget *parent, const QPixmap &pixmap) : Button(parent) {
    setCursor(Qt::PointingHandCursor);
    if (!pixmap.isNull()) {
        setImage(pixmap);
    }
}

void ImageButton::setImage(const QPixmap &pixmap) {
    pixmap_ = pixmap;
    resize(pixmap_.size() / (retinaMode ? 2 : 1));
    update();
}

void ImageButton::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void ImageButton::paintEvent(QPaintEvent *) {
    if (pixmap_.isNull()) {
        return;
    }
    QPainter p(this);
    p.setOpacity(opacity_);
    p.drawPixmap(0, 0, pixmap_);
}
