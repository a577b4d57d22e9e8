#pragma once

#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class DialogRow;
class DocumentRecord;
class FileUploader;
class History;
class PhotoRecord;
class QMimeData;

namespace Xmpp {
class Message;
}  // namespace Xmpp

// The services that the interface and session layers build above the
// application core. Each is a narrow interface that its own layer fills by
// setting the matching member of App::services() before the Application is
// built; a member left empty makes every step that needs it skip.
namespace App {

class ForwardChooserPart;
class MessageItem;
class UpdateCheck;
class WindowPage;
struct WallPaper;

// What the histories ask of the chat view. Reached through the main
// widget; until the chat view exists every call is skipped.
class ChatViewSeam {
public:
    virtual ~ChatViewSeam() = default;
    // A new unread item arrived: the view reads the history when it is
    // open in an active window, else sets its unread count from the peer's.
    virtual void newUnreadMessage(History* history, MessageItem* item) = 0;
    // The history's saved scroll top becomes its end; an open history
    // scrolls to its bottom.
    virtual void scrollHistoryToEnd(History* history) = 0;
    // The history dropped its items from view while keeping them alive; an
    // open history resets the view's list state.
    virtual void historyItemsLeft(History* history) = 0;
};

// What the histories ask of the chat list. Reached through the main
// widget; until the chat list exists every call is skipped.
class ChatListSeam {
public:
    virtual ~ChatListSeam() = default;
    // The history's sort key changed, or its row must be placed: the list
    // adds the row when missing and moves it to its place.
    virtual void sortKeyChanged(History* history) = 0;
};

// The main window's content once the user is signed in.
class MainWidgetSeam {
public:
    virtual ~MainWidgetSeam() = default;
    // Emits the main widget's security-mode change; it reloads its chat list.
    virtual void securityModeChanged() = 0;
    virtual void repaintChatList() = 0;
    // Closes boxes and layers, shows no chat and clears the chat list state.
    virtual void resetState() = 0;
    virtual void itemReplaced(MessageItem* oldItem, MessageItem* newItem) = 0;
    virtual void itemRemoved(MessageItem* item, bool fromOverview) = 0;

