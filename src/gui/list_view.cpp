#include "gui/list_view.h"

#include "style/style_aliases.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

ListViewScrollInner::ListViewScrollInner(ListView *view) : view_(view) {}

ListViewScrollInner::~ListViewScrollInner() {
    qDeleteAll(items_);
}

void ListViewScrollInner::reload() {
    clear();
    {
        QMutexLocker lock(&itemsMutex_);
        const int n = qMax(view_->itemCount(), 0);
        items_.reserve(n);
        for (int i = 0; i < n; ++i) {
            items_.append(new ListViewItem());
        }
    }
    layoutItems(width());
    fitHeightToItems();
    KWidget::update();
}

void ListViewScrollInner::clear() {
    {
        QMutexLocker lock(&itemsMutex_);
        qDeleteAll(items_);
        items_.clear();
    }
    // No rows, no height: a later insert grows from 0, not from the old sum.
    resize(width(), 0);
}

void ListViewScrollInner::layoutItems(int width) {
    int y = 0;
    for (int i = 0; i < items_.size(); ++i) {
        ListViewItem *item = items_[i];
        item->top = y;
        item->width = width;
        view_->setupItem(i, width);
        y += item->height;
    }
    view_->onItemsLaidOut();
}

void ListViewScrollInner::fitHeightToItems() {
    int total = 0;
    for (const ListViewItem *item : qAsConst(items_)) {
        total += item->height;
    }
    resize(width(), total);
}

void ListViewScrollInner::relayoutFrom(int index) {
    const int start = qMax(index, 0);
    if (start >= items_.size() || !items_[start]) {
        return;
    }
    int y = index > 0 ? items_[start]->top : 0;
    for (int i = start; i < items_.size(); ++i) {
        items_[i]->top = y;
        y += items_[i]->height;
    }
}

void ListViewScrollInner::shiftStates(int from, int delta) {
    for (int *row : {&lastHover_, &lastPressed_, &lastSelected_, &lastDoubleClicked_, &lastContextItem_, &hover_,
                     &pressed_, &selected_, &doubleClicked_, &contextItem_}) {
        if (delta > 0 && *row >= from) {
            *row += delta;
        } else if (delta < 0 && *row == from) {
            *row = -1;
        } else if (delta < 0 && *row > from) {
            *row += delta;
        }
    }
}

void ListViewScrollInner::insertItems(int index, int count) {
    int h = 0;
    {
        QMutexLocker lock(&itemsMutex_);
        if (index < 0 || index > items_.size() || count <= 0) {
            return;
        }
        items_.insert(index, count, nullptr);
        for (int i = index; i < index + count; ++i) {
            auto *item = new ListViewItem();
            item->width = width();
            items_[i] = item;
            view_->setupItem(i, width());
            h += item->height;
        }
        shiftStates(index, count);
    }
    if (h > 0) {
        resize(width(), height() + h);
    }
    // Rows of no height too: their top orders the binary search of hit tests.
    relayoutFrom(qMax(index - 1, 0));
}

void ListViewScrollInner::removeItem(int index) {
    int h = 0;
    {
        QMutexLocker lock(&itemsMutex_);
        if (index < 0 || index >= items_.size()) {
            return;
        }
        ListViewItem *item = items_.takeAt(index);
        h = item->height;
        delete item;
        shiftStates(index, -1);
    }
    if (h > 0) {
        resize(width(), height() - h);
        relayoutFrom(qMax(index - 1, 0));
    }
}

void ListViewScrollInner::updateItem(int index) {
    QMutexLocker lock(&itemsMutex_);
    repaintRow(index);
}

void ListViewScrollInner::repaintRow(int index) {
    if (index >= 0 && index < items_.size()) {
        KWidget::update(0, items_[index]->top, width(), items_[index]->height);
    }
}

int ListViewScrollInner::itemAt(QPoint point) const {
    const int y = point.y();
    return Utils::qVectorBinSearch(items_, [&](int i) {
        const ListViewItem *item = items_[i];
        if (y < item->top) {
            return Utils::TargetBefore;
        }
        if (y > item->top + item->height) {
            return Utils::TargetAfter;
        }
        return Utils::TargetHit;
    });
}

void ListViewScrollInner::paintEvent(QPaintEvent *e) {
    if (!view_) {
        return;
    }
    QPainter p(this);
    const QRect r = e->rect();
    p.setClipRect(r);
    p.fillRect(r, view_->backgroundColor());
    const int count = items_.size();
    if (!count) {
        return;
    }
    const ListViewItem *lastRow = items_[count - 1];
    if (r.top() > lastRow->top + lastRow->height) {
        return;
    }
    // A dirty rectangle that ends below the last row paints up to it.
    const int first = qMax(itemAt(r.topLeft()), 0);
    int last = itemAt(r.bottomLeft());
    if (last < 0) {
        last = r.bottom() >= lastRow->top ? count - 1 : 0;
    }
    p.translate(0, items_[first]->top);
    for (int i = first; i <= last; ++i) {
        const ListViewItem *item = items_[i];
        int state = 0;
        if (i == hover_) {
            state |= ItemStateHover;
        }
        if (i == selected_) {
            state |= ItemStateSelected;
        }
        if (i == doubleClicked_) {
            state |= ItemStateDoubleClicked;
        }
        if (i == contextItem_) {
            state |= ItemStateContextMenu;
        }
        if (view_->isItemSelected(i, state)) {
            state |= ItemStateSelected;
        }
        p.save();
        view_->paintItem(p, i, state);
        p.restore();
        p.translate(0, item->height);
    }
}

