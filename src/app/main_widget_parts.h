#pragma once

#include "app/services.h"

#include <QImage>
#include <QWidget>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <utility>

class QImage;
class QMimeData;
class QPainter;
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

// What the pages right of the chat list share with the header above them.
class PageHeaderSide {
public:
    virtual ~PageHeaderSide() = default;
    // The one-pixel shadow line at the page's left edge, shown in the wide
    // layout.
    virtual void setShadowShown(bool shown) { (void)shown; }
    // Paints the page's title (the peer's name and state) into the header,
    // leaving reservedRight free for the header's buttons.
    virtual void paintHeader(QPainter& p, int width, int height, double hover, int reservedRight) {
        (void)p;
        (void)width;
        (void)height;
        (void)hover;
        (void)reservedRight;
    }
};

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
    // The same for a row of the list a history holds.
    virtual void repaintRow(DialogRow* row) = 0;
    // Repaints the whole list: which row is the open chat's, or the open
    // message's, may have changed.
    virtual void repaintList() { widget()->update(); }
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

    // Navigation's share; each does nothing by default.
    // Scrolls to the peer's row at the message.
    virtual void scrollToPeer(const QString& peerName, const QString& messageId) {
        (void)peerName;
        (void)messageId;
    }
    // Shows itself sliding in over the picture of what was there.
    virtual void slideIn(const QPixmap& previous) { (void)previous; }
    // Starts a search among the messages of that peer only.
    virtual void searchInPeer(const QString& peerName) { (void)peerName; }
    virtual bool searchTextEmpty() const { return true; }
    virtual void scrollToTop() {}
    // The peer and message of the chat row before the peer's row at the
    // message (after it with next); both empty when there is none.
    virtual std::pair<QString, QString> neighbourChat(const QString& peerName, const QString& messageId,
                                                      bool next) const {
        (void)peerName;
        (void)messageId;
        (void)next;
        return {};
    }

    // Its found messages follow the item the histories replace, and lose
    // the one they destroy.
    virtual void itemReplaced(MessageItem* oldItem, MessageItem* newItem) { (void)oldItem, (void)newItem; }
    virtual void itemRemoved(MessageItem* item) { (void)item; }
};

// The answers to the main widget's delete and remote-destroy questions,
// taken by the page that shows when the user confirms: of the message under
// the context menu, or of the selected messages. Each skips by default.
class DeletionConfirmations {
public:
    virtual ~DeletionConfirmations() = default;
    virtual void onDeleteContextSure() {}
    virtual void onDeleteSelectedSure() {}
    virtual void onRemoteDestroyContextSure() {}
    virtual void onRemoteDestroySelectedSure() {}
};

// The chat page: the open chat's message list, its input and bars; the
// histories reach it as the main widget's chatView().
//
// Its widget has the signals cancelled() (connected to the chat list's
// activate) and historyShown(History*, QString) (connected by signature to
// the main widget's onHistoryShown).
class ChatPagePart : public ChatViewSeam, public PageHeaderSide, public DeletionConfirmations {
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

    // Navigation's share; each does nothing by default.
    // The message the open chat is scrolled to; empty at its newest part.
    virtual QString currentMessageId() const { return QString(); }
    // The messages to come back to after jumps to replied messages.
    virtual QStringList replyReturns() const { return QStringList(); }
    virtual void setReplyReturns(const QString& peerName, const QStringList& messageIds) {
        (void)peerName;
        (void)messageIds;
    }
    // Slides in over the pictures of the page and the header it replaces;
    // back slides the old content out to the right.
    virtual void slideIn(const QPixmap& page, const QPixmap& header, bool back) {
        (void)page;
        (void)header;
        (void)back;
    }
    virtual void stopAnimation() {}
    // The open chat counts as seen: the window shows it to the user.
    virtual void markOpenChatSeen() {}
    // A press on the header above the chat.
    virtual void headerClicked() {}

    // The top bar's share; each does nothing by default.
    struct SelectedMessage {
        QString sender;
        int type = 0;
    };
    virtual QVector<SelectedMessage> selectedMessages() const { return {}; }
    enum class SelectionAction { Forward, Delete, RemoteDestroy, MoveToCategory, Clear, CleanFile };
    virtual void selectionAction(SelectionAction action) { (void)action; }
    virtual bool attentionPanelShown() const { return false; }
    virtual void setAttentionPanelShown(bool shown) { (void)shown; }
    // Shows the group's member drop-down, or hides it when shown.
    virtual void toggleGroupMembers() {}