    // The histories' calls below skip their step by default, until the
    // main widget gives them a body.
    virtual ChatViewSeam* chatView() { return nullptr; }
    virtual ChatListSeam* chatList() { return nullptr; }
    virtual void repaintDialogRow(DialogRow* row) { (void)row; }
    // Repaints the item where the chat view and the shared media show it.
    virtual void repaintHistoryItem(const QString& peerName, MessageItem* item) {
        (void)peerName;
        (void)item;
    }
    // The item's height changed: the chat view lays it out again, and with
    // scroll keeps the bottom in view.
    virtual void itemResized(MessageItem* item, bool scroll = false) {
        (void)item;
        (void)scroll;
    }
    // The item with that id is being destroyed: forget every reference.
    virtual void itemIdRemoved(const QString& itemId) { (void)itemId; }
    // Milliseconds since the chat view began highlighting the message; 0
    // when it is not the highlighted one.
    virtual qint64 highlightElapsed(const QString& messageId) {
        (void)messageId;
        return 0;
    }
    virtual void stopHighlight() {}
    // The chat view's selection changed: the count of whole messages, and
    // whether they may be deleted and forwarded.
    virtual void chatSelectionChanged(quint32 count, bool canDelete, bool canForward) {
        (void)count;
        (void)canDelete;
        (void)canForward;
    }
    // The chat background made for the rectangle and where it is drawn
    // (x, y); null while no picture of that size is ready.
    virtual QPixmap cachedBackground(const QRect& forRect, int& x, int& y) {
        (void)forRect;
        (void)x;
        (void)y;
        return QPixmap();
    }
    // Asks "Resend This Message?" and resends the failed message when
    // confirmed.
    virtual void confirmResend(const QString& chatId, const QString& messageId) {
        (void)chatId;
        (void)messageId;
    }
    // Asks the server who has read the group message.
    virtual void fetchGroupMsgStatus(const QString& groupName, const QString& messageId) {
        (void)groupName;
        (void)messageId;
    }
    virtual void showPeerProfile(const QString& peerName) { (void)peerName; }
    // A call from the chat or the profile of the peer.
    virtual void startCallWith(const QString& peerName) { (void)peerName; }
    // A call to the callees (the caller first) under the call id; video
    // and the subject's text as the member chooser gives them.
    virtual void startCall(const QString& callId, const QString& subject, const QStringList& callees, bool video,
                           const QString& text) {
        (void)callId;
        (void)subject;
        (void)callees;
        (void)video;
        (void)text;
    }
    // Asks the server to add the users to the group.
    virtual void inviteMembers(const QString& groupName, const QStringList& userIds) {
        (void)groupName;
        (void)userIds;
    }
    // Asks the server to hand the group to one of its members, and closes
    // the window's layer; the current page stays.
    virtual void transferGroupOwner(const QString& groupName, const QString& newOwner) {
        (void)groupName;
        (void)newOwner;
    }
    // The group's other member operations, confirmed by their boxes: each
    // asks the server, closes the window's layer and opens the group's chat.
    virtual void kickMember(const QString& groupName, const QString& userId) {
        (void)groupName;
        (void)userId;
    }
    // The group's whole new list of managers.
    virtual void setGroupManagers(const QString& groupName, const QStringList& managers) {
        (void)groupName;
        (void)managers;
    }
    // The current list with the user added, or without every occurrence of
    // the user.
    virtual void addGroupManager(const QString& groupName, const QStringList& managers, const QString& userId) {
        (void)groupName, (void)managers, (void)userId;
    }
    virtual void removeGroupManager(const QString& groupName, const QStringList& managers, const QString& userId) {
        (void)groupName, (void)managers, (void)userId;
    }
    // Answers the applicant's application to join the group.
    virtual void acceptJoinRequest(const QString& groupName, const QString& applicant) {
        (void)groupName;
        (void)applicant;
    }
    virtual void rejectJoinRequest(const QString& groupName, const QString& applicant) {
        (void)groupName;
        (void)applicant;
    }
    // Loads the wallpaper chosen in the gallery and makes it the chat
    // background once it is there.
    virtual void setChatBackground(const WallPaper& paper) { (void)paper; }

    // The media clicks of the histories; each skips until the main widget
    // gives it a body.
    // The photo viewer on the photo, shown for the message of the item.
    virtual void showPhoto(PhotoRecord* photo, MessageItem* item) {
        (void)photo;
        (void)item;
    }
    // The same for a peer's photo.
    virtual void showPhoto(PhotoRecord* photo, const QString& peerName) {
        (void)photo;
        (void)peerName;
    }
    // The received messages of the items whose media is not read yet are
    // set read, and their read receipts go.
    virtual void setMediaRead(const QList<MessageItem*>& items) { (void)items; }
    // The song of that message started playing: its state shows.
    virtual void documentPlayProgress(DocumentRecord* song, const QString& messageId) {
        (void)song;
        (void)messageId;
    }
    // The group's vote or review box at that id.
    virtual void showGroupVote(const QString& groupName, qint64 voteId) {
        (void)groupName;
        (void)voteId;
    }
    virtual void showGroupReview(const QString& groupName, qint64 reviewId) {
        (void)groupName;
        (void)reviewId;
    }
    // Opens a channel's article (in the browser program when it is there).
    virtual void openChannelArticle(const QString& channelInnerId, const QString& articleId,
                                    const QString& articleJson) {
        (void)channelInnerId;
        (void)articleId;
        (void)articleJson;
    }
    // Opens a shared web page (in the browser program when it is there);
    // the address is a checked http or https one.
    virtual void openSharedLink(const QString& address) { (void)address; }
    // Asks the question in the window's layer; confirmed runs on its OK.
    virtual void confirmAction(const QString& text, const std::function<void()>& confirmed) {
        (void)text;
        (void)confirmed;
    }
    // A download of a media file failed: started tells whether it got
    // under way (else its folder could not be written); retry starts it
    // again.
    virtual void mediaDownloadFailed(bool started, const std::function<void()>& retry) {
        (void)started;
        (void)retry;
    }