void ListViewScrollInner::resizeEvent(QResizeEvent *e) {
    KWidget::resizeEvent(e);
    if (e->oldSize().width() != e->size().width()) {
        layoutItems(width());
        fitHeightToItems();
        KWidget::update();
    }
}

void ListViewScrollInner::track(int &current, int &last, int index) {
    current = index;
    if (current != last) {
        repaintRow(last);
        repaintRow(current);
        last = current;
    }
}

void ListViewScrollInner::pointerEvent(QPoint pos, int kind, int &current, int &last) {
    const int index = itemAt(pos);
    if (index >= 0) {
        view_->dispatchItemEvent(index, kind);
    }
    track(current, last, index);
}

void ListViewScrollInner::mouseMoveEvent(QMouseEvent *e) {
    mousePos_ = e->pos();
    if (view_) {
        pointerEvent(e->pos(), Hover, hover_, lastHover_);
    }
}

void ListViewScrollInner::mousePressEvent(QMouseEvent *e) {
    if (view_) {
        pointerEvent(e->pos(), Press, pressed_, lastPressed_);
    }
}

void ListViewScrollInner::mouseReleaseEvent(QMouseEvent *e) {
    if (view_ && e->button() == Qt::LeftButton) {
        select(itemAt(e->pos()));
    }
}

void ListViewScrollInner::mouseDoubleClickEvent(QMouseEvent *e) {
    if (view_ && e->button() == Qt::LeftButton) {
        pointerEvent(e->pos(), DoubleClick, doubleClicked_, lastDoubleClicked_);
    }
}

void ListViewScrollInner::contextMenuEvent(QContextMenuEvent *e) {
    if (view_) {
        pointerEvent(e->pos(), ContextMenu, contextItem_, lastContextItem_);
    }
}

void ListViewScrollInner::select(int index) {
    if (index >= items_.size()) {
        index = -1;
    }
    if (index >= 0) {
        view_->onItemClick(index);
    }
    track(selected_, lastSelected_, index);
}

void ListViewScrollInner::enterEvent(QEvent *e) {
    setMouseTracking(true);
    KWidget::enterEvent(e);
}

void ListViewScrollInner::leaveEvent(QEvent *e) {
    setMouseTracking(false);
    hover_ = -1;
    if (lastHover_ >= 0) {
        repaintRow(lastHover_);
        lastHover_ = -1;
    }
    if (cursor().shape() != Qt::ArrowCursor) {
        setCursor(Qt::ArrowCursor);
    }
    mousePos_ = QPoint(-1, -1);
    KWidget::leaveEvent(e);
}

void ListViewScrollInner::applyCursor(int shape) {
    if (cursor().shape() != shape) {
        setCursor(Qt::CursorShape(shape));
    }
}

ListView::ListView(QWidget *parent, ListViewDelegate *delegate, ListViewDataSource *dataSource)
    : KWidget(parent), scroll_(this, listViewScrollStyle, true), inner_(new ListViewScrollInner(this)),
      delegate_(delegate), dataSource_(dataSource) {
    scroll_.setWidget(inner_);
    scroll_.setFocusPolicy(Qt::NoFocus);
    connect(&scroll_, &ScrollArea::scrolled, this, &ListView::scrolled);
    scroll_.show();
}

ListView::~ListView() {
    // The rows go first; the scroll area never deletes its inner widget.
    delete inner_;
}

void ListView::reload() {
    inner_->reload();
    for (QWidget *w : {header_, footer_}) {
        if (w) {
            w->hide();
        }
    }
    header_ = delegate_ ? delegate_->headerWidget(this) : nullptr;
    footer_ = delegate_ ? delegate_->footerWidget(this) : nullptr;
    headerSpacing_ = delegate_ ? delegate_->headerSpacing(this) : 0;
    footerSpacing_ = delegate_ ? delegate_->footerSpacing(this) : 0;
    for (QWidget *w : {header_, footer_}) {
        if (w) {
            w->setParent(this);
            w->show();
        }
    }
    resizeChildren();
    placeChildren();
    update();
    emit scroll_.scrolled();
}

void ListView::select(int index) {
    inner_->select(index);
}

void ListView::setValue(const QString &name, const QVariant &value) {
    inner_->setProperty(name.toLatin1().constData(), value);
}

QVariant ListView::value(const QString &name) const {
    return inner_->property(name.toLatin1().constData());
}