    // The main widget's item calls, passed on to the open chat's list; each
    // skips an item of another chat.
    // The item's height changed: it is laid out again (null: every item),
    // and with scroll a list at its bottom stays there.
    virtual void itemResized(MessageItem* item, bool scroll) {
        (void)item;
        (void)scroll;
    }
    virtual void repaintItem(MessageItem* item) { (void)item; }
    // Milliseconds since the page began highlighting the message; 0 when it
    // is not the highlighted one.
    virtual qint64 highlightElapsed(const QString& messageId) const {
        (void)messageId;
        return 0;
    }
    virtual void stopHighlight() {}
    // An item of the open chat goes: the page forgets what it held of it
    // (its selection, the reply to it, its highlight). A replacement keeps
    // the message, and the page repaints it.
    virtual void itemRemoved(MessageItem* item) { (void)item; }
    virtual void itemReplaced(MessageItem* oldItem, MessageItem* newItem) { (void)oldItem, (void)newItem; }
    // The list moved under a pointer that stayed: what lies under the
    // cursor is found again.
    virtual void updateHoverFromCursor() {}

    // Sending's questions; a page that does not answer them sends nothing.
    // The page shows the peer's chat and its list lets the user write.
    virtual bool canSendTo(const QString& peerName) const {
        (void)peerName;
        return false;
    }
    // The list jumps to the newest messages, loading them when needed.
    virtual void scrollToEnd() {}
    // The message waits for the peer's key bundle; false when the page
    // keeps no such list (the message is then reported failed).
    virtual bool addPendingMessage(const QString& peerName, const QString& messageId) {
        (void)peerName;
        (void)messageId;
        return false;
    }
    // The screenshot tool's sending: each returns the new message's id,
    // empty when nothing went. The picture as a photo into the open chat.
    virtual QString sendImageToOpenChat(const QImage& image) {
        (void)image;
        return QString();
    }
    // A photo of the two pictures to the peer.
    virtual QString uploadPhotoContent(const QImage& full, const QImage& thumb, int flag, const QString& caption,
                                       const QString& peerName) {
        (void)full;
        (void)thumb;
        (void)flag;
        (void)caption;
        (void)peerName;
        return QString();
    }

    // Forwarding's share; a page that does not answer sends nothing.
    // The ids of the whole messages selected in the open chat's list.
    virtual QStringList selectedMessageIds() const { return QStringList(); }
    // The main widget's forwarding set changed: the bar above the input
    // shows it (forwardingBarInfo) or goes.
    virtual void updateForwardingBar() {}
    // Sharing's share. The open chat's input field takes the draft its
    // history holds now.
    virtual void reloadDraft() {}
    // The local files into the open chat, by the kind of sending (4: every
    // one as a file); the number taken.
    virtual int sendFiles(const QStringList& paths, int kind) {
        (void)paths;
        (void)kind;
        return 0;
    }
    // Dropped data that is no forward (files, a picture) for the open chat;
    // false when it takes none.
    virtual bool takeDroppedData(const QMimeData* data) {
        (void)data;
        return false;
    }
    // New media messages of the peer's chat made from local data; each
    // returns the new message's id, empty when nothing went.
    virtual QString sendPhotoImage(const QImage& image, const QString& peerName, const QString& replyTo,
                                   bool attention) {
        (void)image, (void)peerName, (void)replyTo, (void)attention;
        return QString();
    }
    virtual QString sendVideoFile(const QString& path, const QImage& thumbnail, bool attention,
                                  const QString& replyTo, const QString& peerName) {
        (void)path, (void)thumbnail, (void)attention, (void)replyTo, (void)peerName;
        return QString();
    }
    virtual QString sendDocumentFile(const QString& path, bool attention, const QString& replyTo,
                                     const QString& peerName) {
        (void)path, (void)attention, (void)replyTo, (void)peerName;
        return QString();
    }
    virtual QString sendVoiceData(const QByteArray& data, int seconds, bool attention, const QString& replyTo,
                                  const QString& peerName) {
        (void)data, (void)seconds, (void)attention, (void)replyTo, (void)peerName;
        return QString();
    }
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
    // While the page below slides in only the side shadow may show.
    virtual void hideControlsForSlide() {}
    virtual void restoreControlsAfterSlide() {}
    // The open page's selection: the count of whole messages or files, and
    // whether they may be deleted and forwarded.
    virtual void setSelectionInfo(quint32 count, bool canDelete, bool canForward) {
        (void)count;
        (void)canDelete;
        (void)canForward;
    }
    // The pointer's hover over the bar, 0 to 1, which the title paints with.
    virtual double hoverProgress() const { return 0.; }
};