    // The chat list's requests; each skips by default.
    // The open chat's peer name and the message it is at; empty for none.
    virtual QString openChatName() const { return QString(); }
    virtual QString openChatMessageId() const { return QString(); }
    // Opens the chat the list chose, at the message (empty: where the user
    // left it).
    virtual void openChosenChat(const QString& peerName, const QString& messageId) {
        (void)peerName;
        (void)messageId;
    }
    // The chat row before (after) the peer's row at the message, as peer
    // name and message id; nothing while a forward target is chosen.
    virtual std::pair<QString, QString> previousChat(const QString& peerName, const QString& messageId) const {
        (void)peerName;
        (void)messageId;
        return {};
    }
    virtual std::pair<QString, QString> nextChat(const QString& peerName, const QString& messageId) const {
        (void)peerName;
        (void)messageId;
        return {};
    }
    // Back to the page under the navigation stack's top, when one is there.
    virtual void leaveStackedPage() {}
    // The same, and with nothing stacked no chat: the chat list alone in
    // the one-column layout.
    virtual void showBackFromStack() {}
    virtual bool forwardChooserShown() const { return false; }
    // The title bar's security-mode switch, with its confirmations.
    virtual void switchSecurityMode() {}
    // Closes the chat when open, drops its row and local messages, and with
    // onServer the server's session too.
    virtual void deleteConversation(const QString& peerName, bool onServer) {
        (void)peerName;
        (void)onServer;
    }
    // Destroys the account's messages of the chat on the server and here.
    virtual void remoteDestroyConversation(const QString& peerName) { (void)peerName; }
    // Messages dragged from a chat view (forward types) go to the peer's
    // chat; files and text open the chat and go to its input.
    virtual void dropOnChat(const QString& peerName, const QMimeData* data) {
        (void)peerName;
        (void)data;
    }
    // Forwarding; each skips without a body. The main widget takes over the
    // chooser (a child widget it was made for) and shows it over the chat.
    virtual void showForwardLayer(ForwardChooserPart* chooser) { (void)chooser; }
    // The chooser's confirmed target: what (App::ForwardWhat) becomes the
    // forwarding set and the target's chat opens with it; false when the
    // target takes no forward (the refusal is shown).
    virtual bool prepareForward(const QString& peerName, int what) {
        (void)peerName;
        (void)what;
        return false;
    }
    // The share chooser's confirmed target: the target's chat opens and the
    // card of the shared peer goes there.
    virtual void shareCard(const QString& targetName, const QString& sharedPeerName) {
        (void)targetName;
        (void)sharedPeerName;
    }
    // The share chooser's other confirmed targets. A link with its text goes
    // into the target chat's input field, the text selected; false when the
    // target takes no share (the refusal is shown).
    virtual bool shareLinkTo(const QString& peerName, const QString& link, const QString& text) {
        (void)peerName;
        (void)link;
        (void)text;
        return false;
    }
    // The target's chat opens and the files go there, each as a file.
    virtual void sendFilesTo(const QString& peerName, const QStringList& paths) {
        (void)peerName;
        (void)paths;
    }
    // The target's chat opens and a channel-article message per article of
    // the articles text goes there.
    virtual void shareBrowserArticlesTo(const QString& peerName, const QString& articles) {
        (void)peerName;
        (void)articles;
    }
    // The two lines of the forwarding bar; false when nothing is set to go.
    virtual bool forwardingBarInfo(QString& from, QString& text) {
        (void)from;
        (void)text;
        return false;
    }
    virtual void dropForwardingSet() {}
    // A copy of the message goes into the account's cloud notebook.
    virtual void storeMessageToCloud(const QString& messageId) { (void)messageId; }

    // Deleting and remote destroy, as the chat page asks for them; each
    // skips without a body. The question for the context message (-1), its
    // upload (-2, deletion only) or count selected messages; an OK goes to
    // the page's DeletionConfirmations.
    virtual void deleteLayer(int count) { (void)count; }
    virtual void remoteDestroyLayer(int count) { (void)count; }
    // The messages of the peer's chat go from the store and the chat, and
    // the server deletes its copies of them (not for customer service).
    virtual void deleteMessages(const QString& peerName, const QStringList& messageIds) {
        (void)peerName;
        (void)messageIds;
    }
    // The same locally only.
    virtual void deleteStoredMessages(const QString& peerName, const QStringList& messageIds) {
        (void)peerName;
        (void)messageIds;
    }
    // The peer's devices destroy them, and they go here too.
    virtual void sendRemoteDestroyOf(const QString& peerName, const QStringList& messageIds) {
        (void)peerName;
        (void)messageIds;
    }

