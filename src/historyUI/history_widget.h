#pragma once

#include "app/main_widget_parts.h"
#include "gui/iconed_button.h"
#include "gui/kwidget.h"
#include "gui/scroll_area.h"
#include "historyUI/context_actions.h"
#include "historyUI/history_inner.h"
#include "historyUI/history_pager.h"
#include "historyUI/media_sending.h"
#include "historyUI/pending_messages.h"
#include "historyUI/unread_cleaner.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class AttentionWidget;
class GroupMemberDropdown;
class History;
class HistoryInputBar;
class HistoryItem;
class QMimeData;

namespace Xmpp {
class Peer;
}  // namespace Xmpp

// The chat page: the open chat's message list in its scroll area, with the
// input area below it. It opens a chat at its newest messages or at one
// message, pages it through its own pager as the list nears an end, keeps
// each chat's scroll position and list selection while another chat is
// shown, highlights a message it was opened at, and answers the main
// widget's and the histories' calls about the open chat. GUI thread.
class HistoryWidget : public KWidget, public App::ChatPagePart {
    Q_OBJECT

public:
    explicit HistoryWidget(QWidget* parent);
    ~HistoryWidget() override;

    // App::ChatPagePart
    QWidget* widget() override { return this; }
    void showHistory(const QString& peerName, const QString& messageId) override;
    QString openPeerName() const override;
    bool showsChatToUser() const override;
    void takeBackground() override { update(); }
    void peerUpdated(Xmpp::Peer* peer) override;
    void peerMessagesChanged(const QString& peerName) override;
    void peerMessagesRemoved(const QString& peerName) override;
    void itemAttentionChanged(App::MessageItem* item) override;
    void refreshAttentionBar() override {}
    // The group's attention panel over the message list; another chat, a
    // sent message or a chat that is no group closes it.
    bool attentionPanelShown() const override;
    void setAttentionPanelShown(bool shown) override;
    // The group's member grid over the top of the list (history_widget_members.cpp).
    void toggleGroupMembers() override;
    GroupMemberDropdown* groupMembers() const { return members_; }
    void remoteDestroy(const QString& peerName, const QStringList& messageIds) override;
    void peerRemoteDestroy(const QString& peerName, const QString& userName, qint64 timestampMs) override;
    void groupMembersRemoved(const QString& groupName, const QStringList& members) override;
    void clear() override;
    void focusInput() override;
    void itemResized(App::MessageItem* item, bool scroll) override;
    void repaintItem(App::MessageItem* item) override;
    qint64 highlightElapsed(const QString& messageId) const override;
    void stopHighlight() override;
    // An item of the open chat goes or gives way (history_widget_items.cpp).
    void itemRemoved(App::MessageItem* item) override;
    void itemReplaced(App::MessageItem* oldItem, App::MessageItem* newItem) override;
    void updateHoverFromCursor() override { inner_.updateHoverFromCursor(); }
    // The header above the page: the open chat's title, and a press on it
    // opens the peer's profile.
    void paintHeader(QPainter& p, int width, int height, double hover, int reservedRight) override;
    void headerClicked() override;
    // The whole messages selected in the list, in list order.
    QVector<SelectedMessage> selectedMessages() const override;
    // Only clearing is the list's own; the other actions are the main
    // widget's on the selection.
    void selectionAction(SelectionAction action) override;
    // Reading: the chat counts as read while the page shows its newest
    // messages to the user.
    void markOpenChatSeen() override;
    // Sending's questions.
    bool canSendTo(const QString& peerName) const override;
    void scrollToEnd() override { historyToEnd(); }
    bool addPendingMessage(const QString& peerName, const QString& messageId) override;
    // Forwarding's share: the chooser takes the list's selection, the bar
    // above the input shows the main widget's forwarding set.
    QStringList selectedMessageIds() const override { return selectedIds(); }
    void updateForwardingBar() override;
    bool takeDroppedData(const QMimeData* data) override { return sendMediaData(data); }
    // App::DeletionConfirmations: the context message or the selection of
    // the open chat, deleted (here and on the server) or destroyed remotely.
    void onDeleteContextSure() override;
    void onDeleteSelectedSure() override;
    void onRemoteDestroyContextSure() override;
    void onRemoteDestroySelectedSure() override;

    // App::ChatViewSeam
    void newUnreadMessage(History* history, App::MessageItem* item) override;
    void scrollHistoryToEnd(History* history) override;
    void historyItemsLeft(History* history) override;

    // The open chat; null for none.
    History* history() const { return history_; }
    Xmpp::Peer* peer() const;
    // The message the chat was opened at; empty for its newest part.
    QString currentMessageId() const override { return messageId_; }
    // The messages a jump to a replied message came from, newest last.
    QStringList replyReturns() const override { return replyReturns_; }
    void setReplyReturns(const QString& peerName, const QStringList& returns) override;
    // The page shows that peer's chat, and its list takes messages from the
    // signed-in user (in a group by the group's rights).
    bool canSendTo(const Xmpp::Peer* peer) const;
    static bool canDropData(const QMimeData* data);
    // One of the page's floating panels covers the global rectangle.
    bool overlaps(const QRect& globalRect) const;
    HistoryInner::SelectedItems selectedItems() const;
    HistoryInner* list() { return &inner_; }
    HistoryInputBar* inputBar() { return input_; }
    PendingMessages* pendingMessages() { return &pending_; }
    // Shows the input bar for a chat the user may write to, with the
    // controls that chat allows.
    void updateInputControls();
    ScrollArea* scrollArea() { return &scroll_; }
    QWidget* toEndButton() { return &toEnd_; }

