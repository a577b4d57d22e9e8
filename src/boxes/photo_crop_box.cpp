#include "boxes/photo_crop_box.h"

#include "app/app_registry.h"
#include "app/application.h"
#include "gui/box_button.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QMouseEvent>
#include <QPainter>

PhotoCropBox::PhotoCropBox(const QImage &picture, const QString &peerName, bool group)
    : AbstractBox(int(baseBoxWideWidth)), picture_(picture), peerName_(peerName),
      caption_(langText(group ? lng_create_group_crop : lng_settings_crop_profile)),
      save_(new BoxButton(this, langText(lng_settings_save), baseBoxButton)),
      cancel_(new BoxButton(this, langText(lng_cancel), baseBoxCancelButton)) {
    setMouseTracking(true);
    const QMargins &photo = boxPhotoPadding;
    const int room = width() - photo.left() - photo.right();
    const QFontMetrics metrics(baseBoxFont->font);
    const int captionHeight = metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, caption_).height();
    QSize fitted = picture_.isNull() ? QSize(room, room) : picture_.size().scaled(room, room, Qt::KeepAspectRatio);
    fitted = fitted.expandedTo(QSize(1, 1));
    shownRect_ = QRect(QPoint(photo.left() + (room - fitted.width()) / 2,
                              photo.top() + captionHeight + int(boxPhotoCropTextSkip)),
                       fitted);
    if (!picture_.isNull()) {
        const qreal ratio = devicePixelRatioF();
        shown_ = QPixmap::fromImage(picture_.scaled(fitted * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        shown_.setDevicePixelRatio(ratio);
    }
    const int side = qMin(fitted.width(), fitted.height());
    selection_ = QRect((fitted.width() - side) / 2, (fitted.height() - side) / 2, side, side);
    save_->setDisabled(picture_.isNull());
    connect(save_, &Button::clicked, this, [this] {
        if (!(save_->getState() & Button::StateDisabled)) {
            onSave();
        }
    });
    connect(cancel_, &Button::clicked, this, &PhotoCropBox::onCloseRequested);
    const QMargins &buttons = baseBoxButtonPadding;
    setMaxHeight(shownRect_.bottom() + 1 + photo.bottom() + buttons.top() + save_->height() + buttons.bottom());
    resizeEvent(nullptr);
    prepareSnapshot();
}

void PhotoCropBox::onSave() {
    // The square in the full picture's pixels. The shown size is rounded
    // (and a picture of one pixel's width is shown at least that wide), so
    // its two sides scale by different amounts: the side follows the
    // shorter one, which bounds the square, and each corner its own axis,
    // kept so that the whole square lies in the picture.
    const QSize full = picture_.size(), shown = shownRect_.size();
    const int shorter = qMin(full.width(), full.height());
    const double sideScale = double(shorter) / qMin(shown.width(), shown.height());
    const int side = qBound(1, qRound(selection_.width() * sideScale), qMax(1, shorter));
    const int left = qRound(double(selection_.x()) * full.width() / shown.width());
    const int top = qRound(double(selection_.y()) * full.height() / shown.height());
    const QRect square(qBound(0, left, full.width() - side), qBound(0, top, full.height() - side), side, side);
    const QImage cropped = picture_.copy(square);
    emit ready(cropped);
    if (Application *application = App::app()) {
        application->uploadProfilePhoto(cropped, peerName_);
    }
    emit closed();
}

PhotoCropBox::Drag PhotoCropBox::dragAt(const QPoint &point) const {
    const QPoint local = point - shownRect_.topLeft();
    const int grip = int(boxPhotoCropPointSize);
    const auto near = [&](const QPoint &corner) { return (local - corner).manhattanLength() <= grip; };
    if (near(selection_.topLeft())) return Drag::TopLeft;
    if (near(selection_.topRight())) return Drag::TopRight;
    if (near(selection_.bottomLeft())) return Drag::BottomLeft;
    if (near(selection_.bottomRight())) return Drag::BottomRight;
    return selection_.contains(local) ? Drag::Move : Drag::None;
}

void PhotoCropBox::dragTo(const QPoint &point) {
    const QPoint delta = point - dragStart_;
    const QRect bounds(QPoint(), shownRect_.size());
    QRect next = selectionAtStart_;
    if (drag_ == Drag::Move) {
        next.translate(delta);
        next.moveLeft(qBound(0, next.left(), bounds.width() - next.width()));
        next.moveTop(qBound(0, next.top(), bounds.height() - next.height()));
        selection_ = next;
        update();
        return;
    }
    // Sizing keeps the opposite corner where it is and the area square.
    const bool left = drag_ == Drag::TopLeft || drag_ == Drag::BottomLeft;
    const bool top = drag_ == Drag::TopLeft || drag_ == Drag::TopRight;
    const QPoint fixed(left ? next.right() + 1 : next.left(), top ? next.bottom() + 1 : next.top());
    const int dx = left ? -delta.x() : delta.x(), dy = top ? -delta.y() : delta.y();
    int side = selectionAtStart_.width() + qMax(dx, dy);
    const int roomX = left ? fixed.x() : bounds.width() - fixed.x();
    const int roomY = top ? fixed.y() : bounds.height() - fixed.y();
    side = qBound(qMin(int(boxPhotoCropMinSize), qMin(roomX, roomY)), side, qMin(roomX, roomY));
    selection_ = QRect(left ? fixed.x() - side : fixed.x(), top ? fixed.y() - side : fixed.y(), side, side);
    update();
}

void PhotoCropBox::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    drag_ = dragAt(e->pos());
    dragStart_ = e->pos();
    selectionAtStart_ = selection_;
}

void PhotoCropBox::mouseMoveEvent(QMouseEvent *e) {
    if (drag_ != Drag::None) {
        dragTo(e->pos());
        return;
    }
    const Drag over = dragAt(e->pos());
    setCursor(over == Drag::Move ? Qt::SizeAllCursor
              : over == Drag::TopLeft || over == Drag::BottomRight ? Qt::SizeFDiagCursor
              : over == Drag::None ? Qt::ArrowCursor
                                   : Qt::SizeBDiagCursor);
}

void PhotoCropBox::mouseReleaseEvent(QMouseEvent *e) {
    if (drag_ != Drag::None && e->button() == Qt::LeftButton) {
        dragTo(e->pos());
        drag_ = Drag::None;
    }
}

void PhotoCropBox::resizeEvent(QResizeEvent *e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    placeButtons(save_, cancel_);
}

void PhotoCropBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    const QMargins &photo = boxPhotoPadding;
    p.setFont(baseBoxFont->font);
    p.setPen(boxPhotoCropTextFg->pen);
    p.drawText(QRect(photo.left(), photo.top(), width() - photo.left() - photo.right(),
                     shownRect_.top() - photo.top() - int(boxPhotoCropTextSkip)),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption_);
    if (shown_.isNull()) {
        return;
    }
    p.drawPixmap(shownRect_, shown_);
    // Outside the square the picture is dimmed.
    const QRect square = selection_.translated(shownRect_.topLeft());
    QRegion outside(shownRect_);
    outside -= QRegion(square);
    p.setClipRegion(outside);
    p.fillRect(shownRect_, appHiderBoxBg.brush());
    p.setClipping(false);
    p.setPen(baseWhite->pen);
    p.drawRect(square.adjusted(0, 0, -1, -1));
    const int grip = int(boxPhotoCropPointSize);
    for (const QPoint &corner : {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()}) {
        p.fillRect(QRect(corner - QPoint(grip / 2, grip / 2), QSize(grip, grip)), baseWhite.brush());
    }
}
