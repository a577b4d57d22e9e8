/*
 * Lays out, paints and selects within one chat's list of messages, and turns mouse, key and menu
 * events into selections, link clicks and drags. Pointer events first refresh the program-wide
 * hover slots; a press then picks a DragAction, a move past the drag distance promotes it, and the
 * release finishes it as a click. Items are found by converting a y of the list into one of the
 * history and then of a block. Press and selection are held as item ids and looked up again
 * through placedItem at use, while selection changes made by input run through one setter that
 * repaints and signals.
 */
#include "historyUI/history_inner.h"

#include "app/interaction_slots.h"
#include "gui/text/rich_text.h"
#include "gui/text/text_style.h"
#include "history/history.h"
#include "history/history_item.h"
#include "historyUI/context_menu_entries.h"
#include "gui/popup_menu.h"
#include "style/style_aliases.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Accepts null, so results of itemAt and placedItem can be passed in directly. Items of other
// types are painted but never selected, copied or given a menu.
bool selectable(const HistoryItem* item) {
    return item && item->itemType() == App::MessageItem::Message;
}

// The entry of a list ordered by y (blocks of a history, items of a
// block) whose span holds the y, by binary search; -1 when none does.
template <typename List>
int indexAt(const List& list, int y) {
    // upper_bound finds the first entry starting below y, so the candidate is the one before it.
    // With entries at y 0 (height 40) and y 40 (height 30), y 45 gives index 1, while 70 lies past
    // the end of the second and gives -1. The list must be sorted by y.
    auto it = std::upper_bound(list.begin(), list.end(), y, [](int value, const auto* entry) { return value < entry->y; });
    if (it == list.begin()) {
        return -1;
    }
    --it;
    return (y < (*it)->y + (*it)->height) ? int(it - list.begin()) : -1;
}

// The y is one of the history, so callers subtract historyTop() first.
int blockAt(const History* history, int y) {
    return indexAt(history->blocks, y);
}

}  // namespace

