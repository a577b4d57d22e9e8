#pragma once

#include "historyUI/history_drag.h"
#include "historyUI/history_inner_base.h"

#include <QMap>
#include <QPoint>
#include <QString>

class HistoryItem;
class PopupMenu;

// The open chat's message list: paints the placed items of its History
// from the top of the list, the history sitting at the bottom while it is
// shorter than the visible part; tracks the item and link under the
// pointer in the interaction slots; selects text inside one message or
// whole messages, copies the selection and starts the forwarding drags.
//
// The selection is kept by item id, so an item destroyed elsewhere simply
// drops out of it. GUI thread.
class HistoryInner : public HistoryInnerBase {
    Q_OBJECT

public:
    // Item id to its selection: a text range (first << 16 | end) or
    // HistoryItem::FullSelection.
    using Selection = QMap<QString, quint32>;
    using SelectedItems = QMap<HistoryItem*, quint32>;

    explicit HistoryInner(QWidget* parent);
    ~HistoryInner() override;

    // Forgets the pointer, the press and the selection.
    void setHistory(History* history);

    // Lays the history out at the width and takes at least the visible
    // height. The y of the history inside the list grows by what the
    // history grew above the point given in anchorY, which follows its
    // point (a y inside the history) through the layout.
    void updateSize(int width, int visibleHeight, int* anchorY = nullptr, HistoryItem* resizedItem = nullptr);
    // The top of the history inside the list.
    int historyTop() const;
    // The item's top inside the list; -1 when it is not placed.
    int itemTop(const HistoryItem* item) const;
    // The placed item at the list's y, null between or outside items.
    HistoryItem* itemAt(int y) const;
    void repaintItem(const HistoryItem* item);
    // The visible part of the list, for what paints and what is asked of
    // the server while painting.
    void setVisibleRange(int top, int bottom);

    const Selection& selection() const { return selection_; }
    void setSelection(const Selection& selection);
    // The selected items that are still placed, with their selections.
    SelectedItems selectedItems() const;
    // Whole messages selected (a text range inside one message is none).
    int selectedCount() const;
    void clearSelection();
    void selectAll();
    // The text of a range inside one message, or of the selected messages
    // with their senders and times, oldest first.
    QString selectedText() const;
    void copySelectedText() const;

    // The pointer stayed where it was while the list moved under it.
    void updateHoverFromCursor();

    // The context menu for the list's point: its entries for the message
    // there, which becomes the context message; null when there is none.
    // The menu deletes itself once hidden.
    PopupMenu* makeContextMenu(const QPoint& pos);

signals:
    void selectionChanged();
    // Escape with nothing selected.
    void cancelled();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    enum class DragAction { None, PrepareDrag, PrepareSelect, Selecting };

    void updateHover(const QPoint& pos);
    void forgetHover();
    void extendSelection(const QPoint& pos);
    void performDrag();
    HistoryDrag::Payload dragPayload() const;
    // The nearest placed message item at or beyond the y, for a selection
    // dragged past the first or last item.
    HistoryItem* itemNear(int y) const;
    // The message items from one to the other, inclusive, in list order.
    QVector<HistoryItem*> itemsBetween(HistoryItem* from, HistoryItem* to) const;
    bool isTextSelection() const;
    void requestVisibleStatuses();
    void setSelectionAndNotify(const Selection& selection);

    Selection selection_;
    DragAction dragAction_ = DragAction::None;
    QPoint dragStart_;
    QString dragItemId_;
    quint16 dragSymbol_ = 0;
    bool dragUponText_ = false;
    bool pressWithControl_ = false;
    int visibleTop_ = 0;
    int visibleBottom_ = 0;
    // The pointer in screen coordinates as this list maps them, so that a
    // scroll finds what is now under it. Taken from the events, not from the
    // cursor: the window's place as Qt knows it may lag behind where the
    // window manager put it.
    QPoint lastPointer_;
    bool pointerInside_ = false;
};
