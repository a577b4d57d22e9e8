/*
 * Runs the layer from its fade-in through changes of the box stack to its fade-out. box_ is the
 * visible box and hidden_ the ones beneath it, the last entry being the next to return. step()
 * moves the dimming and the visible box together, with hiding_ choosing the duration and the
 * ending. After a fade-out, or when the visible box is destroyed, the layer does not delete itself
 * but tells its owner through queueLayerHidden().
 */
#include "window/background_widget.h"

#include "boxes/layered_widget.h"
#include "style/style_constants.h"
#include "window/layer_owner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

BackgroundWidget::BackgroundWidget(QWidget *window, LayerOwner *owner, LayeredWidget *box, bool drawShadow)
    : QWidget(window), owner_(owner), box_(box), dim_(0.), shadow_(baseBoxShadow), drawShadow_(drawShadow) {
    adopt(box_);
    // Changing a widget's parent hides it, so the box has to be shown again after adopt().
    if (box_->isHidden()) {
        box_->show();
    }
    setGeometry(0, 0, window->width(), window->height());
    box_->fitToParent();
    dim_.start(1.);
    animationStart(this);
    show();
    box_->setFocus();
}

BackgroundWidget::~BackgroundWidget() {
    // A layer that has already been replaced must not clear the owner's record of its successor.
    if (owner_->isCurrentLayer(this)) {
        owner_->forgetLayer(this);
    }
    for (LayeredWidget *box : hidden_) {
        // The boxes are children, so the base destructor may delete them before the event loop
        // does. Without the disconnect their destroyed() signal would reach a layer that is
        // already half torn down.
        box->disconnect(this);
        box->deleteLater();
    }
    if (box_) {
        box_->disconnect(this);
        box_->deleteLater();
    }
    animationStop(this);
}

void BackgroundWidget::adopt(LayeredWidget *box) {
    box->setParent(this);
    // setModal() may have run before this box came, so it takes over the current state here.
    box->setShownModal(modal_);
    connect(box, &LayeredWidget::closed, this, &BackgroundWidget::onInnerClose);
    connect(box, &LayeredWidget::resized, this, qOverload<>(&QWidget::update));
    connect(box, &QObject::destroyed, this, &BackgroundWidget::boxDestroyed);
}

void BackgroundWidget::setModal(bool modal) {
    modal_ = modal;
    if (box_) {
        box_->setShownModal(modal);
    }
    for (LayeredWidget *box : hidden_) {
        box->setShownModal(modal);
    }
}

void BackgroundWidget::finishAppearance() {
    // One millisecond past the duration puts the progress above 1, which takes the finishing
    // branch. The direct call's result reaches no animation loop, so the animation is stopped by
    // hand.
    step(double(layerShowDuration) + 1.);
    animationStop(this);
    update();
}

bool BackgroundWidget::step(double ms) {
    const double progress = ms / double(hiding_ ? layerHideDuration : layerShowDuration);
    if (box_) {
        box_->stepAppearance(qMin(progress, 1.));
    }
    if (progress >= 1.) {
        dim_.finish();
        // Only a finished fade-out is reported; the end of the fade-in just stops the animation.
        if (hiding_ && owner_->isCurrentLayer(this)) {
            owner_->queueLayerHidden(this);
        }
        update();
        return false;
    }
    dim_.update(progress, easeOutCirc);
    update();
    return true;
}

void BackgroundWidget::onClose() {
    // A second close during the fade-out must not start it over.
    if (hiding_) {
        return;
    }
    hiding_ = true;
    owner_->setInnerFocus();
    dim_.start(0.);
    animationStart(this);
    if (box_) {
        box_->beginHiding();
    }
}