int ListView::firstVisibleIndex() const {
    return inner_->itemAt(QPoint(0, scroll_.scrollTop()));
}

int ListView::lastVisibleIndex() const {
    return inner_->itemAt(
        QPoint(0, scroll_.scrollTop() + inner_->height() - scroll_.verticalScrollBar()->maximum()));
}

void ListView::resizeChildren() {
    const ListViewMargins d = delegate_ ? *static_cast<ListViewMargins *>(delegate_) : ListViewMargins();
    const int headerHeight = header_ ? header_->height() : 0, footerHeight = footer_ ? footer_->height() : 0;
    scroll_.resize(width() - left - right - d.left - d.right,
                   height() - top - bottom - d.top - d.bottom - headerHeight - footerHeight - headerSpacing_ -
                       footerSpacing_);
    inner_->resize(scroll_.width(), inner_->height());
}

void ListView::placeChildren() {
    const ListViewMargins d = delegate_ ? *static_cast<ListViewMargins *>(delegate_) : ListViewMargins();
    if (header_) {
        header_->move(left, top);
    }
    const int y = top + (header_ ? header_->height() : 0) + d.top + headerSpacing_;
    scroll_.move(left + d.left, y);
    if (footer_) {
        footer_->move(left, y + scroll_.height() + footerSpacing_ + d.bottom);
    }
}

void ListView::resizeEvent(QResizeEvent *e) {
    KWidget::resizeEvent(e);
    resizeChildren();
    placeChildren();
}

void ListView::paintItem(QPainter &p, int index, int state) {
    if (delegate_) {
        delegate_->paintItem(p, this, index, state);
    }
}

bool ListView::isItemSelected(int index, int state) {
    return delegate_ && delegate_->isItemSelected(this, index, state);
}

QColor ListView::backgroundColor() {
    return delegate_ ? delegate_->backgroundColor(this) : QColor(Qt::white);
}

int ListView::itemCount() {
    return dataSource_ ? dataSource_->itemCount(this) : 0;
}

void ListView::setupItem(int index, int width) {
    if (dataSource_) {
        dataSource_->setupItem(this, index, width);
    }
}

void ListView::itemEvent(int index, int kind) {
    if (!delegate_) {
        return;
    }
    delegate_->itemEvent(this, index, kind);
    int shape = Qt::ArrowCursor;
    delegate_->itemCursor(this, index, kind, shape);
    inner_->applyCursor(shape);
}

void ListView::dispatchItemEvent(int index, int kind) {
    switch (kind) {
    case Hover:
        onItemHover(index);
        break;
    case Press:
        onItemPress(index);
        break;
    case DoubleClick:
        onItemDoubleClick(index);
        break;
    case ContextMenu:
        onItemContextMenu(index);
        break;
    default:
        onItemClick(index);
        break;
    }
}

void ListView::onItemHover(int index) {
    itemEvent(index, Hover);
}

void ListView::onItemPress(int index) {
    itemEvent(index, Press);
}

void ListView::onItemClick(int index) {
    itemEvent(index, Click);
}

void ListView::onItemDoubleClick(int index) {
    itemEvent(index, DoubleClick);
}

void ListView::onItemContextMenu(int index) {
    itemEvent(index, ContextMenu);
}

void ListView::onItemsLaidOut() {
    if (delegate_) {
        delegate_->itemsLaidOut();
    }
}

void ListView::edgeEvent(QPoint pos, int kind) {
    if (!delegate_) {
        return;
    }
    int shape = Qt::ArrowCursor;
    if (header_ && header_->geometry().contains(pos)) {
        delegate_->headerEvent(this, kind);
        delegate_->headerCursor(this, kind, shape);
        if (header_->cursor().shape() != shape) {
            header_->setCursor(Qt::CursorShape(shape));
        }
    } else if (footer_ && footer_->geometry().contains(pos)) {
        delegate_->footerEvent(this, kind);
        delegate_->footerCursor(this, kind, shape);
        if (footer_->cursor().shape() != shape) {
            footer_->setCursor(Qt::CursorShape(shape));
        }
    }
}

void ListView::mouseMoveEvent(QMouseEvent *e) {
    edgeEvent(e->pos(), Hover);
}

void ListView::mousePressEvent(QMouseEvent *e) {
    edgeEvent(e->pos(), Press);
}

void ListView::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        edgeEvent(e->pos(), Click);
    }
}

void ListView::mouseDoubleClickEvent(QMouseEvent *e) {
    edgeEvent(e->pos(), DoubleClick);
}

void ListView::contextMenuEvent(QContextMenuEvent *e) {
    edgeEvent(e->pos(), ContextMenu);
}

void ListView::enterEvent(QEvent *e) {
    setMouseTracking(true);
    KWidget::enterEvent(e);
}

void ListView::leaveEvent(QEvent *e) {
    setMouseTracking(false);
    if (cursor().shape() != Qt::ArrowCursor) {
        setCursor(Qt::ArrowCursor);
    }
    KWidget::leaveEvent(e);
}
