#include "gui/scroll_area.h"

#include "gui/kwidget.h"
#include "gui/splitted_widget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

ScrollShadow::ScrollShadow(QWidget *parent, const ScrollAreaStyle *st) : QWidget(parent), st_(st) {
    hide();
}

void ScrollShadow::changeVisibility(bool shown) {
    setVisible(shown);
}

void ScrollShadow::paintEvent(QPaintEvent *) {
    if (!st_->shadowColor.isNull()) {
        QPainter(this).fillRect(rect(), st_->shadowColor.brush());
    }
}

ScrollArea::ScrollArea(QWidget *parent, const ScrollAreaStyle &st, bool handleTouch)
    : QScrollArea(parent), st_(st), horizontalBar_(this, false, &st_), verticalBar_(this, true, &st_),
      topShadow_(this, &st_), bottomShadow_(this, &st_), touchEnabled_(handleTouch) {
    connect(&verticalBar_, &ScrollBar::topShadowVisibility, &topShadow_, &ScrollShadow::changeVisibility);
    connect(&verticalBar_, &ScrollBar::bottomShadowVisibility, &bottomShadow_, &ScrollShadow::changeVisibility);
    verticalBar_.updateBar(true);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    viewport()->setAutoFillBackground(false);

    horizontalValue_ = horizontalScrollBar()->value();
    verticalValue_ = verticalScrollBar()->value();

    if (touchEnabled_) {
        viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
        tapTimer_.setSingleShot(true);
        connect(&tapTimer_, &QTimer::timeout, this, &ScrollArea::onTouchTimer);
        connect(&touchScrollTimer_, &QTimer::timeout, this, &ScrollArea::onTouchScrollTimer);
    }
}

ScrollArea::~ScrollArea() {
    // The inner widget belongs to the owner.
    if (QWidget *w = takeWidget()) {
        if (touchEnabled_) {
            w->removeEventFilter(this);
        }
    }
    delete other_;
}

QWidget *ScrollArea::companion() const {
    return other_;
}

int ScrollArea::maxScrollTop() const {
    return widget() ? qMax(widget()->height() - height(), 0) : 0;
}

int ScrollArea::maxScrollLeft() const {
    return widget() ? qMax(widget()->width() - width(), 0) : 0;
}

void ScrollArea::sendPendingResize() {
    QWidget *w = widget();
    if (w && (w->testAttribute(Qt::WA_PendingResizeEvent) || !w->testAttribute(Qt::WA_WState_Created))) {
        sendSyntheticResize(w);
    }
}

void ScrollArea::onScrolled() {
    sendPendingResize();
    bool changed = false;
    const auto follow = [&](QScrollBar *native, int &stored, ScrollBar &bar) {
        const int value = native->value();
        if (value == stored) {
            return;
        }
        if (scrollDisabled_) {
            native->setValue(stored);
            return;
        }
        stored = value;
        if (st_.hideDelay) {
            bar.scheduleHide(qint64(st_.hideDelay));
        }
        changed = true;
    };
    follow(horizontalScrollBar(), horizontalValue_, horizontalBar_);
    follow(verticalScrollBar(), verticalValue_, verticalBar_);
    if (changed) {
        emit scrolled();
    }
}

void ScrollArea::scrollToY(int toTop, int toBottom) {
    sendPendingResize();
    toTop = qBound(0, toTop, maxScrollTop());
    int target = toTop;
    if (toBottom >= 0 && toTop >= verticalValue_) {
        toBottom = qMax(toBottom, toTop);
        if (toBottom <= verticalValue_ + height()) {
            return;
        }
        target = qMin(toBottom - height(), toTop);
        if (target == verticalValue_) {
            return;
        }
    }
    verticalScrollBar()->setValue(target);
}

void ScrollArea::disableScroll(bool dis) {
    scrollDisabled_ = dis;
    if (dis && st_.hideDelay) {
        horizontalBar_.scheduleHide(0);
        verticalBar_.scheduleHide(0);
    }
}

void ScrollArea::scrollContentsBy(int dx, int dy) {
    if (scrollDisabled_) {
        return;
    }
    QScrollArea::scrollContentsBy(dx, dy);
}

void ScrollArea::keyPressEvent(QKeyEvent *e) {
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && (e->modifiers() & Qt::AltModifier)) {
        e->ignore();
        return;
    }
    QScrollArea::keyPressEvent(e);
}