bool BackgroundWidget::onInnerClose() {
    // A box under the visible one may close by itself (an answer it waited
    // for came): it goes alone, and what shows stays as it is.
    auto *closing = qobject_cast<LayeredWidget *>(sender());
    // sender() is null when the slot is called directly, and the call then counts for the visible
    // box.
    if (closing && closing != box_ && hidden_.contains(closing)) {
        hidden_.removeAll(closing);
        closing->disconnect(this);
        closing->deleteLater();
        return false;
    }
    // The last box stays in box_ during the fade-out so that step() can still animate it. True is
    // returned only on this path, where the whole layer closes.
    if (hidden_.isEmpty()) {
        onClose();
        return true;
    }
    if (box_) {
        box_->disconnect(this);
        box_->hide();
        box_->deleteLater();
    }
    box_ = hidden_.takeLast();
    showAgain(box_);
    return false;
}

void BackgroundWidget::showAgain(LayeredWidget *box) {
    box->show();
    box->fitToParent();
    // A progress of 1 is the end of the appearance, so a returning or stacked box shows complete
    // at once.
    box->stepAppearance(1.);
    box->focusContent();
    update();
}

void BackgroundWidget::replaceInner(LayeredWidget *box) {
    if (box_) {
        hidden_.push_back(box_);
        box_->hide();
    }
    box_ = box;
    adopt(box_);
    showAgain(box_);
}

void BackgroundWidget::releaseBox(LayeredWidget *box) {
    if (!box || (box != box_ && !hidden_.contains(box))) {
        return;
    }
    box->hide();
    box->disconnect(this);
    // Without a parent the box is no longer deleted with the layer; the caller owns it from here
    // on.
    box->setParent(nullptr);
    // Only the visible box leaves a gap to fill; a box taken from under
    // another one changes nothing that shows.
    if (box != box_) {
        hidden_.removeAll(box);
        return;
    }
    // Cleared before onClose(), which would otherwise start the hiding of a box that has been
    // given away.
    box_ = nullptr;
    if (hidden_.isEmpty()) {
        onClose();
        return;
    }
    box_ = hidden_.takeLast();
    showAgain(box_);
}

void BackgroundWidget::boxDestroyed(QObject *obj) {
    // By the time destroyed() is emitted only the QObject part is left, so the pointer is compared
    // and never cast or used.
    if (obj == box_) {
        box_ = nullptr;
        if (owner_->isCurrentLayer(this)) {
            owner_->queueLayerHidden(this);
        }
        return;
    }
    for (int i = 0; i < hidden_.size(); ++i) {
        if (hidden_[i] == obj) {
            hidden_.removeAt(i);
            return;
        }
    }
}

bool BackgroundWidget::contentOverlapped(const QRect &globalRect) const {
    return box_ && box_->overlaps(globalRect);
}

void BackgroundWidget::paintEvent(QPaintEvent *e) {
    if (!box_) {
        return;
    }
    QPainter p(this);
    if (e->rect() != rect()) {
        p.setClipRect(e->rect());
    }
    // One translucent fill, cheaper than a fill at a painter opacity.
    QColor dimming = layerBg->color;
    // The fade scales the colour's own alpha: at a dim of 0.5 the fill has half its final opacity.
    dimming.setAlphaF(dimming.alphaF() * dim_.current * layerAlpha);
    p.fillRect(rect(), dimming);
    if (drawShadow_) {
        p.setOpacity(dim_.current);
        shadow_.paint(p, box_->geometry(), int(layerShadowShift), SpriteShadow::All);
    }
}

void BackgroundWidget::keyPressEvent(QKeyEvent *e) {
    // Escape closes the whole layer, stacked boxes included, and does not go back to the box
    // below.
    if (e->key() == Qt::Key_Escape && !modal_) {
        onClose();
    }
}

void BackgroundWidget::mousePressEvent(QMouseEvent *e) {
    if (modal_) {
        return;
    }
    // Presses that the box leaves unhandled arrive here too, so only those outside its geometry
    // close the layer.
    if (!box_ || !box_->geometry().contains(e->pos())) {
        onClose();
    }
}

void BackgroundWidget::resizeEvent(QResizeEvent *) {
    if (box_) {
        box_->fitToParent();
    }
}
