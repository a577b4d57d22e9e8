/*
 * Paints the chat background, and the watermark when it is wanted, into one pixmap and installs
 * that as the view's base brush; a resize or a change of the server's switch builds it anew. Mouse
 * events are resolved to a node through the model index and handed on: a press picks the node and
 * anchor of a text selection, moves extend it, and the release ends the drag. Rows that lose their
 * selection or hover are reported through updateItemBase for the owner to repaint. The message id
 * of the open context menu lives in shared application state, not in the view.
 */
#include "historyUI/attention_tree_view.h"

#include "app/app_registry.h"
#include "app/chat_background.h"
#include "app/interaction_slots.h"
#include "app/services.h"
#include "gui/popup_menu.h"
#include "gui/text/text_style.h"
#include "historyUI/attention_scroller_bar.h"
#include "historyUI/attention_watermark.h"
#include "painting/background_fit.h"
#include "painting/scaled.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace {

bool serverAsksForWatermark() {
    XmppServerInfo::ensureCreated();
    return XmppServerInfo::instance()->globalParams.support_group_watermark;
}

}  // namespace

HistoryTreeView::HistoryTreeView(QWidget* parent) : QTreeView(parent) {
    header()->hide();
    setRootIsDecorated(false);
    setIndentation(0);
    setExpandsOnDoubleClick(false);
    setFrameStyle(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &HistoryTreeView::scrolled);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &HistoryTreeView::rangeChanged);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The bar is a child of the view that floats over the viewport, so it takes no width from the
    // rows; raise() keeps it above them. It drives the built-in vertical bar, which stays hidden
    // by the policy above.
    scrollerBar_ = new HistoryTreeScrollerBar(verticalScrollBar(), this);
    scrollerBar_->resize(attentionScrollerWidth, scrollerBar_->height());
    scrollerBar_->raise();

    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    watermarkEnabled_ = serverAsksForWatermark();
    rebuildBackground(rect());
    App::setContextMessageId(QString());
    // Without a session there is nobody to announce a change, and the watermark keeps the state
    // read above.
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::serverSupportGroupWaterMarkChange, this,
                &HistoryTreeView::onSupportGroupWaterMarkChanged);
    }
}

HistoryTreeView::~HistoryTreeView() {
    App::setContextMessageId(QString());
}

// The cast is unchecked: the model must store a HistoryItemBase pointer in each index it hands
// out.
HistoryItemBase* HistoryTreeView::nodeAt(const QPoint& pos) const {
    const QModelIndex at = indexAt(pos);
    return at.isValid() ? static_cast<HistoryItemBase*>(at.internalPointer()) : nullptr;
}

void HistoryTreeView::onSupportGroupWaterMarkChanged() {
    watermarkEnabled_ = serverAsksForWatermark();
    rebuildBackground(rect());
    viewport()->update();
}

void HistoryTreeView::resizeEvent(QResizeEvent* e) {
    QTreeView::resizeEvent(e);
    const int skip = attentionScrollerSkip;
    // With a skip of 2, a bar 6 wide and a view of 400 x 300, the bar lands at x 392, y 2 and is
    // 296 high.
    scrollerBar_->setGeometry(width() - scrollerBar_->width() - skip, skip, scrollerBar_->width(),
                              height() - 2 * skip);
    emit widthChanged(width());
    rebuildBackground(rect());
}

// The pixmap is sized in device pixels and told its ratio, so all the drawing below uses logical
// coordinates: 400 x 300 at ratio 2 is stored as 800 x 600.
void HistoryTreeView::rebuildBackground(const QRect& rect) {
    const double ratio = retinaFlag ? retinaFactor : 1.;
    QPixmap background(rect.size() * ratio);
    background.setDevicePixelRatio(ratio);
    background.fill(historyMsgInBg.color());
    QPoint offset;
    QPainter p(&background);
    QPixmap cached;
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        int x = 0, y = 0;
        cached = main->cachedBackground(rect, x, y);
        offset = QPoint(x, y);
    }
    // The main widget's ready-made picture is preferred; without one the background is scaled or
    // tiled here for this size.
    if (!cached.isNull()) {
        p.drawPixmap(offset, cached);
    } else {
        const App::BackgroundCache made =
            App::cacheBackground(App::chatBackground().picture, Local::settings().tileBackground, rect.size(),
                                 int(ratio), ratio);
        p.drawPixmap(made.position, made.picture);
    }
    if (watermarkEnabled_) {
        const QString text = currentWatermarkText();
        if (!text.isEmpty()) {
            // The tiled layer is kept between rebuilds and painted again only for a new text or
            // size. QPixmap::size() counts device pixels, hence the ratio in the comparison.
            if (text != watermarkText_ || watermark_.size() != rect.size() * ratio) {
                watermark_ = paintWatermarkLayer(rect.size(), text);
                watermarkText_ = text;
            }
            p.drawPixmap(cached.isNull() ? QPoint() : offset, watermark_);
        }
    }
    p.end();
    QPalette palette = this->palette();
    // All three groups get the brush, otherwise the background would change when the window loses
    // focus or the view is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Base, QBrush(background));
    }
    setPalette(palette);
}

