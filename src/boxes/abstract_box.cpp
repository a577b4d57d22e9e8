/*
 * Gives boxes their height, their fade and their common painting. During a fade a picture of the
 * box stands in for it while its children are hidden. A box calls prepareSnapshot() when its
 * content is placed, stepAppearance() then moves the opacity, and beginHiding() turns the
 * direction round. A derived paintEvent asks paintBackground() first and draws nothing more when
 * it returns true.
 */
#include "boxes/abstract_box.h"

#include "style/style_constants.h"

#include <QKeyEvent>
#include <QPainter>

AbstractBox::AbstractBox(int width) {
    resize(width > 0 ? width : int(baseBoxWidth), height());
    setFocusPolicy(Qt::StrongFocus);
}

void AbstractBox::setMaxHeight(int maxHeight) {
    // The wanted height is kept apart from the fitted one, so the box can grow back: 500 in a
    // layer of 400 gives 400, and fitToParent() restores 500 once the layer has 600.
    maxHeight_ = maxHeight;
    int fitted = maxHeight;
    if (QWidget *layer = parentWidget()) {
        fitted = qMin(maxHeight, layer->height());
    }
    if (fitted != height()) {
        resize(width(), fitted);
        emit resized();
    }
}

void AbstractBox::fitToParent() {
    if (maxHeight_ > 0) {
        setMaxHeight(maxHeight_);
    }
    LayeredWidget::fitToParent();
}

void AbstractBox::prepareSnapshot() {
    showChildWidgets();
    snapshot_ = grabWidget(this);
    hideChildWidgets();
    opacity_ = 0.;
}

void AbstractBox::stepAppearance(double progress) {
    const double p = qBound(0., progress, 1.);
    // While hiding, progress 0.25 gives opacity 0.75.
    opacity_ = hiding_ ? 1. - p : p;
    // Runs once at the end of fading in, since the picture is null afterwards. The children are
    // shown before focusContent(), so the focus goes to a visible widget.
    if (p >= 1. && !hiding_ && !snapshot_.isNull()) {
        snapshot_ = QPixmap();
        showChildWidgets();
        focusContent();
    }
    update();
}

void AbstractBox::beginHiding() {
    if (hiding_) {
        return;
    }
    hiding_ = true;
    // A box closed while still fading in has its picture and hidden children already, so both are
    // reused.
    if (snapshot_.isNull()) {
        snapshot_ = grabWidget(this);
        hideChildWidgets();
    }
}

void AbstractBox::hideChildWidgets() {
    hiddenChildren_.clear();
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Children that were hidden beforehand are not recorded, so showChildWidgets() does not
        // reveal them.
        if (!child->isHidden()) {
            hiddenChildren_.push_back(child);
            child->hide();
        }
    }
}

void AbstractBox::showChildWidgets() {
    for (const QPointer<QWidget> &child : hiddenChildren_) {
        // A child deleted during the fade leaves a null pointer here.
        if (child) {
            child->show();
        }
    }
    hiddenChildren_.clear();
}

bool AbstractBox::paintBackground(QPainter &p) {
    if (!snapshot_.isNull()) {
        // The picture fades over the dimmed layer that shows through.
        p.setOpacity(opacity_);
        p.drawPixmap(0, 0, snapshot_);
        // Put back for callers that go on drawing with the same painter.
        p.setOpacity(1.);
        return true;
    }
    p.fillRect(rect(), baseBoxBgColor.brush());
    return false;
}

void AbstractBox::paintTitle(QPainter &p, const QString &title) {
    p.fillRect(0, 0, width(), int(baseBoxTitleHeight), baseBoxTitleBgColor.brush());
    p.setFont(baseBoxTitleFont->font);
    p.setPen(baseWhite->pen);
    const QFontMetrics metrics(baseBoxTitleFont->font);
    // The left margin is kept free on the right too: a width of 320 with the title at 20 leaves
    // 280, and longer titles end in an ellipsis.
    const int room = width() - 2 * baseBoxTitlePosition.x();
    p.drawText(baseBoxTitlePosition.x(), baseBoxTitlePosition.y() + baseBoxTitleFont->ascent,
               metrics.elidedText(title, Qt::ElideRight, room));
}

// Places from the right edge inwards, with the left padding as the gap between the buttons. Call
// it after the height is set, as the row is measured from the bottom.
void AbstractBox::placeButtons(QWidget *confirm, QWidget *cancel) {
    const QMargins &buttons = baseBoxButtonPadding;
    const int top = height() - buttons.bottom() - confirm->height();
    confirm->move(width() - buttons.right() - confirm->width(), top);
    if (cancel) {
        cancel->move(confirm->x() - buttons.left() - cancel->width(), top);
    }
}

void AbstractBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintBackground(p);
}

void AbstractBox::keyPressEvent(QKeyEvent *e) {
    if (e->key() != Qt::Key_Escape) {
        LayeredWidget::keyPressEvent(e);
        return;
    }
    // In a modal box Escape is swallowed: it neither closes the box nor reaches the base class.
    if (!shownModal()) {
        onCloseRequested();
    }
}

void AbstractBox::onCloseRequested() {
    emit closed();
}