    // Sending, as the chat page asks for it; each skips without a body.
    // The typed text of the chat, cut into messages that all carry the
    // reply target, the mentioned user names and the attention flag; true
    // when at least one message went on its way.
    virtual bool sendMessage(History* history, const QString& text, const QString& replyTo,
                             const QStringList& atNames, bool attention) {
        (void)history;
        (void)text;
        (void)replyTo;
        (void)atNames;
        (void)attention;
        return false;
    }
    // The chat counts as read up to its newest message; receipts go for
    // the unread ones. Without force only while the history has unread.
    virtual void reportChatRead(History* history, bool force) {
        (void)history;
        (void)force;
    }
    // Every outgoing message's way to the server: sent at once when the
    // peer's key bundle is at hand, else parked until it is.
    virtual void dispatchMessage(History* history, Xmpp::Message* message, bool attention) {
        (void)history;
        (void)message;
        (void)attention;
    }
    // Applies a send result (0 success) to the stored message and its item.
    virtual void onSendMessageResult(int code, const QString& messageId) {
        (void)code;
        (void)messageId;
    }
    // The upload of a log collection's zip ended (0 success); the key holds
    // the collection's id and the zip's name, the file id what the store
    // reads it back under.
    virtual void onLogsSent(int result, const QString& collectId, const QString& zipName, const QString& fileId) {
        (void)result;
        (void)collectId;
        (void)zipName;
        (void)fileId;
    }
};

// The main window. Owned by the Application, which makes it in startApp.
class MainWindowSeam {
public:
    virtual ~MainWindowSeam() = default;
    // Null until the main content was set up.
    virtual MainWidgetSeam* mainWidget() = 0;

    virtual void hookWindowSignals() = 0;
    // Starts the login from the stored route and shows the main content.
    virtual void setupMain(bool fromLogin) = 0;
    virtual void showLogin(bool animated, bool skipToNextStep) = 0;
    virtual void setupTrayMenu() = 0;
    virtual void startActivityCheck(int timeoutMs) = 0;
    virtual void activate() = 0;
    // The window's own quit step, before the event loop ends.
    virtual void quit() = 0;
    // A short tip box in the window's layer; the text is shown as it stands.
    virtual void showTip(const QString& text) = 0;
    virtual void detachFromParent() = 0;

    virtual void forgetReloginBoxes() = 0;
    virtual void disconnectSession() = 0;
    // 0xffff clears every kind of local data.
    virtual void startLocalClear(int mask) = 0;
    virtual void clearNotifications() = 0;
    virtual void updateTitleButtons() = 0;
    virtual void notifyItemRemoved(MessageItem* item) = 0;
    // The settings page while it is shown, else null.
    virtual WindowPage* settingsPage() const { return nullptr; }
    // Acts on what the start options ask now: their link of the program's
    // own scheme opens (once the main widget starts, when it has not), their
    // user or group target is taken up as after a sign-in, and their files
    // to send wait for the user to pick the chat they go to.
    virtual void openStartTargets() = 0;

