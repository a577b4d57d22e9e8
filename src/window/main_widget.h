#pragma once

#include "app/main_widget_parts.h"
#include "app/services.h"
#include "app/window_pages.h"
#include "app/media_setup.h"
#include "boxes/abstract_box.h"
#include "core/single_timer.h"
#include "gui/kwidget.h"
#include "gui/animation.h"
#include "voip/audio_keys.h"
#include "window/read_receipts_in_flight.h"
#include "window/read_status_request.h"
#include "window/stack_item.h"
#include "xmpp/model/message.h"
#include "xmpp/session/xmppsessiontypes.h"
#include "xmpp/store/resulthandlers.h"

#include <QHash>
#include <QSet>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ConfirmBox;
class MainWidgetBrowserSteps;
class DocumentRecord;
class OnlinePresence;
class RequestReminder;
class TaskQueue;
class History;
class QNetworkReply;
class QPainter;

namespace Xmpp {
class Group;
class Peer;
class User;
}  // namespace Xmpp

// The content of the main window once a user is signed in, and the one
// place where the session's events reach the interface: its construction
// connects the session manager's signals to its slots, which keep the
// histories, the chat list, the open chat and its header in step.
//
// There is at most one; the window makes it after login as its child and
// deletes it through its page clean-up. The children come from the
// factories of App::mainWidgetParts(); a factory left empty leaves its part
// out and every step that needs it is skipped. GUI thread.
class MainWidget : public KWidget,
                   public Xmpp::XmppCallBack,
                   public App::MainWidgetSeam,
                   public App::WindowPage {
    Q_OBJECT

public:
    explicit MainWidget(QWidget* parent);
    ~MainWidget() override;

    // The window's start step once the session is signed in: the chat list
    // loads its dialogs.
    void startMain();
    bool started() const { return started_; }
    // Whether a link opens at once rather than waiting as the pending one:
    // the account's first load of the peer store replaces every peer object
    // it holds, and a page opened on one before would keep what it frees.
    bool opensLinks() const { return started_ && peersReady_; }

    // Whether the open chat counts as read by the user.
    bool readsOpenChat() const;
    // The user has been idle for a while; cleared by the first input.
    bool idle() const;
    OnlinePresence* presence() const { return presence_; }

    // Empties the content: side panel, open chat, header, chat list.
    void clearAll();
    // Once the widget shows, with nothing over it: files another program
    // asked to send open the chooser of where they go, else the open chat's
    // input takes the focus.
    void checkPendingShare();
    // The peer's chat, opened on the next pass of the event loop.
    void openPeerLink(const QString& peerName, bool profile);
    // A "qv://" link: a peer's chat or profile, an invitation (read only), or
    // a link with a text to share through the share chooser.
    void openInternalUrl(const QString& link);
    // The start options' user or group target, taken up at once while the
    // session is online, else when it comes online.
    void openTargetsWhenOnline();

    // The receipts' shared steps. Messages whose conversation is not the
    // named peer are left alone.
    void applyReceipt(const QString& peerName, const QString& messageId, Xmpp::Message::ReadStatus state);
    // The item shown for the message repaints where it shows.
    void refreshMessageItem(const QString& peerName, const QString& messageId);
    void removeMessagesLocally(const QString& peerName, const QStringList& messageIds);
    // The user's messages of the chat sent before the time, all of them for
    // a time of none (0 or below).
    void destroyMessagesOf(const QString& peerName, const QString& userName, qint64 beforeMs);

    // Closes the peer's chat when open, drops its row and its local
    // messages, and with onServer asks the server to delete the session too
    // (never for the customer-service chat).
    void removeConversation(const QString& peerName, bool onServer);
    // Unless it is the customer-service chat, the peer's devices destroy the
    // account's messages of the conversation; here they go in every case.
    void remoteDestroyConversation(const QString& peerName) override;
    // The chat empties here and on the server (also for customer service)
    // and opens again.
    void clearConversation(const QString& peerName);

    Q_INVOKABLE App::ChatPagePart* historyWidget() const { return chatPage_; }
    Q_INVOKABLE App::ChatListPart* dialogsWidget() const { return chatList_; }
    App::ChatHeaderPart* chatHeader() const { return header_; }
    App::SidePanelPart* sidePanel() const { return sidePanel_; }

    // App::MainWidgetSeam
    void securityModeChanged() override { emit securityModeChange(); }
    void repaintChatList() override;
    void repaintDialogRow(DialogRow* row) override;
    void resetState() override { clearAll(); }
    // Every view of the message follows the item the histories put in the
    // old one's place, and forgets the one they destroy: the chat list, the
    // open chat, the shared media, the side panel, the animated picture and
    // the forwarding set (main_widget_item_services.cpp).
    void itemReplaced(App::MessageItem* oldItem, App::MessageItem* newItem) override;
    void itemRemoved(App::MessageItem* item, bool fromOverview) override;
    App::ChatViewSeam* chatView() override { return chatPage_; }
    App::ChatListSeam* chatList() override { return chatList_; }
    void repaintHistoryItem(const QString& peerName, App::MessageItem* item) override;
    // The item is laid out again where it shows (null: the open chat's
    // whole list); a history not on screen lays itself out at its next use.
    void itemResized(App::MessageItem* item, bool scroll = false) override;
    // The highlight questions go to the open chat's list.
    qint64 highlightElapsed(const QString& messageId) override;
    void stopHighlight() override;
    // The top bar shows the chat view's selection and its actions.
    void chatSelectionChanged(quint32 count, bool canDelete, bool canForward) override {
        if (header_) {
            header_->setSelectionInfo(count, canDelete, canForward);
        }
    }
    // Asks the server who read the group message; only the answer to the
    // last such request is shown, and one that could not be sent leaves
    // none to wait for.
    void fetchGroupMsgStatus(const QString& groupName, const QString& messageId) override;
    const ReadStatusRequest& readStatusRequest() const { return readStatusRequest_; }
    // The group operations of the profile and contacts boxes
    // (main_widget_groups.cpp). Inviting does nothing for a peer that is no
    // group.
    void inviteMembers(const QString& groupName, const QStringList& userIds) override;
    void kickMember(const QString& groupName, const QString& userId) override;
    void setGroupManagers(const QString& groupName, const QStringList& managers) override;
    void addGroupManager(const QString& groupName, const QStringList& managers, const QString& userId) override;
    void removeGroupManager(const QString& groupName, const QStringList& managers, const QString& userId) override;
    void transferGroupOwner(const QString& groupName, const QString& newOwner) override;
    void acceptJoinRequest(const QString& groupName, const QString& applicant) override;
    void rejectJoinRequest(const QString& groupName, const QString& applicant) override;
    // App::MainWidgetSeam, for the chat list (main_widget_chat_list.cpp).
    QString openChatName() const override;
    QString openChatMessageId() const override;
    void openChosenChat(const QString& peerName, const QString& messageId) override;
    void leaveStackedPage() override;
    bool forwardChooserShown() const override { return forwardChooser_ != nullptr; }
    void switchSecurityMode() override;
    void deleteConversation(const QString& peerName, bool onServer) override;
    // Deleting and remote destroy (main_widget_delete.cpp).
    void deleteLayer(int count) override;
    void remoteDestroyLayer(int count) override;
    void deleteMessages(const QString& peerName, const QStringList& messageIds) override;
    void deleteStoredMessages(const QString& peerName, const QStringList& messageIds) override;
    void sendRemoteDestroyOf(const QString& peerName, const QStringList& messageIds) override;
    // Forwarding (main_widget_forward.cpp).
    void showForwardLayer(App::ForwardChooserPart* chooser) override;
    // The chat list's choice of a row while the chooser shows.
    void confirmForwardTarget(const QString& peerName);
    bool prepareForward(const QString& peerName, int what) override;
    void dropOnChat(const QString& peerName, const QMimeData* data) override;
    // The forwarding set goes to the history's chat, each copy in chat
    // order (time, then server number).
    void sendForwardingSet(History* history, bool attention);
    // A copy of the stored message for the peer's chat; the new ids (a
    // media copy may refuse with the download-first box).
    QStringList sendForwardedMessages(const QString& peerName, const QString& messageId, bool attention);
    QStringList resendMediaCopy(const QString& peerName, const Xmpp::Message& source, bool attention);
    bool forwardingBarInfo(QString& from, QString& text) override;
    void storeMessageToCloud(const QString& messageId) override;
    void dropForwardingSet() override;
    // The ids waiting to be forwarded, in the order they go.
    const QStringList& forwardingSet() const { return forwarding_; }

    // The answer to the application lookup of the share message uuid.
    void onAppInfoReply(QNetworkReply* reply, const QString& uuid);
    // The share record the lookup of the message completed (compact JSON
    // with the eight share keys); the record as it was while its lookup
    // runs, empty for a failed or unknown one.
    QString shareRecord(const QString& uuid) const;

    // Media downloads and playback (main_widget_media.cpp). A download that
    // could not start points to the download folder's setting; any other
    // failure offers to try again.
    void mediaDownloadFailed(bool started, const std::function<void()>& retry) override;
    // A media step that waits for the user's OK (a file saved under another
    // extension) asks in the window's layer.
    void confirmAction(const QString& text, const std::function<void()>& confirmed) override;
    // Received messages whose media was not read yet count as read, each
    // with its read receipt.
    void setMediaRead(const QList<App::MessageItem*>& items) override;
    void documentPlayProgress(DocumentRecord* song, const QString& messageId) override;

    // Whether this is still the window's main widget (a slot may run after
    // a logout made another one).
    bool isCurrent() const;
    // Sharing links and files (main_widget_share.cpp).
    bool shareLinkTo(const QString& peerName, const QString& link, const QString& text) override;
    void sendFilesTo(const QString& peerName, const QStringList& paths) override;
    // Channel articles (main_widget_articles.cpp). One message per article
    // of the articles text into the peer's chat (its history made when
    // missing); the new ids.
    QStringList sendArticles(const QString& peerName, const QString& articles, bool attention);
    void shareBrowserArticlesTo(const QString& peerName, const QString& articles) override;
    // The chooser for the articles, which ends in shareBrowserArticlesTo.
    void shareTextToFriend(const QString& articles);
    // The chooser of where a link (with its text) goes, into the chosen
    // chat's field.
    void showShareChooser(const QString& url, const QString& text);
    // Into the user's own chat; an open one shows them at once.
    QStringList storeBrowserArticles(const QString& peerName, const QString& articles);

    // Resending failed messages (main_widget_resend.cpp): the question,
    // then a copy by the message's kind; the failed one is destroyed on both
    // sides once its copy is on its way (a share stays).
    void confirmResend(const QString& chatId, const QString& messageId) override;
    void resendFailedMsg(const QString& peerName, const QString& messageId);
    bool resendVoice(const QString& peerName, const QString& messageId, const QString& replyTo);
    bool resendPhoto(const QString& peerName, const QString& messageId, const QString& replyTo);
    bool resendVideo(const QString& peerName, const QString& messageId, const QString& replyTo);
    bool resendFile(const QString& peerName, const QString& messageId, const QString& replyTo);
    // The file kept on this computer under the key (a message id or an
    // object key) while it is still there; empty otherwise.
    static QString keptFile(const QString& key);
    // Contact cards and opened pages (main_widget_cards.cpp).
    // The card's JSON for the peer.
    static QString cardContent(Xmpp::Peer* peer);
    // A card of the peer into the history's chat; whether it went.
    bool sendCard(History* history, Xmpp::Peer* peer, bool attention);
    void shareCard(const QString& targetName, const QString& sharedPeerName) override;
    void openSharedLink(const QString& address) override;
    void openChannelArticle(const QString& channelInnerId, const QString& articleId,
                            const QString& articleJson) override;
    void openArticleOutside(const QString& articleId);

    // Sending typed text and its results (main_widget_send.cpp).
    // One part of a typed text as a new message: stored, dispatched and
    // shown; its id, empty when none was made.
    QString buildOutgoingMessage(const QString& peerName, const QString& text, const QString& replyTo,
                                 const QStringList& atNames, bool attention);
    bool sendMessage(History* history, const QString& text, const QString& replyTo, const QStringList& atNames,
                     bool attention) override;
    void reportChatRead(History* history, bool force) override;
    void dispatchMessage(History* history, Xmpp::Message* message, bool attention) override;
    void onSendMessageResult(int code, const QString& messageId) override;
    // The answer to one read receipt: 0 marks the message read in the store.
    void onReadReceiptResult(int code, const QString& peerName, const QString& messageId);
    const ReadReceiptsInFlight& readReceiptsInFlight() const { return receiptsInFlight_; }

    // Navigation between the chat list, the chat page and the profile and
    // overview pages, with the back stack (main_widget_navigation.cpp).
    // The profile of the signed-in user is the settings page.
    void showPeerProfile(Xmpp::Peer* peer, bool back, int lastScrollTop = -1, const QVariant& extra = QVariant());
    void showPeerProfile(const QString& peerName) override;
    // Overview kinds 0 photos, 1 videos, 2 songs, 3 files, 4 voice
    // messages, 5 links; the category goes to the page (-3 stays, any other
    // becomes 1 for the signed-in user's own peer).
    void showOverview(Xmpp::Peer* peer, int kind, qint64 category, bool back, int lastScrollTop = -1);
    void showBackFromStack() override;
    // The chat list's choice of a row.
    void choosePeer(const QString& peerName, const QString& messageId);
    Xmpp::Peer* currentPeer() const;
    QString currentMsgId() const;
    std::pair<QString, QString> previousChat(const QString& peerName, const QString& messageId) const override;
    std::pair<QString, QString> nextChat(const QString& peerName, const QString& messageId) const override;
    Xmpp::Peer* overviewPeer() const;
    // The peer of the open chat; null when none is open.
    Xmpp::Peer* chatPeer() const;
    App::StackPagePart* profilePage() const { return profile_; }
    App::OverviewPagePart* overviewPage() const { return overview_; }
    const PageStack& pageStack() const { return stack_; }
    // The chooser of a forward target; navigation waits while it is set.
    App::ForwardChooserPart* forwardChooser() const { return forwardChooser_; }
    void setForwardChooser(App::ForwardChooserPart* chooser);
    // Pictures of the visible page and of its header strip, for slides.
    QPixmap grabPage();
    QPixmap grabHeader();
    // The chat list repaints the row of the chat the stack refers to.
    void refreshChatRow();

    // Starts a capture with one window per screen (screenshot_part.cpp);
    // hideApp: the main window was hidden for it and shows again at its end.
    void showScreenShot(bool hideApp);
    // The screenshot tool's entry points (main_widget_shortcuts.cpp), only
    // while this is the window's main widget: 0 a capture, 1 a capture with
    // the window hidden, 2 the whole desktop onto the clipboard and offered
    // for sending into the open chat.
    void captureScreen(int mode);
    // The picture in the sending preview; sending puts it into the open
    // chat.
    void offerImageToCurrentChat(const QImage& image);
    void sendImageToCurrentChat(const QImage& image);

    // Calls (main_widget_calls.cpp). A call from a chat: the held
    // conference box again; else, in the security mode, the member chooser
    // for a group, or a call to a contact (never to oneself or customer
    // service).
    void startCallWith(const QString& peerName) override;
    void startCall(const QString& callId, const QString& subject, const QStringList& callees, bool video,
                   const QString& text) override;

    // The conference box that can be brought back (main_widget_windows.cpp).
    void setVideoConference(AbstractBox* box);
    // True when the box was the one held; it is forgotten then.
    bool destoryVideoConference(AbstractBox* box);
    // The held box in the window's layer again.
    void showVideoConference();
    AbstractBox* videoConference() const { return conference_; }

    // Layout (main_widget_layout.cpp).
    // The chat list column's width at a main widget width.
    static int chatListWidthFor(int width, bool wide);
    int chatListWidth() const { return chatListWidth_; }
    void hidePages();
    void showPages();
    // After the window switched between the wide and the one-column layout.
    void applyLayoutMode();
    // The children in their stacking order, the chat list above the chat.
    void raiseLayers();
    // The page title of the header, painted by the page that shows.
    void paintHeader(QPainter& p, int width, int height, double hover, int reservedRight);
    // True while the main widget slides in.
    bool showing() const { return showing_; }
    // One frame of the slide: the old content left of the new one, dimmed
    // by the shadow level, and the shadow strip at the new one's edge.
    static void paintSlideFrame(QPainter& p, const QSize& size, const QPixmap& under, const QPixmap& over,
                                int underOffset, int overOffset, double shadow);
    // The background picture made for the chat area, with where it is drawn;
    // null until it is made, some seconds after a new size was asked for.
    QPixmap cachedBackground(const QRect& forRect, int& x, int& y) override;
    // Due 3000 ms after a new size was asked for; the application's clock
    // jumps re-arm it for the time it still had.
    const SingleTimer& backgroundTimer() const { return backgroundTimer_; }
    // The wallpaper chosen in the gallery becomes the chat background once
    // its picture is there; the default one is the built-in background 21.
    void setChatBackground(const App::WallPaper& paper) override;
    void checkChatBackground();
    // The overview page's list, else the open chat's, finds again what lies
    // under the cursor.
    void updateHoverFromCursor();
    // Web pages whose messages are to be laid out again; nothing marks any
    // yet, so webPagesUpdate changes nothing unless a page was marked.
    void markWebPageForUpdate(const QString& pageId) { webPagesToUpdate_.insert(pageId); }

    // App::WindowPage.
    QWidget* pageWidget() override { return this; }
    void slideIn(const QPixmap& previous, bool back) override;
    void stopAnimation() override;
    void setInnerFocus() override;
    App::MainWidgetSeam* mainWidget() override { return this; }

signals:
    void peerUpdated(Xmpp::Peer* peer);
    void peerNameChanged(Xmpp::Peer* peer, const QString& oldName, const QString& oldNameChars);
    void peerPhotoChanged(Xmpp::Peer* peer);
    void dialogsUpdated();
    // Queued: the chat switch happens after the running slot returns.
    void showPeerAsync(const QString& peerName, const QString& messageId);
    void securityModeChange();
    // A voice message's playing state changed (its chat and id).
    void updateMsgAudioPlayStatus(const QString& peerName, const QString& messageId);
    // The share message's lookup of its application (uuid: the message's
    // unique id) completed its share record, or failed and left it.
    void parseShareSuccess(const QString& fileId);
    void parseShareFailed(const QString& fileId);

public slots:
    // The windows of their own, one of each kind: a group's votes or
    // reviews (another group's window gives way), the channels' top
    // articles, and the workspace when the server offers it.
    void showGroupVote(const QString& groupName, qint64 voteId) override;
    void showGroupReview(const QString& groupName, qint64 reviewId) override;
    static void showTopArticle();
    static void showWorkspace();

    // An invitation to a call: it counts only as a video call in the
    // security mode, with calls offered and none under way, from a known
    // user other than oneself who may call here (a contact, or a member of
    // the group it names or of one of the account's groups), and shows the
    // calls folder's box.
    void onIncomingVoipCall(const Xmpp::PeerName& peer, const QString& callId, const QString& subject,
                            const QString& caller, const QVariantList& callees, bool isVideo, bool isConference);

    // Whether the user is at the machine: re-checked on a timer, when the
    // window's state or activation changes and at the first input after an
    // idle spell. gotOtherOffline redraws the online line whatever changed.
    void updateOnline(bool gotOtherOffline = false);
    void checkIdleFinish();
    // The server's order to collect the debug logs of a period: they are
    // packed into a zip of DebugLogs and uploaded, and the server is told
    // where. A collection id outside [A-Za-z0-9_-]{1,64} is refused.
    void onLogsCollection(const QString& collectId, const QString& startTime, const QString& endTime);
    // The zip went up (0) or did not (it stays then, and nothing is told).
    void onLogsSent(int result, const QString& collectId, const QString& zipName, const QString& fileId) override;
    void onParentResize(const QSize& size);
    // Asks the application server for the sharing application's name and
    // icons; the answer completes the share record of the message uuid
    // (main_widget_web_share.cpp).
    void searchShareParth(const QString& appid, const QString& uuid);
    // The player's reports on a voice message and a song: one it stopped at
    // its start to be opened is saved when only in memory, and opened.
    void audioPlayProgress(const AudioMsgUid& voice);
    void songPlayProgress(const SongMsgUid& song);
    // Opens the peer's chat at the message; an empty peer shows none. back
    // slides the chat in as a return.
    void showPeerHistory(const QString& peerName, const QString& messageId);
    void showPeerHistory(const QString& peerName, const QString& messageId, bool back);
    // The side panel over the chat (main_widget_topics.cpp): a topic of the
    // chat, or one member's messages of the group, slid in with the focus.
    void showTopicInPanel(const QString& peerName, const QString& topic);
    void showMemberMessagesInPanel(const QString& groupName, const QString& memberName);
    void removePanelMessage(const QString& messageId);
    // The friend and group-join applications' tray reminder
    // (main_widget_reminders.cpp); made on first use.
    RequestReminder* requestReminder();
    // The applications were seen: no more reminders.
    void stopRequestReminder();
    // The tip that a card describes the user, and that a card's group was
    // not found.
    void showTipsBox();
    void showGroupNotFoundBox();
    void onTopBarClick();
    // The chat page showed a chat.
    void onHistoryShown(History* history, const QString& messageId);
    void searchInPeer(const QString& peerName);
    // The overview kind drop-down.
    void onPhotosSelect() { selectOverviewKind(0); }
    void onVideosSelect() { selectOverviewKind(1); }
    void onSongsSelect() { selectOverviewKind(2); }
    void onDocumentsSelect() { selectOverviewKind(3); }
    void onAudiosSelect() { selectOverviewKind(4); }
    void onLinksSelect() { selectOverviewKind(5); }
    void onForwardCancel();
    void onCacheBackground();
    // The items showing each marked web page are measured and laid out
    // again; the marks go.
    void webPagesUpdate();
    // Escape in the chat list: a chooser goes, the open chat is read, and
    // the window places the focus.
    void dialogsCancelled();
    // The object stores refused an upload for lack of room: the account's
    // cloud, a single chat's or a group chat's. The store's own text is not
    // shown.
    void onSeaweedCloudDiskFull();
    void onSeaweedUploadFileError(const QString& error);
    void onSeaweedGroupUploadFileError(const QString& error);
    // A group vote's results were exported to the file list: the chooser
    // offers to send them into a chat.
    void onGroupVoteExportFeedback(const QString& fileList);

    // Account-wide events.
    void onLoginConflict(Xmpp::XmppAuthFailCode code);
    void onSslFatalError();
    void onExit();
    void onDeleteSessionReceived(const QString& peerName);
    void onCleanSessionUnreadReceived(const QString& peerName);
    void onDeleteAllSessions();
    void onSessionVelkCloudCapacityUpdate(bool flag, const QString& userName, const QString& info);
    void reloadData();

    // Peer, group and subscription events, and the start link's targets.
    void onXmppOnline();
    void onPeersLoaded();
    void onNewPeerAdded(const QString& peerName);
    void onGroupUpdated(Xmpp::Group* group);
    void onUserUpdated(Xmpp::User* user);
    void onPeerRemoved(Xmpp::Peer* peer);
    void onGroupMembersRemoved(Xmpp::Peer* group, const QStringList& members);
    void onPeersSubscribedChannelsRemoved(const QString& name);
    void onPeersSubscribedBotsRemoved(const QString& name);
    void updateInforms();
    void onSelfVelkChanged();
    void onResetVelkConfirmed();

    // Applications and the department tree.
    void onUserSubscribedReqeust();
    void onGroupsJoinRequest();
    void onLoadedDepartment();

    // Incoming messages and their indicators.
    void newMessageReceived(Xmpp::Message* message);
    void onTranslateAttention(const QString& peerName, const QString& messageId);
    void onReceiveAttention(const QString& peerName);
    void onReceiveAt(const QString& peerName);
    void onReceiveReply(const QString& peerName);
    void onPeerUnreadUpdate(const QString& peerName);

    // Receipts, burns and remote destruction.
    void msgRecvReceiptReceived(const QString& peerName, const QString& messageId);
    void msgReadReceiptReceived(const QString& peerName, const QString& messageId);
    void msgBurntReceiptReceived(const QString& peerName, const QStringList& messageIds);
    void msgGroupSomeReadReceiptReceived(const QString& peerName, const QString& messageId);
    void msgGroupAllReadReceiptReceived(const QString& peerName, const QString& messageId);
    void msgGroupSomeBurntReceiptReceived(const QString& peerName, const QString& messageId);
    void msgGroupAllBurntReceiptReceived(const QString& peerName, const QString& messageId);
    void msgRemoteDestroyReceived(const QString& peerName, const QStringList& messageIds);
    void peerRemoteDestroyReceived(const QString& peerName, const QString& userName, qulonglong timestamp);
    void onDeleteLocalMsgReceived(const QString& peerName, const QStringList& messageIds);
    void onGroupMessageReadStatusFetched(const QString& requestId, const QString& groupName, int burnType,
                                         const QStringList& unreadMembers, const QStringList& readMembers);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Ctrl+S the security mode's switch; Alt+F1, F2, F3 the screenshot
    // tool's entry points 0, 1, 2.
    void keyPressEvent(QKeyEvent* e) override;

private slots:
    void activateChatList();

private:
    void connectSession();
    // A dispatched message at the bottom of its chat's history and, when
    // the chat is open, laid out there at once.
    void showOutgoingMessage(History* history, Xmpp::Message* message);
    // The link that came before this widget, once.
    void openPendingInternalLink();
    void setUpPresence();
    void updateOnlineDisplay();
    // Connects a signal of the session manager to the slot, which runs only
    // while this is the window's main widget.
    template <typename Signal, typename... Args>
    void listen(Signal signal, void (MainWidget::*slot)(Args...));
    void connectChildren();
    // The peers' renames, new pictures and link clicks, passed on.
    void connectPeerNotices();
    // The chat list's and the application's requests for the item services.
    void connectItemServices();
    // The forward chooser is gone: the pages it stood over come back.
    void forwardChooserClosed();
    // The window counts as active: the active window, visible, not minimised.
    bool windowActive() const;
    // The new-message ring unless a voice message plays.
    bool ringAllowed();
    void notifyNewMessage(const Xmpp::Message& message);
    // A modal notice whose closing is the only way on; false without a
    // window to show it in.
    bool showFinalNotice(const QString& text, const char* closedSlot);

    // A start link's friend is added, and its group applied for, only once
    // the user confirmed a box naming it; declining drops the target.
    void askToAddPendingFriend(const QString& userId);
    // A box naming the target; confirming runs confirmed, declining clears
    // target, each only while target still holds value.
    void askAboutTarget(QPointer<QWidget>& asking, const QString& text, const QString& confirmText, QString& target,
                        const QString& value, const std::function<void()>& confirmed);
    void askToJoinPendingGroup(const QString& groupId);
    void openPendingChat(const QString& peerName);
    // After a group operation: the window's layer (and the photo viewer)
    // close; backToGroupChat then opens the group's chat.
    void closeLayerAndViewer();
    void backToGroupChat(const QString& groupName);
    // The histories' share (main_widget_histories.cpp). addToHistory
    // gives the name of the peer whose history took the message, empty when
    // none did.
    QString addToHistory(Xmpp::Message* message);
    void ensureHistory(const QString& peerName);
    // Made when missing; moved up the chat list as of now.
    void bringHistoryUp(const QString& peerName);
    void setHistoryUnread(const QString& peerName, int count);
    // A loaded history drops its items and counts as fully loaded.
    void emptyHistory(const QString& peerName);
    // The peer's messages, its history's items and the open chat's list.
    void dropWholeConversation(const QString& peerName);
    App::DeletionConfirmations* deletionTarget() const;
    void askDeletion(const QString& text, const QString& confirmText,
                     void (App::DeletionConfirmations::*confirmed)());
    // After a removal of messages: the history exists (unread 0 when new)
    // and its chat-list time is no later than its last message's.
    void historyAfterRemoval(const QString& peerName);
    void clearHistories();
    // The item shown for the message rebuilt from it; null when none shows.
    App::MessageItem* rebuildItem(const QString& peerName, const QString& messageId, Xmpp::Message* message);
    void rememberHashtags(const QString& text);
    // Forwarding's helpers.
    void refuseForward(const QString& text, bool modal = false);
    void refreshForwardingTexts();
    void clearForwardingSet();
    // The resend's notice, in the place of the question when it still shows.
    void showResendError(const QString& text);
    void sendReadReceipts(const QString& peerName, qint64 upToMs);
    // Those of the ids not already on their way.
    void sendReceiptsOf(const QString& peerName, const QStringList& messageIds);
    // The receipt of a voice message played, or a video or file opened.
    void sendMediaReadReceipt(const QString& peerName, const QString& messageId);
    void connectPlayer();
    void assignCloudCategory(qint64 category, quint64 seqNo);

    // Navigation's helpers.
    void closeSettingsPage();
    // The profile and overview pages go (deleted on a later pass).
    void dropStackPages();
    // The chat page's chat goes on the stack.
    void pushOpenChat();
    void hideChatPage();
    void hideSidePanel();
    // The chat page's column from the top of the widget, where the side
    // panel lies.
    QRect sidePanelColumn() const;
    void slideSidePanelIn();
    void remindRequest(const QString& text);
    void showTip(const QString& text);
    // The new profile or overview page takes the chat page's place.
    void placeStackPage(App::StackPagePart* page);
    void leaveChatForStackPage();
    void selectOverviewKind(int kind);
    void updateTitle();
    void queueWindowFocus();
    void layoutChildren();
    bool stepSlide(double ms);
    void finishSlide();


    App::ChatListPart* chatList_ = nullptr;
    App::ChatPagePart* chatPage_ = nullptr;
    App::ChatHeaderPart* header_ = nullptr;
    App::SidePanelPart* sidePanel_ = nullptr;
    App::StackPagePart* profile_ = nullptr;
    App::OverviewPagePart* overview_ = nullptr;
    App::ForwardChooserPart* forwardChooser_ = nullptr;
    QPointer<ConfirmBox> forwardConfirm_;
    QStringList forwarding_;
    QString forwardingFrom_, forwardingText_;
    PageStack stack_;
    Xmpp::Peer* peerInStack_ = nullptr;
    QString msgIdInStack_;
    int chatListWidth_ = 0;
    bool lastWide_ = true;

    // The slide-in: the old content under or over the new one.
    bool showing_ = false;
    QPixmap slideUnder_, slideOver_;
    anim::ivalue underOffset_, overOffset_;
    anim::fvalue shadowLevel_;
    Animation slideAnimation_;

    QPixmap cachedBackground_;
    QPoint cachedBackgroundAt_;
    QRect cachedFor_, willCacheFor_;
    SingleTimer backgroundTimer_;
    // The gallery's choice until its picture is there.
    std::unique_ptr<App::WallPaper> pendingBackground_;
    QSet<QString> webPagesToUpdate_;

    bool started_ = false;
    bool peersReady_ = false;
    OnlinePresence* presence_ = nullptr;
    TaskQueue* logsQueue_ = nullptr;
    bool exited_ = false;
    // The start link's friend the user agreed to add.
    QString confirmedFriend_;
    // The join application of the start link's group was sent; the group
    // stays pending until onGroupUpdated resolves it.
    QString appliedGroup_;
    QPointer<QWidget> friendBox_;
    QPointer<QWidget> groupBox_;
    ReadStatusRequest readStatusRequest_;
    ReadReceiptsInFlight receiptsInFlight_;
    QPointer<AbstractBox> conference_;
    RequestReminder* reminder_ = nullptr;
    // The share record of each share message by its unique id.
    QHash<QString, QString> shareRecords_;
    // What the browser window asks of this widget, in force from its start.
    std::unique_ptr<MainWidgetBrowserSteps> browserSteps_;
};

// The part of the chat background picture that fills the chat area, and
// where it is drawn: the fit of the background cache for the picture in use.
void backgroundFitRects(const QRect& area, QRect& source, QRect& target);