// A position is a gap between symbols: the left half of symbol 4 gives 4, the right half gives 5.
// When it returns false, the position is left untouched.
bool HistoryTreeView::selectionPositionAt(const QPoint& pos, quint16& position) const {
    quint16 symbol = 0;
    bool pastMiddle = false, onText = false;
    if (!selectionNode_ || !selectionNode_->hitTestSymbol(pos, symbol, pastMiddle, onText)) {
        return false;
    }
    position = quint16(symbol + (pastMiddle ? 1 : 0));
    return true;
}

void HistoryTreeView::mousePressEvent(QMouseEvent* e) {
    QTreeView::mousePressEvent(e);
    selecting_ = false;
    selectionAnchor_ = selectionEnd_ = 0;
    if (e->button() != Qt::LeftButton) {
        return;
    }
    auto* text = qobject_cast<HistoryItemText*>(nodeAt(e->pos()));
    if (!text) {
        return;
    }
    // Only one node holds a selection at a time, so the former one is cleared and its row reported
    // before the pointer moves on.
    if (selectionNode_ && selectionNode_ != text) {
        selectionNode_->setSelection(0, 0);
        emit updateItemBase(selectionNode_);
    }
    selectionNode_ = text;
    text->setSelection(0, 0);
    emit updateItemBase(text);
    // A press on the row but outside its text starts no drag, and the moves that follow select
    // nothing.
    selecting_ = selectionPositionAt(e->pos(), selectionAnchor_);
}

void HistoryTreeView::mouseMoveEvent(QMouseEvent* e) {
    QTreeView::mouseMoveEvent(e);
    HistoryItemBase* node = nodeAt(e->pos());
    if (!node) {
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    node->cursorAt(e->pos(), shape);
    setCursor(shape);
    quint16 position = 0;
    // The drag extends only while the pointer is over the node it began in. The ends are ordered
    // for setSelection, so dragging back from 7 to 3 selects 3 to 7.
    if (selecting_ && node == selectionNode_ && selectionPositionAt(e->pos(), position)) {
        selectionEnd_ = position;
        selectionNode_->setSelection(qMin(selectionAnchor_, selectionEnd_), qMax(selectionAnchor_, selectionEnd_));
    }
    viewport()->update(visualRect(indexAt(e->pos())));
    if (hoverNode_ && hoverNode_ != node) {
        emit updateItemBase(hoverNode_);
    }
    hoverNode_ = node;
}

void HistoryTreeView::mouseReleaseEvent(QMouseEvent* e) {
    QTreeView::mouseReleaseEvent(e);
    // Only the drag state is dropped; the node keeps its selected range.
    selecting_ = false;
    selectionAnchor_ = selectionEnd_ = 0;
    if (e->button() == Qt::LeftButton) {
        if (HistoryItemBase* node = nodeAt(e->pos())) {
            node->clickAt(e->pos());
        }
    }
}

void HistoryTreeView::enterEvent(QEvent* e) {
    QTreeView::enterEvent(e);
    // With tracking on, moves arrive without a button held, which the cursor shape and the hover
    // need.
    setMouseTracking(true);
    scrollerBar_->wake();
}

void HistoryTreeView::leaveEvent(QEvent* e) {
    QTreeView::leaveEvent(e);
    setMouseTracking(false);
    // The hovered link is shared by the whole program, so it has to be dropped once the pointer is
    // gone from here.
    hoveredTextLink().reset();
    if (hoverNode_) {
        emit updateItemBase(hoverNode_);
        hoverNode_ = nullptr;
    }
}

void HistoryTreeView::contextMenuEvent(QContextMenuEvent* e) {
    // Cleared first, so a click on no row, or on one without a menu, does not leave the previous
    // message's id behind.
    App::setContextMessageId(QString());
    e->accept();
    HistoryItemBase* node = nodeAt(e->pos());
    PopupMenu* menu = node ? node->contextMenu(e->pos()) : nullptr;
    if (menu) {
        App::setContextMessageId(node->id());
        menu->popup(e->globalPos());
    }
}