    // The histories' calls below skip their step by default.
    // The platform's unread counter and the title follow the unread totals.
    virtual void updateCounter() {}
    // Closes the notification windows of the history and forgets it among
    // the waiting ones.
    virtual void clearHistoryNotifications(History* history) { (void)history; }
};

// The XMPP session manager.
class SessionSeam {
public:
    virtual ~SessionSeam() = default;
    // Creates the manager, connects its discovery, login and connection
    // signals to the Application and loads its data.
    virtual void start() = 0;
    virtual void logout() = 0;
    virtual void clearSessionData() = 0;
};

// Process-wide pictures, backgrounds and the chat histories' media.
class MediaSeam {
public:
    virtual ~MediaSeam() = default;
    virtual void initMedia() = 0;
    // full also releases the chat histories.
    virtual void deinitMedia(bool full) = 0;
    // The chat background picture and then its tinted sprite area.
    virtual void releaseBackground() = 0;
};

// The upload front end.
class UploaderSeam {
public:
    virtual ~UploaderSeam() = default;
    // Drops every upload task.
    virtual void clear() = 0;
    // Uploads files[i] under keys[i]; done runs once on the GUI thread with
    // (ok, the keys, key to object-store key, key to read-back address).
    using AvatarDone = std::function<void(bool ok, const QStringList& keys, const QMap<QString, QString>& objectKeys,
                                          const QMap<QString, QString>& addresses)>;
    virtual void uploadAvatar(const QStringList& keys, const QStringList& files, const AvatarDone& done) = 0;
    // The chat media upload with its ready, failed and progress signals;
    // null where there is none.
    virtual FileUploader* mediaUploader() { return nullptr; }
};

// Encrypted file transfer through the organisation's object stores.
class CloudFilesSeam {
public:
    virtual ~CloudFilesSeam() = default;
    // A network access object without proxy for the transfers.
    virtual void init() = 0;
    virtual void clear() = 0;
    virtual std::unique_ptr<UploaderSeam> createUploader() = 0;
    // The read-back address of an object of the current store; empty when
    // there is no store.
    virtual QString downloadUrl(const QString& objectKey) = 0;
};

// The toolkit's animation manager.
class AnimationsSeam {
public:
    virtual ~AnimationsSeam() = default;
    // Deletes an existing manager and makes a new one.
    virtual void recreate() = 0;
    virtual void destroy() = 0;
};

class CrashReportSeam {
public:
    virtual ~CrashReportSeam() = default;
    // Looks for a dump of an earlier crash to report.
    virtual void checkCrashReport() = 0;
};

// The chat histories.
class HistorySeam {
public:
    virtual ~HistorySeam() = default;
    // The layout values the histories derive from the style tables.
    virtual void initStyleValues() = 0;
    // Deletes every history; App::historyClearMsgs runs first.
    virtual void clearAll() = 0;
    // The peer's history when one exists; never makes one.
    virtual History* historyLoaded(const QString& peerName) = 0;
};

// Calls: the SIP user agent and the outside conference engine.
class ConferenceSeam {
public:
    virtual ~ConferenceSeam() = default;
    // Shuts the SIP user agent down when one exists.
    virtual void shutDownSipAgent() = 0;
    // Makes sure the conference manager exists and releases the engine.
    virtual void releaseEngine() = 0;
};

// The link to the browser program.
class BrowserLinkSeam {
public:
    virtual ~BrowserLinkSeam() = default;
    // Makes sure the link exists and closes a connected browser socket.
    virtual void closeBrowserSocket() = 0;
    // At exit, when the link was made: disconnects and closes its server.
    virtual void shutDown() = 0;
};

// The saved accounts of local storage.
class SavedAccountsSeam {
public:
    virtual ~SavedAccountsSeam() = default;
    virtual QString currentName() const = 0;
    virtual bool canAutoLogin(const QString& name) const = 0;
    virtual QString lastAccount() const = 0;
    virtual void setPassword(const QString& name, const QString& password) = 0;
    virtual void setLastAccount(const QString& name) = 0;
};

// Fetches and checks an offered update package on a thread of its own and
// reports back through UpdateCheck's downloadProgress, downloadReady and
// downloadFailed. Deleted by the check when done or stopped.
class UpdateDownloaderSeam {
public:
    virtual ~UpdateDownloaderSeam() = default;
    virtual qint64 readyBytes() const = 0;
    virtual qint64 totalBytes() const = 0;
};

struct Services {
    std::function<std::unique_ptr<MainWindowSeam>()> createMainWindow;
    SessionSeam* session = nullptr;
    MediaSeam* media = nullptr;
    CloudFilesSeam* cloudFiles = nullptr;
    AnimationsSeam* animations = nullptr;
    CrashReportSeam* crashReport = nullptr;
    HistorySeam* history = nullptr;
    ConferenceSeam* conference = nullptr;
    BrowserLinkSeam* browserLink = nullptr;
    SavedAccountsSeam* savedAccounts = nullptr;
    std::function<std::unique_ptr<UpdateDownloaderSeam>(const QString& url, UpdateCheck& check)>
        createUpdateDownloader;
};

// Not owned. Filled on the GUI thread before the Application exists.
Services& services();

}  // namespace App