void ScrollArea::enterEvent(QEvent *e) {
    if (scrollDisabled_) {
        return;
    }
    if (st_.hideDelay) {
        horizontalBar_.scheduleHide(qint64(st_.hideDelay));
        verticalBar_.scheduleHide(qint64(st_.hideDelay));
    }
    if (KWidget *p = qobject_cast<KWidget *>(parentWidget())) {
        p->onLeaveToChild(e);
    }
}

void ScrollArea::leaveEvent(QEvent *e) {
    if (st_.hideDelay) {
        horizontalBar_.scheduleHide(0);
        verticalBar_.scheduleHide(0);
    }
    if (KWidget *p = qobject_cast<KWidget *>(parentWidget())) {
        p->onEnterFromChild(e);
    }
}

void ScrollArea::moveEvent(QMoveEvent *e) {
    QScrollArea::moveEvent(e);
    emit geometryChanged();
}

void ScrollArea::resizeEvent(QResizeEvent *e) {
    QScrollArea::resizeEvent(e);
    horizontalBar_.placeInArea();
    verticalBar_.placeInArea();
    const int top = int(qAbs(st_.topShadowHeight)), bottom = int(qAbs(st_.bottomShadowHeight));
    topShadow_.setGeometry(0, 0, width(), top);
    bottomShadow_.setGeometry(0, height() - bottom, width(), bottom);
    if (SplittedWidget *inner = qobject_cast<SplittedWidget *>(widget())) {
        inner->resize(width() - inner->otherPartWidth(), inner->height());
        if (other_) {
            other_->move(inner->width(), inner->y());
        }
    }
    emit geometryChanged();
}

bool ScrollArea::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void ScrollArea::setWidget(QWidget *w) {
    QWidget *previous = widget();
    if (previous && touchEnabled_) {
        previous->removeEventFilter(this);
        if (!widgetAcceptsTouch_) {
            previous->setAttribute(Qt::WA_AcceptTouchEvents, false);
        }
    }
    SplittedWidget *splitted = qobject_cast<SplittedWidget *>(w);
    if (other_ && !splitted) {
        delete other_;
        other_ = nullptr;
        disconnect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollArea::onVerticalScroll);
    } else if (!other_ && splitted) {
        other_ = new SplittedWidgetOther(this);
        other_->resize(verticalBar_.width(), other_->height());
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollArea::onVerticalScroll);
        horizontalBar_.raise();
        verticalBar_.raise();
    }
    // Taken out first, so QScrollArea does not delete the owner's widget.
    takeWidget();
    QScrollArea::setWidget(w);
    if (w) {
        w->setAutoFillBackground(false);
        if (touchEnabled_) {
            w->installEventFilter(this);
            widgetAcceptsTouch_ = w->testAttribute(Qt::WA_AcceptTouchEvents);
            w->setAttribute(Qt::WA_AcceptTouchEvents);
        }
    }
    if (splitted) {
        splitted->setOtherPartWidth(verticalBar_.width());
        splitted->setGeometry(0, 0, width() - splitted->otherPartWidth(), splitted->height());
        connect(splitted, &SplittedWidget::resizeOther, this, &ScrollArea::onResizeOther);
        connect(splitted, qOverload<const QRect &>(&SplittedWidget::updateOther), this,
                qOverload<const QRect &>(&ScrollArea::onUpdateOther));
        connect(splitted, qOverload<const QRegion &>(&SplittedWidget::updateOther), this,
                qOverload<const QRegion &>(&ScrollArea::onUpdateOther));
        other_->resize(other_->width(), splitted->height());
        splitted->updateRtlAware(0, 0, splitted->width() + splitted->otherPartWidth(), splitted->height());
    }
}

void ScrollArea::onResizeOther() {
    if (other_ && widget()) {
        other_->resize(other_->width(), widget()->height());
    }
}

void ScrollArea::onUpdateOther(const QRect &r) {
    if (other_) {
        other_->update(r.intersected(other_->rect()));
    }
}

void ScrollArea::onUpdateOther(const QRegion &r) {
    if (other_) {
        other_->update(r.intersected(other_->rect()));
    }
}

void ScrollArea::onVerticalScroll() {
    if (other_ && widget()) {
        other_->move(other_->x(), widget()->y());
    }
}
