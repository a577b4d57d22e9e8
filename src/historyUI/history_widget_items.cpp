// What the chat page does when the histories destroy or replace an item of
// the open chat. The page keeps its state by message id, so a destroyed
// item leaves no pointer behind; what it held for that message goes.
#include "historyUI/history_widget.h"

#include "history/history.h"
#include "history/history_item.h"
#include "historyUI/history_input_bar.h"

void HistoryWidget::itemRemoved(App::MessageItem* item) {
    // Called while the item is being destroyed: only its HistoryItem part
    // is still there.
    auto* gone = dynamic_cast<HistoryItem*>(item);
    if (!history_ || !gone || gone->history() != history_) {
        return;
    }
    const QString id = gone->id();
    HistoryInner::Selection selection = inner_.selection();
    if (selection.remove(id) > 0) {
        inner_.setSelection(selection);
    }
    if (highlightId_ == id) {
        stopHighlight();
    }
    if (input_->replyTo() == id) {
        input_->cancelReply();
    }
    replyReturns_.removeAll(id);
}

void HistoryWidget::itemReplaced(App::MessageItem* oldItem, App::MessageItem* newItem) {
    (void)oldItem;
    repaintItem(newItem);
}
