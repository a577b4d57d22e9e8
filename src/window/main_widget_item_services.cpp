// The main widget's services for history items: every view of a message
// follows an item the histories replace or destroy, a resized item is laid
// out again where it shows, and the items of marked web pages are measured
// anew.
#include "window/main_widget.h"

#include "app/message_item_registry.h"
#include "gui/animated_gif.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/media_items.h"
#include "xmpp/model/peer.h"

#include <utility>

namespace {

QString peerNameOf(const HistoryItem* item) {
    return item && item->history() ? item->history()->peerName() : QString();
}

}  // namespace

void MainWidget::itemReplaced(App::MessageItem* oldItem, App::MessageItem* newItem) {
    if (chatList_) {
        chatList_->itemReplaced(oldItem, newItem);
    }
    const QString peerName = peerNameOf(dynamic_cast<HistoryItem*>(newItem));
    if (chatPage_ && !peerName.isEmpty() && chatPage_->openPeerName() == peerName) {
        chatPage_->itemReplaced(oldItem, newItem);
    }
    animatedGif().moveTo(dynamic_cast<HistoryItem*>(oldItem), dynamic_cast<HistoryItem*>(newItem));
}

void MainWidget::itemRemoved(App::MessageItem* item, bool fromOverview) {
    // The item is being destroyed: what is left of it is its HistoryItem
    // part, read here for its id and history only.
    auto* gone = dynamic_cast<HistoryItem*>(item);
    if (chatList_) {
        chatList_->itemRemoved(item);
    }
    if (gone && animatedGif().item() == gone) {
        animatedGif().stop(true);
    }
    const QString peerName = peerNameOf(gone);
    if (!gone || peerName.isEmpty()) {
        return;
    }
    // An item that gave way to another of the same message (which the
    // registry holds now) takes nothing of the message with it.
    const QString id = gone->id();
    if (App::MessageItem* holder = App::histItemById(peerName, id); holder && holder != item) {
        return;
    }
    if (chatPage_ && chatPage_->openPeerName() == peerName) {
        chatPage_->itemRemoved(item);
    }
    if (fromOverview && overview_ && overview_->peer() && overview_->peer()->name() == peerName) {
        overview_->itemRemoved(item);
    }
    if (sidePanel_ && sidePanel_->shownPeerName() == peerName) {
        sidePanel_->removeMessage(id);
    }
    if (!forwarding_.isEmpty() && forwarding_.removeAll(id) > 0) {
        refreshForwardingTexts();
        if (chatPage_) {
            chatPage_->updateForwardingBar();
        }
    }
}

void MainWidget::itemResized(App::MessageItem* item, bool scroll) {
    if (!item) {
        if (chatPage_) {
            chatPage_->itemResized(nullptr, scroll);
        }
        return;
    }
    auto* resized = dynamic_cast<HistoryItem*>(item);
    const QString peerName = peerNameOf(resized);
    if (peerName.isEmpty()) {
        return;
    }
    const bool open = chatPage_ && chatPage_->openPeerName() == peerName;
    const bool inOverview = overview_ && overview_->peer() && overview_->peer()->name() == peerName;
    if (resized->attached() && (open || inOverview)) {
        if (chatPage_) {
            chatPage_->itemResized(item, scroll);
        }
    } else {
        // A history off screen lays itself out from scratch at its next use.
        resized->history()->width = 0;
        if (open) {
            chatPage_->itemResized(nullptr, false);
        }
    }
    repaintHistoryItem(peerName, item);
}

void MainWidget::webPagesUpdate() {
    if (webPagesToUpdate_.isEmpty()) {
        return;
    }
    const QSet<QString> pages = std::exchange(webPagesToUpdate_, {});
    for (const QString& pageId : pages) {
        for (HistoryItem* item : MediaItems::ofWebPage(pageId)) {
            item->measure();
            itemResized(item);
        }
    }
}