    // Sending media into the open chat or a named one: each returns the new
    // message's id (empty when nothing went).
    QString sendPhotoImage(const QImage& image, const QString& peerName, const QString& replyTo, bool attention) override;
    QString uploadPhotoContent(const QImage& full, const QImage& thumb, int flag, const QString& caption,
                               const QString& peerName) override;
    QString sendVideoFile(const QString& path, const QImage& thumbnail, bool attention, const QString& replyTo,
                          const QString& peerName) override;
    QString sendDocumentFile(const QString& path, bool attention, const QString& replyTo, const QString& peerName) override;
    QString sendVoiceData(const QByteArray& data, int seconds, bool attention, const QString& replyTo,
                          const QString& peerName) override;
    // The files into the open chat, with the input bar's reply target and
    // attention; kind MediaSending::AsDocuments sends every one as a file.
    // The number taken.
    int sendFiles(const QStringList& paths, int kind = MediaSending::Automatic) override;
    void reloadDraft() override;
    // The open chat's picture: a pasted or dropped image.
    QString sendImageToOpenChat(const QImage& image) override;
    // Dropped or pasted data: local files, else a picture. False when it
    // holds neither or the open chat takes no media.
    bool sendMediaData(const QMimeData* data);
    // The file dialog, for pictures or for any files, then sendFiles.
    void chooseFilesToSend(bool pictures);
    MediaSending* mediaSending() { return &sending_; }
    // The messages of the peer's chat go from the page and the local store.
    void deleteMessagesLocally(const QString& peerName, const QStringList& messageIds);
    // The question for the message under the context menu: to cancel its
    // upload while it goes up, else to delete it.
    void deleteContextMessage();
    void remoteDestroyContextMessage();
    // A context menu's choice, for the message under the menu
    // (history_widget_context.cpp).
    void onContextAction(ContextAction action);

    void scrollToEndIfShown(History* history);
    // Shows the newest messages: scrolls down when they are loaded, else
    // loads them first.
    void historyToEnd();
    // The main window shows the page again after it was hidden.
    void resizeAgain();

public slots:
    // The bar's text goes to the main widget, which sends it into the chat.
    void onSend(const QString& text, const QString& replyTo, const QStringList& atNames, bool attention);

signals:
    void cancelled();
    void historyShown(History* history, const QString& messageId);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // What the list keeps in view across a layout change.
    struct ViewAnchor {
        bool atBottom = true;
        int offset = 0;  // scroll top minus the history's top
    };
    ViewAnchor viewAnchor() const;
    void applyAnchor(const ViewAnchor& anchor, int grownAbove);
    int listHeight() const;
    void closeAttentionPanel();
    // A shown member grid takes the open group's members again; it closes
    // once the chat is no group or has none.
    void refreshGroupMembers();
    void openMemberProfile(const QString& userName);
    // The list takes the history's new layout at the page's width.
    void relayoutList(int grownAbove = 0, HistoryItem* resizedItem = nullptr, bool keepBottom = false);
    void leaveHistory();
    void onPageAdded(HistoryPager::Page page, int heightDelta);
    // The unread bar before the first of the opened chat's unread messages.
    void markFirstUnread();
    // The first page of a shown chat is in: the list goes where the chat
    // was opened.
    void placeOpenedView();
    void onScrolled();
    void preloadIfNeeded();
    void scrollToItem(HistoryItem* item);
    void startHighlight(const QString& messageId);
    void onHighlightTick();
    bool isOpen(const QString& peerName) const;
    // The button over the list's bottom right that leads to the newest
    // messages, shown while they are out of view.
    void updateToEndButton();
    // The list and the bar below it take the page's height.
    void layoutParts();
    // The user sees the newest messages of a chat with unread ones.
    void readIfShown();
    // Reports the open chat read; readIfShown does so when the user sees its
    // newest messages.
    void readChat();
    // The open chat in the active window, its newest messages loaded and its
    // view placed, wherever it is scrolled.
    bool chatInUsersView() const;

    // Kept beside the scroll area, which never deletes its inner widget and
    // takes it out before it goes.
    HistoryInner inner_;
    ScrollArea scroll_;
    HistoryPager pager_;
    IconedButton toEnd_;
    // A child of the page, whose drop-downs stand over the list.
    HistoryInputBar* input_;
    GroupMemberDropdown* members_;
    PendingMessages pending_;
    History* history_ = nullptr;
    // The panel deletes itself once closed.
    QPointer<AttentionWidget> attention_;
    int clearWatch_ = 0;
    QString messageId_;
    QStringList replyReturns_;
    // Media go only where the bar is shown, and not into a voice-only group.
    bool takesMedia() const;
    // The ids of the whole messages selected, in list order.
    QStringList selectedIds() const;
    // Tells the main widget's top bar what is selected now.
    void reportSelection();
    // The forward chooser over the chat list, for the selection or the
    // context message.
    void chooseForwardTarget(bool selected);
    // The context message's id when it is one of the open chat.
    QString contextId() const;

    MediaSending sending_;
    // Set while the opened chat waits for its first page.
    bool placingView_ = false;
    // Set while the opened chat first reads what it shows: opening it has
    // told the server already.
    bool openingRead_ = false;
    // Set while showing a chat empties its history to start it again: the
    // opening asks for the page it wants itself.
    bool restarting_ = false;
    // Each chat's list selection while another chat is shown.
    QHash<QString, HistoryInner::Selection> savedSelections_;
    QString highlightId_;
    QElapsedTimer highlightClock_;
    QTimer highlightTimer_;
    UnreadCleaner unreadCleaner_;
};

namespace HistoryUI {

// Registers the chat page with the main widget's parts.
void installChatPage();

}  // namespace HistoryUI