HistoryInner::HistoryInner(QWidget* parent) : HistoryInnerBase(parent) {
    // Without mouse tracking, moves would arrive only while a button is held and hovering would
    // not work.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

HistoryInner::~HistoryInner() {
    // The hover slots and the hovered link are program-wide and outlive this widget, so what it
    // put there is withdrawn.
    forgetHover();
}

void HistoryInner::setHistory(History* history) {
    // Has to run before history_ changes: the slot ids are resolved against the history still
    // shown, and only then can its hovered link be dropped.
    forgetHover();
    dragAction_ = DragAction::None;
    dragItemId_.clear();
    // Cleared directly, so selectionChanged is not emitted when the history changes.
    selection_.clear();
    history_ = history;
    update();
}

void HistoryInner::updateSize(int width, int visibleHeight, int* anchorY, HistoryItem* resizedItem) {
    int contentHeight = 0;
    if (history_) {
        // The history is laid out before the widget is resized, because the widget's height and
        // with it historyTop() depend on the new content height.
        contentHeight = history_->resize(width, anchorY, resizedItem);
    }
    resize(width, qMax(visibleHeight, contentHeight));
    // Needed even when the size stays the same, since resize() then causes no repaint although
    // items may have moved.
    update();
}

int HistoryInner::historyTop() const {
    // A list 600 high with a history of 450 puts the history at 150; a history that fills the list
    // or exceeds it starts at 0.
    return history_ ? qMax(0, height() - history_->height) : 0;
}

int HistoryInner::itemTop(const HistoryItem* item) const {
    // An item of another history or one without a block has no position here. The -1 cannot be
    // mistaken for a real top, as placed items start at 0 or below it on the screen.
    if (!item || !history_ || item->history() != history_ || !item->block()) {
        return -1;
    }
    return historyTop() + item->block()->y + item->y;
}

HistoryItem* HistoryInner::itemAt(int y) const {
    if (!history_) {
        return nullptr;
    }
    // The inverse of itemTop. With the history at 150, a block at 20 and an item at 30, the list's
    // y 210 becomes 60 in the history and 40 in the block, which is 10 below the item's top at
    // 200.
    const int inHistory = y - historyTop();
    const int b = blockAt(history_, inHistory);
    if (b < 0) {
        return nullptr;
    }
    const HistoryItemBlock* block = history_->blocks.at(b);
    const int i = indexAt(block->items, inHistory - block->y);
    return i < 0 ? nullptr : block->items.at(i);
}

HistoryItem* HistoryInner::itemNear(int y) const {
    // The first message reaching below the y: the first one above the
    // list, the next one down from a service line; else the last one.
    HistoryItem* last = nullptr;
    // A linear walk rather than the binary search of itemAt, because gaps and service lines have
    // to resolve to a neighbouring message. The result is null only when the history has no
    // message at all.
    if (!history_) {
        return last;
    }
    for (const HistoryItemBlock* block : qAsConst(history_->blocks)) {
        for (HistoryItem* item : block->items) {
            if (!selectable(item)) {
                continue;
            }
            if (itemTop(item) + item->height > y) {
                return item;
            }
            last = item;
        }
    }
    return last;
}

QVector<HistoryItem*> HistoryInner::itemsBetween(HistoryItem* from, HistoryItem* to) const {
    QVector<HistoryItem*> result;
    if (!history_ || !from || !to) {
        return result;
    }
    // A drag upwards passes the later item first; swapping lets one forward walk serve both
    // directions.
    if (itemTop(from) > itemTop(to)) {
        std::swap(from, to);
    }
    bool inside = false;
    for (const HistoryItemBlock* block : qAsConst(history_->blocks)) {
        for (HistoryItem* item : block->items) {
            // Set before the append, and the end is tested after it, so both ends are included,
            // also when from and to are the same item. Service lines in between are passed over.
            inside = inside || item == from;
            if (inside && selectable(item)) {
                result.append(item);
            }
            if (item == to) {
                return result;
            }
        }
    }
    return result;
}

void HistoryInner::repaintItem(const HistoryItem* item) {
    // Null and unplaced items yield -1 and are skipped, so callers need not check what placedItem
    // returned.
    const int top = itemTop(item);
    if (top >= 0) {
        update(0, top, width(), item->height);
    }
}

void HistoryInner::setVisibleRange(int top, int bottom) {
    // Only stored here; requestVisibleStatuses reads the range at the next paint. The bottom is
    // exclusive.
    visibleTop_ = top;
    visibleBottom_ = bottom;
}

void HistoryInner::paintEvent(QPaintEvent* e) {
    if (!history_) {
        return;
    }
    QPainter p(this);
    const QRect clip = e->rect();
    const int top = historyTop();
    // The clip is moved into the history's coordinates as a half-open range; QRect::bottom() is
    // the last row inside, hence the 1 added. With the history at 150, a clip of rows 100 to 199
    // becomes -50 up to 50.
    const int from = clip.top() - top;
    const int till = clip.bottom() + 1 - top;
    // Starts at the block holding the first visible row. When no block holds it, the walk starts
    // at block 0 and the test below skips those ending above the clip.
    int b = qMax(blockAt(history_, qMax(from, 0)), 0);
    for (; b < history_->blocks.size(); ++b) {
        const HistoryItemBlock* block = history_->blocks.at(b);
        // Blocks are ordered by y, so nothing after this one can reach the clip; the same holds
        // for the items further down.
        if (block->y >= till) {
            break;
        }
        if (block->y + block->height <= from) {
            continue;
        }
        for (const HistoryItem* item : block->items) {
            const int y = block->y + item->y;
            if (y >= till) {
                break;
            }
            if (y + item->height <= from) {
                continue;
            }
            p.save();
            // Each item draws from its own top left corner; save and restore keep its offset and
            // painter state from reaching the next item.
            p.translate(0, top + y);
            // An item without an entry in the selection is drawn with 0, meaning nothing selected.
            item->draw(p, selection_.value(item->id(), 0));
            p.restore();
        }
    }
    // Asked with each paint, since scrolling and new messages both end in one.
    requestVisibleStatuses();
}

void HistoryInner::requestVisibleStatuses() {
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    Xmpp::Peer* peer = history_ ? history_->peer() : nullptr;
    // The customer-service chat keeps no message statuses on the server.
    if (!manager || !peer || peer->isCustomerService() || visibleBottom_ <= visibleTop_) {
        return;
    }
    QString first;
    QString last;
    // Steps from item to item, and by one row where there is none. Only messages set the ends, so
    // service lines at either edge do not become part of the requested range.
    for (int y = visibleTop_; y < visibleBottom_;) {
        HistoryItem* item = itemAt(y);
        if (!item) {
            ++y;
            continue;
        }
        if (selectable(item)) {
            if (first.isEmpty()) {
                first = item->id();
            }
            last = item->id();
        }
        // Goes to the item's bottom rather than adding its height to y, because the first item may
        // start above the visible part. The minimum of 1 guarantees that the loop advances.
        y = itemTop(item) + qMax(item->height, 1);
    }
    if (!first.isEmpty()) {
        manager->requestChatMessageStatus(peer, first, last);
    }
}

void HistoryInner::updateHover(const QPoint& pos) {
    // Stored in screen coordinates so that updateHoverFromCursor can map it back after the list
    // has moved under a resting pointer.
    lastPointer_ = mapToGlobal(pos);
    HistoryItem* item = itemAt(pos.y());
    TextLinkPtr link;
    int cursor = HistoryItem::CursorNone;
    bool upon = false;
    if (item) {
        const int local = pos.y() - itemTop(item);
        upon = item->hasPoint(pos.x(), local);
        item->getState(link, cursor, pos.x(), local);
    }
    // Three slots with different conditions: the mouse item is whichever one spans the row, the
    // hover item must also report the point as its own, and the link item must have returned a
    // link there.
    const QString itemId = item ? item->id() : QString();
    const QString hoverId = upon ? itemId : QString();
    const QString linkId = link ? itemId : QString();
    // The old ids are read before the slots are overwritten, as the items losing their hover have
    // to be repainted too.
    const QString oldMouse = App::mouseItemId();
    const QString oldHover = App::hoverItemId();
    const QString oldLink = App::hoverLinkItemId();
    App::setMouseItemId(itemId);
    App::setHoverItemId(hoverId);
    App::setHoverLinkItemId(linkId);
    if (hoveredTextLink() != link) {
        hoveredTextLink() = link;
        // The old and the new link's items repaint their link state.
        for (const QString& id : {oldLink, linkId}) {
            repaintItem(placedItem(id));
        }
    }
    if (oldHover != hoverId || oldMouse != itemId) {
        for (const QString& id : {oldHover, hoverId, oldMouse, itemId}) {
            repaintItem(placedItem(id));
        }
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    // A link's hand wins over the text cursor. While a selection is being dragged the text cursor
    // stays, even over parts without text.
    if (link) {
        shape = Qt::PointingHandCursor;
    } else if (cursor == HistoryItem::CursorText || dragAction_ == DragAction::Selecting) {
        shape = Qt::IBeamCursor;
    }
    setCursor(shape);
}

void HistoryInner::forgetHover() {
    // Repainting comes first, while the slots still name the items.
    for (const QString& id : {App::hoverItemId(), App::hoverLinkItemId(), App::mouseItemId()}) {
        repaintItem(placedItem(id));
    }
    // The hovered link is dropped only when its item is placed in this list, so a link hovered in
    // another list is left alone. The test reads the slot and must precede the clearing below.
    if (placedItem(App::hoverLinkItemId())) {
        hoveredTextLink().reset();
    }
    App::setHoverItemId(QString());
    App::setHoverLinkItemId(QString());
    App::setMouseItemId(QString());
}

void HistoryInner::updateHoverFromCursor() {
    if (!history_ || !isVisible()) {
        return;
    }
    const QPoint pos = mapFromGlobal(lastPointer_);
    // After leaveEvent the stored position is stale, so a scroll then must not bring a hover back.
    if (!rect().contains(pos) || !pointerInside_) {
        return;
    }
    updateHover(pos);
    // The list moved under a held button, so the selection has to reach the item now under the
    // pointer, though no mouse move came.
    if (dragAction_ == DragAction::Selecting) {
        extendSelection(pos);
    }
}

void HistoryInner::mousePressEvent(QMouseEvent* e) {
    if (!history_) {
        return;
    }
    pointerInside_ = true;
    // The press slots below are copies of the hover slots, which therefore have to be current for
    // this very point.
    updateHover(e->pos());
    App::setPressItemId(App::hoverItemId());
    App::setPressLinkItemId(App::hoverLinkItemId());
    pressedTextLink() = hoveredTextLink();
    dragStart_ = e->pos();
    dragAction_ = DragAction::None;
    pressWithControl_ = e->modifiers() & Qt::ControlModifier;
    // Other buttons record the pressed item and link but start neither a drag nor a selection.
    if (e->button() != Qt::LeftButton) {
        return;
    }
    HistoryItem* item = itemAt(e->pos().y());
    dragItemId_ = item ? item->id() : QString();
    // A link comes before any selection: released in place it is clicked, moved far enough it is
    // dragged.
    if (pressedTextLink()) {
        dragAction_ = DragAction::PrepareDrag;
        return;
    }
    if (item && selection_.value(item->id(), 0) == HistoryItem::FullSelection) {
        // On a message already selected whole, a plain press may begin dragging the selection.
        // With Control it has to stay PrepareSelect, since the release takes the message out of
        // the selection only in that state.
        dragAction_ = pressWithControl_ ? DragAction::PrepareSelect : DragAction::PrepareDrag;
        return;
    }
    quint16 symbol = 0;
    bool after = false;
    bool upon = false;
    if (item) {
        item->getSymbol(symbol, after, upon, e->pos().x(), e->pos().y() - itemTop(item));
    }
    if (item && upon && isTextSelection() && selection_.contains(item->id())) {
        const quint32 range = selection_.value(item->id());
        // The range is first << 16 | end with the end exclusive: for 3 << 16 | 8, a press on
        // symbols 3 to 7 prepares to drag the text, while one on 8 starts a new selection.
        if (symbol >= (range >> 16) && symbol < (range & 0xFFFF)) {
            dragAction_ = DragAction::PrepareDrag;
            return;
        }
    }
    // Stores a boundary between symbols, not a symbol: symbol 4 with after set gives 5, so the
    // drag starts behind it.
    dragSymbol_ = quint16(symbol + (after ? 1 : 0));
    dragUponText_ = upon;
    dragAction_ = DragAction::PrepareSelect;
}

void HistoryInner::mouseMoveEvent(QMouseEvent* e) {
    pointerInside_ = true;
    updateHover(e->pos());
    if (!(e->buttons() & Qt::LeftButton)) {
        return;
    }
    // Until the pointer has gone the platform's drag distance the press still counts as a click,
    // so a slight tremor neither drags nor selects.
    const bool moved = (e->pos() - dragStart_).manhattanLength() >= QApplication::startDragDistance();
    if (dragAction_ == DragAction::PrepareDrag && moved) {
        performDrag();
    } else if (dragAction_ == DragAction::PrepareSelect && moved) {
        dragAction_ = DragAction::Selecting;
    }
    // Tested apart from the promotion above, so the move that turns the press into a selection
    // already extends it.
    if (dragAction_ == DragAction::Selecting) {
        extendSelection(e->pos());
    }
}

void HistoryInner::extendSelection(const QPoint& pos) {
    // Looked up by id on every move, because the pressed item may have gone or lost its place
    // since the press.
    HistoryItem* start = placedItem(dragItemId_);
    HistoryItem* current = itemNear(pos.y());
    if (!current) {
        return;
    }
    if (!start) {
        // The press was on an empty part or a service line: whole messages
        // from the nearest one on.
        start = itemNear(dragStart_.y());
        dragItemId_ = start ? start->id() : QString();
        dragUponText_ = false;
        if (!start) {
            return;
        }
    }
    // With Control held at the press, the dragged messages are added to the present selection;
    // otherwise they replace it.
    Selection next = pressWithControl_ ? selection_ : Selection();
    if (start == current && dragUponText_ && start->allowsCopy()) {
        quint16 symbol = 0;
        bool after = false;
        bool upon = false;
        start->getSymbol(symbol, after, upon, pos.x(), pos.y() - itemTop(start));
        const quint16 here = quint16(symbol + (after ? 1 : 0));
        // Ordering both boundaries makes a backward drag equal to a forward one: pressed at 7 and
        // now at 3 selects 3 to 7. Equal boundaries leave nothing selected.
        const quint16 from = qMin(here, dragSymbol_);
        const quint16 to = qMax(here, dragSymbol_);
        // A text range has to be the sole entry, as isTextSelection requires, so messages kept by
        // Control are dropped here.
        next.clear();
        if (from != to) {
            next.insert(start->id(), start->adjustSelection(from, to, RichText::SelectLetters));
        }
    } else if (start != current) {
        // Once the drag reaches another message, the text range gives way to whole messages, the
        // pressed one included. Coming back to the pressed text turns it into a range again.
        for (HistoryItem* item : itemsBetween(start, current)) {
            next.insert(item->id(), HistoryItem::FullSelection);
        }
    }
    setSelectionAndNotify(next);
}

void HistoryInner::mouseReleaseEvent(QMouseEvent* e) {
    // The action is taken and reset at once, so whatever the click below sets off finds no drag in
    // progress. A finished Selecting matches none of the branches and keeps its selection.
    const DragAction action = dragAction_;
    dragAction_ = DragAction::None;
    const TextLinkPtr pressed = pressedTextLink();
    // A link is clicked only if the release is on the same link as the press; moving off it before
    // releasing cancels the click.
    const bool onPressedLink = pressed && pressed == hoveredTextLink();
    if (action == DragAction::PrepareDrag && onPressedLink) {
        // The shared slot is emptied before the click runs; the local copy still holds the link
        // for the call.
        pressedTextLink().reset();
        pressed->onClick(e->button());
    } else if (action == DragAction::PrepareSelect && e->button() == Qt::LeftButton) {
        HistoryItem* item = placedItem(dragItemId_);
        if (pressWithControl_ && selectable(item) && !isTextSelection()) {
            // Control and a click adds the message or takes it out.
            Selection next = selection_;
            // remove() returns the number of entries removed: 0 means the message was not
            // selected, so it is added instead.
            if (next.remove(item->id()) == 0) {
                next.insert(item->id(), HistoryItem::FullSelection);
            }
            setSelectionAndNotify(next);
        } else if (!selection_.isEmpty()) {
            setSelectionAndNotify(Selection());
        }
    } else if (action == DragAction::PrepareDrag && isTextSelection()) {
        setSelectionAndNotify(Selection());
    }
    pressedTextLink().reset();
    App::setPressItemId(QString());
    App::setPressLinkItemId(QString());
    // On platforms with a separate mouse selection, such as X11, selected text can be pasted with
    // the middle button without an explicit copy.
    if (isTextSelection() && QApplication::clipboard()->supportsSelection()) {
        QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
    }
    // Comes last because dragAction_ is None by now, so the cursor shape no longer follows the
    // selection drag.
    updateHover(e->pos());
}

void HistoryInner::mouseDoubleClickEvent(QMouseEvent* e) {
    HistoryItem* item = itemAt(e->pos().y());
    // Qt sends a double click in place of the second press, so whatever cannot select a word is
    // handled as an ordinary press.
    if (e->button() != Qt::LeftButton || !selectable(item) || !item->allowsCopy()) {
        mousePressEvent(e);
        return;
    }
    quint16 symbol = 0;
    bool after = false;
    bool upon = false;
    item->getSymbol(symbol, after, upon, e->pos().x(), e->pos().y() - itemTop(item));
    if (!upon) {
        mousePressEvent(e);
        return;
    }
    Selection word;
    // An empty range at the symbol is widened to the word around it by the item itself.
    word.insert(item->id(), item->adjustSelection(symbol, symbol, RichText::SelectWords));
    setSelectionAndNotify(word);
    // The release that follows finds no action and so leaves the word selected.
    dragAction_ = DragAction::None;
}

void HistoryInner::keyPressEvent(QKeyEvent* e) {
    if (e == QKeySequence::Copy) {
        copySelectedText();
    } else if (e == QKeySequence::SelectAll) {
        selectAll();
    } else if (e->key() == Qt::Key_Escape) {
        // The first Escape clears the selection; only one with nothing selected reaches
        // cancelled().
        if (!selection_.isEmpty()) {
            clearSelection();
        } else {
            emit cancelled();
        }
    } else {
        // Ignored keys travel on to the parent widget.
        e->ignore();
    }
}

void HistoryInner::leaveEvent(QEvent* e) {
    pointerInside_ = false;
    forgetHover();
    setCursor(Qt::ArrowCursor);
    HistoryInnerBase::leaveEvent(e);
}

void HistoryInner::contextMenuEvent(QContextMenuEvent* e) {
    // A menu asked for from the keyboard does not come from the pointer, so the hover state is
    // left as it was.
    if (e->reason() == QContextMenuEvent::Mouse) {
        updateHover(e->pos());
    }
    if (PopupMenu* menu = makeContextMenu(e->pos())) {
        menu->popup(e->globalPos());
        e->accept();
    }
}

PopupMenu* HistoryInner::makeContextMenu(const QPoint& pos) {
    HistoryItem* item = itemAt(pos.y());
    // Set before the early return, so that over an empty part or a service line no earlier message
    // remains as the context of the menu actions.
    App::setContextMessageId(selectable(item) ? item->id() : QString());
    // Kept apart from the hovered link, which changes as soon as the pointer moves on to the menu.
    contextLink() = hoveredTextLink();
    if (!selectable(item)) {
        return nullptr;
    }
    using Spot = ContextMenuSubject::Spot;
    Spot spot = Spot::Bubble;
    // The hovered link counts only if it belongs to the item at this point; for a menu opened
    // elsewhere by keyboard the spot stays the bubble.
    const TextLinkPtr link = placedItem(App::hoverLinkItemId()) == item ? hoveredTextLink() : TextLinkPtr();
    bool webLink = false;
    if (link) {
        switch (HistoryDrag::linkPressKind(link->type())) {
        case HistoryDrag::LinkPress::Media:
            spot = Spot::Media;
            break;
        case HistoryDrag::LinkPress::Peer:
            spot = Spot::Sender;
            break;
        case HistoryDrag::LinkPress::Other:
            spot = Spot::Link;
            webLink = link->type() == QLatin1String("TextLink");
            break;
        default:
            break;
        }
    }
    const bool textSelected = isTextSelection() && selection_.contains(item->id());
    ContextMenuSubject subject = contextSubjectOf(item, spot, textSelected);
    subject.webLink = webLink;
    const QVector<ContextEntry> entries = contextMenuEntries(subject);
    if (entries.isEmpty()) {
        return nullptr;
    }
    auto* menu = new PopupMenu(defaultPopupMenuStyle);
    for (const ContextEntry& entry : entries) {
        addContextEntry(menu, entry.action, entry.text);
    }
    return menu;
}

void HistoryInner::performDrag() {
    // Reset first, as exec() below runs its own event loop and a move handled there must not start
    // a second drag.
    dragAction_ = DragAction::None;
    // The payload depends on the pressed link, so it is built before that slot is emptied.
    QMimeData* data = HistoryDrag::mimeData(dragPayload());
    pressedTextLink().reset();
    if (!data) {
        return;
    }
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
    // The drag consumes the button's release, so the press slots are emptied here as
    // mouseReleaseEvent would do.
    App::setPressItemId(QString());
    App::setPressLinkItemId(QString());
}

HistoryDrag::Payload HistoryInner::dragPayload() const {
    using HistoryDrag::Payload;
    Payload payload;
    HistoryItem* item = placedItem(dragItemId_);
    // A pressed link decides the payload before the selection does: media links carry the link,
    // sender links the pressed message, and other links just their text, for which the item need
    // not be placed any more.
    if (const TextLinkPtr& link = pressedTextLink()) {
        switch (HistoryDrag::linkPressKind(link->type())) {
        case HistoryDrag::LinkPress::Media:
        case HistoryDrag::LinkPress::VoteOrReview:
            payload.kind = item ? Payload::PressedLink : Payload::Nothing;
            return payload;
        case HistoryDrag::LinkPress::Peer:
            payload.kind = item ? Payload::Pressed : Payload::Nothing;
            return payload;
        case HistoryDrag::LinkPress::Other:
            payload.kind = Payload::TextOnly;
            payload.text = link->text();
            return payload;
        }
    }
    if (!item) {
        return payload;
    }
    // Only the selection of the pressed message counts: if it is selected whole, the entire
    // selection is dragged, and if it holds a range, the text alone.
    const quint32 own = selection_.value(item->id(), 0);
    if (own == HistoryItem::FullSelection) {
        payload.kind = Payload::Selected;
        payload.text = selectedText();
    } else if (own != 0) {
        payload.kind = Payload::TextOnly;
        payload.text = selectedText();
    }
    return payload;
}

bool HistoryInner::isTextSelection() const {
    // A range exists only as the sole entry; a single message selected whole does not count as
    // text.
    return selection_.size() == 1 && selection_.first() != HistoryItem::FullSelection;
}

void HistoryInner::setSelection(const Selection& selection) {
    Selection placed;
    for (auto it = selection.begin(); it != selection.end(); ++it) {
        // Ids that are not placed in this history, or belong to service lines, are dropped before
        // they can enter the selection.
        if (selectable(placedItem(it.key()))) {
            placed.insert(it.key(), it.value());
        }
    }
    setSelectionAndNotify(placed);
}

void HistoryInner::setSelectionAndNotify(const Selection& selection) {
    // Mouse moves within the same symbol or message produce an equal selection; stopping here
    // saves the repaint and the signal.
    if (selection == selection_) {
        return;
    }
    selection_ = selection;
    update();
    emit selectionChanged();
}

HistoryInner::SelectedItems HistoryInner::selectedItems() const {
    SelectedItems items;
    for (auto it = selection_.begin(); it != selection_.end(); ++it) {
        if (HistoryItem* item = placedItem(it.key())) {
            items.insert(item, it.value());
        }
    }
    return items;
}

int HistoryInner::selectedCount() const {
    int count = 0;
    for (auto it = selection_.begin(); it != selection_.end(); ++it) {
        count += (it.value() == HistoryItem::FullSelection && placedItem(it.key())) ? 1 : 0;
    }
    return count;
}

void HistoryInner::clearSelection() {
    setSelectionAndNotify(Selection());
}

void HistoryInner::selectAll() {
    Selection all;
    if (history_) {
        for (const HistoryItemBlock* block : qAsConst(history_->blocks)) {
            for (const HistoryItem* item : block->items) {
                if (selectable(item)) {
                    all.insert(item->id(), HistoryItem::FullSelection);
                }
            }
        }
    }
    setSelectionAndNotify(all);
}

QString HistoryInner::selectedText() const {
    if (isTextSelection()) {
        const HistoryItem* item = placedItem(selection_.firstKey());
        return (item && item->allowsCopy()) ? item->selectedText(selection_.first()) : QString();
    }
    QVector<const HistoryItem*> items;
    for (auto it = selection_.begin(); it != selection_.end(); ++it) {
        const HistoryItem* item = placedItem(it.key());
        if (item && item->allowsCopy()) {
            items.append(item);
        }
    }
    // The map is ordered by id, not by position, so the messages are sorted by their place in the
    // list before the text is joined.
    std::sort(items.begin(), items.end(),
              [this](const HistoryItem* a, const HistoryItem* b) { return itemTop(a) < itemTop(b); });
    QString result;
    for (const HistoryItem* item : qAsConst(items)) {
        const Xmpp::Peer* sender = item->sender();
        // A sender without a known peer is shown by id. Each message becomes a line with the name
        // and the bracketed time, then its text and a blank line.
        const QString name = sender ? sender->fullName() : item->senderId();
        result += name + QStringLiteral(", [") + item->date().toString(QStringLiteral("dd.MM.yy hh:mm")) +
                  QStringLiteral("]\n") + item->selectedText(HistoryItem::FullSelection) + QStringLiteral("\n\n");
    }
    return result;
}

void HistoryInner::copySelectedText() const {
    const QString text = selectedText();
    // With nothing to copy, the clipboard keeps what it had.
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}