// The topic side panel beside the open chat.
class SidePanelPart {
public:
    virtual ~SidePanelPart() = default;
    virtual QWidget* widget() = 0;
    // Empties its message list, resets its mode, its shown peer and range.
    virtual void clearMessages() = 0;
    // The peer whose messages it shows; empty when none.
    virtual QString shownPeerName() const { return QString(); }
    // Places itself within the chat page's column.
    virtual void placeInColumn(const QRect& column, bool wide) { (void)column, (void)wide; }
    // The chat's messages of the topic (with its "#"), or the group member's
    // messages; the same content again only lays the panel out.
    virtual void showTopic(const QString& peerName, const QString& topic) { (void)peerName, (void)topic; }
    virtual void showMemberMessages(const QString& groupName, const QString& memberName) {
        (void)groupName, (void)memberName;
    }
    // The message leaves the panel's list.
    virtual void removeMessage(const QString& messageId) { (void)messageId; }
    // Shows itself sliding in from the right when hidden.
    virtual void slideIn() {}
    virtual void takeFocus() {}
};

// The profile page and the shared-media overview page, which open over the
// chat page and go back through the main widget's page stack.
class StackPagePart : public PageHeaderSide {
public:
    virtual ~StackPagePart() = default;
    virtual QWidget* widget() = 0;
    virtual Xmpp::Peer* peer() const = 0;
    virtual int scrollTop() const = 0;
    // Slides in over the pictures of the page and the header it replaces;
    // lastScrollTop (-1 for none) is where its list starts.
    virtual void slideIn(const QPixmap& page, const QPixmap& header, bool back, int lastScrollTop) = 0;
    // Its inner list takes the keyboard focus while the page is visible.
    virtual void focusList() {
        if (widget()->isVisible()) {
            widget()->setFocus();
        }
    }
};

using ProfilePagePart = StackPagePart;

class OverviewPagePart : public StackPagePart {
public:
    // 0 photos, 1 videos, 2 songs, 3 files, 4 voice messages, 5 links.
    virtual int kind() const = 0;
    virtual void setKind(int kind) = 0;
    virtual qint64 category() const = 0;
    // The selection actions of the top bar, on the page's own selection.
    virtual void selectionAction(ChatPagePart::SelectionAction action) { (void)action; }
    // An item of the page's peer goes from the lists of shared media.
    virtual void itemRemoved(MessageItem* item) { (void)item; }
    virtual void updateHoverFromCursor() {}
};

// What a forward takes its messages from.
enum class ForwardWhat {
    SelectedMessages,    // the selection of the overview page, else of the chat's list
    ContextMessage,      // the message under the context menu
    PressedMessage,      // the message pressed in a list
    PressedLinkMessage,  // the message whose link was pressed
};

// The chooser over the chat page while the user picks where messages go.
class ForwardChooserPart {
public:
    virtual ~ForwardChooserPart() = default;
    virtual QWidget* widget() = 0;
    // The chat list's choice of a target while the chooser shows; true when
    // the user is to confirm it (the question is questionText). An empty
    // name takes the offer back.
    virtual bool offerPeer(const QString& peerName) {
        (void)peerName;
        return false;
    }
    // The target picked, waiting for the user's confirmation.
    virtual bool hasChosenTarget() const = 0;
    virtual QString questionText() const = 0;
    virtual void forward() = 0;
    virtual void cancel() = 0;
    // Hides itself with its animation and deletes itself afterwards.
    virtual void startHide() = 0;
};

struct MainWidgetParts {
    std::function<ChatListPart*(QWidget* mainWidget)> createChatList;
    std::function<ChatPagePart*(QWidget* mainWidget)> createChatPage;
    std::function<ChatHeaderPart*(QWidget* mainWidget)> createChatHeader;
    std::function<SidePanelPart*(QWidget* mainWidget)> createSidePanel;
    // Called at each opening; extra goes to the page unchanged.
    std::function<StackPagePart*(QWidget* mainWidget, Xmpp::Peer* peer, const QVariant& extra)> createProfilePage;
    std::function<OverviewPagePart*(QWidget* mainWidget, Xmpp::Peer* peer, int kind, qint64 category)>
        createOverviewPage;
    // The chooser of where a shared link (with its text) goes.
    std::function<ForwardChooserPart*(QWidget* mainWidget, const QString& url, const QString& text)>
        createShareChooser;
    // The windows of their own of a group's votes and of its reviews, for
    // the group and the vote's (review's) id, -1 for none: top-level widgets
    // the main widget shows, one of each kind at a time. Left empty, they
    // do not open.
    std::function<QWidget*(const QString& groupName, qint64 id)> createGroupVoteWindow;
    std::function<QWidget*(const QString& groupName, qint64 id)> createGroupReviewWindow;
    // The chooser of where a browser page's channel articles go.
    std::function<ForwardChooserPart*(QWidget* mainWidget, const QString& articles)> createArticleChooser;
    // The chooser of where local files go, each as a file.
    std::function<ForwardChooserPart*(QWidget* mainWidget, const QStringList& paths)> createFilesChooser;
};

// Filled on the GUI thread before the first main widget is made.
MainWidgetParts& mainWidgetParts();

}  // namespace App
