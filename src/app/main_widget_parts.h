#pragma once

#include "app/services.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Xmpp {
class Peer;
}  // namespace Xmpp

// The four children of the main widget, each made by the folder that builds
// it: the chat list (dialogs), the chat page (the chat view), the chat
// header and the side panel (window). The main widget calls a factory once,
// at its construction, with itself as the parent; the part's widget() is a
// child of that parent and the main widget deletes it. A factory left empty
// leaves its part out, and every step of the main widget that needs the part
// is skipped. GUI thread.
namespace App {

// The chat list column; the histories reach it as the main widget's
// chatList().
//
// Its widget has the signal cancelled() (Escape in the list with nothing to
// cancel), connected by signature to the main widget's dialogsCancelled.
class ChatListPart : public ChatListSeam {
public:
    virtual ~ChatListPart() = default;
    virtual QWidget* widget() = 0;

    // Repaints the peer's row (its name, picture, last message and unread
    // count may have changed), adding nothing.
    virtual void refreshPeerRow(const QString& peerName) = 0;
    // Drops the peer's row from every list.
    virtual void removePeerRow(const QString& peerName) = 0;
    // Fill the lists from the peer and message stores; loadDialogs answers
    // whether it started, and once the stored dialogs are in it asks the
    // session for the account's data (XmppManager::fetchAllData), which
    // takes the sign-in online.
    virtual void loadContacts() = 0;
    virtual void loadGroups() = 0;
    virtual bool loadDialogs() = 0;
    // True while a dialog load runs; a reload waits for it.
    virtual bool loadingDialogs() const = 0;
    // Empties its rows and its inner list and clears the three loaded flags
    // (contacts, groups, dialogs), so that the next load starts anew.
    virtual void clearRows() = 0;
    // The list takes the keyboard focus (the chat page was cancelled).
    virtual void activate() = 0;
};

// The chat page: the open chat's message list, its input and bars; the
// histories reach it as the main widget's chatView().
//
// Its widget has the signals cancelled() (connected to the chat list's
// activate) and historyShown(History*, QString) (connected by signature to
// the main widget's onHistoryShown).
class ChatPagePart : public ChatViewSeam {
public:
    virtual ~ChatPagePart() = default;
    virtual QWidget* widget() = 0;

    // Shows the chat of the peer at the message (the newest part for an
    // empty id); an empty peer shows no chat.
    virtual void showHistory(const QString& peerName, const QString& messageId) = 0;
    // The name of the peer whose chat is open; empty when none is.
    virtual QString openPeerName() const = 0;
    // The open chat is in front of the user: the page is visible, laid out
    // and scrolled so that its newest messages count as seen.
    virtual bool showsChatToUser() const = 0;

    // The loaded background pictures changed; the page repaints with them.
    virtual void takeBackground() = 0;
    // A peer's record changed (name, picture, rights).
    virtual void peerUpdated(Xmpp::Peer* peer) = 0;
    // The peer's messages changed (one came, one went, one changed its
    // state): when that chat is open and visible the list repaints.
    virtual void peerMessagesChanged(const QString& peerName) = 0;
    // Messages of the peer were removed: when that chat is open the page
    // rebuilds its list without them and updates the chat list's row.
    virtual void peerMessagesRemoved(const QString& peerName) = 0;
    // An item became or stopped being an attention item.
    virtual void itemAttentionChanged(MessageItem* item) = 0;
    // The open chat's bar of attention items, mentions and replies.
    virtual void refreshAttentionBar() = 0;
    // The peer destroyed these messages on every device of the chat.
    virtual void remoteDestroy(const QString& peerName, const QStringList& messageIds) = 0;
    // The user destroyed the whole chat with the peer up to the time (ms;
    // -1 for all of it).
    virtual void peerRemoteDestroy(const QString& peerName, const QString& userName, qint64 timestampMs) = 0;
    // These members left the group.
    virtual void groupMembersRemoved(const QString& groupName, const QStringList& members) = 0;
    // Hides its pop-up panel and forgets the open chat's list state.
    virtual void clear() = 0;
    // The input field of the open chat takes the keyboard focus.
    virtual void focusInput() = 0;
};

// The bar above the open chat: the peer's name, state and actions.
//
// Its widget has the signal clicked(), connected by signature to the main
// widget's onTopBarClick.
class ChatHeaderPart {
public:
    virtual ~ChatHeaderPart() = default;
    virtual QWidget* widget() = 0;
    // Recomputes which controls show for the open chat and the selection.
    virtual void updateControls() = 0;
};

// The topic side panel beside the open chat.
class SidePanelPart {
public:
    virtual ~SidePanelPart() = default;
    virtual QWidget* widget() = 0;
    // Empties its message list, resets its mode, its shown peer and range.
    virtual void clearMessages() = 0;
};

struct MainWidgetParts {
    std::function<ChatListPart*(QWidget* mainWidget)> createChatList;
    std::function<ChatPagePart*(QWidget* mainWidget)> createChatPage;
    std::function<ChatHeaderPart*(QWidget* mainWidget)> createChatHeader;
    std::function<SidePanelPart*(QWidget* mainWidget)> createSidePanel;
};

// Filled on the GUI thread before the first main widget is made.
MainWidgetParts& mainWidgetParts();

}  // namespace App
