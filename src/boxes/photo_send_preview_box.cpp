#include "boxes/photo_send_preview_box.h"

#include "gui/box_button.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QPainter>

PhotoSendPreviewBox::PhotoSendPreviewBox(const QImage &image, SendAction send)
    : AbstractBox(int(baseBoxWideWidth)), image_(image), action_(std::move(send)),
      send_(new BoxButton(this, langText(lng_send_button), baseBoxButton)),
      cancel_(new BoxButton(this, langText(lng_cancel), baseBoxCancelButton)) {
    const QMargins &photo = boxPhotoPadding;
    const int room = width() - photo.left() - photo.right();
    if (!image_.isNull()) {
        // Scaled once for the device's pixels, never above the picture's own size.
        // A strip's short side keeps a pixel: fitted, it rounds to none, and
        // the picture sent would not be shown.
        const qreal ratio = devicePixelRatioF();
        QSize fitted = image_.size().scaled(QSize(room, int(boxPhotoPreviewMaxHeight)) * ratio, Qt::KeepAspectRatio);
        fitted = fitted.boundedTo(image_.size()).expandedTo(QSize(1, 1));
        preview_ = QPixmap::fromImage(image_.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        preview_.setDevicePixelRatio(ratio);
    }
    send_->setDisabled(image_.isNull());
    connect(send_, &Button::clicked, this, [this] {
        if (!(send_->getState() & Button::StateDisabled)) {
            onSend();
        }
    });
    connect(cancel_, &Button::clicked, this, &PhotoSendPreviewBox::onCloseRequested);
    const QMargins &buttons = baseBoxButtonPadding;
    setMaxHeight(photo.top() + int(boxPhotoPreviewMaxHeight) + photo.bottom() + buttons.top() + send_->height() +
                 buttons.bottom());
    resizeEvent(nullptr);
    prepareSnapshot();
}

void PhotoSendPreviewBox::onSend() {
    if (action_) {
        action_(image_);
    }
    emit closed();
}

QRect PhotoSendPreviewBox::previewRect() const {
    const QMargins &photo = boxPhotoPadding;
    return QRect(photo.left(), photo.top(), width() - photo.left() - photo.right(), int(boxPhotoPreviewMaxHeight));
}

void PhotoSendPreviewBox::resizeEvent(QResizeEvent *e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    placeButtons(send_, cancel_);
}

void PhotoSendPreviewBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    const QRect area = previewRect();
    p.fillRect(area, boxPhotoPreviewBg.brush());
    if (!preview_.isNull()) {
        const QSize shown = preview_.size() / preview_.devicePixelRatio();
        p.drawPixmap(QRect(area.center() - QPoint(shown.width() / 2, shown.height() / 2), shown), preview_);
    }
}
