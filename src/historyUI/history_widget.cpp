/*
 * Shows one chat at a time and keeps its list, pager and input bar on the same History.
 * showHistory lets the previous chat go through leaveHistory, hands the new history to those parts
 * and then places the view at once or waits for the pager's first page. Until placeOpenedView
 * runs, placingView_ holds back reading, preloading and the to-end button. Layout changes take a
 * view anchor first and apply it afterwards, so that what the user looks at stays in place. Media
 * goes to sending_ and deletions to the main widget, which is looked up at each use because it may
 * be absent. The histories are not owned here, so the pointer has to be dropped before they are
 * deleted.
 */
#include "historyUI/history_widget.h"

#include "historyUI/attention_widget.h"
#include "historyUI/history_hider.h"

#include "app/chat_background.h"
#include "app/app_registry.h"
#include "app/interaction_slots.h"
#include "app/window_state.h"
#include "core/logs.h"
#include "gui/animated_gif.h"
#include "gui/file_dialog.h"
#include "history/history.h"
#include "history/history_item.h"
#include "historyUI/attention_widget.h"
#include "historyUI/group_member_dropdown.h"
#include "historyUI/history_drag.h"
#include "historyUI/history_header.h"
#include "historyUI/history_input_bar.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {

// The saved scroll top of a history shown at its bottom.
constexpr int kScrollAtEnd = INT_MAX;
// Older or newer pages are loaded while the list is this many of its
// heights from an end.
constexpr int kPreloadScreens = 3;
// About 60 repaints a second: 1000 / 16 = 62.5.
constexpr int kHighlightTickMs = 16;

// Null for a null item and for one that is not a HistoryItem; callers have to tell the two apart
// themselves, as itemResized does.
HistoryItem* historyItemOf(App::MessageItem* item) {
    return dynamic_cast<HistoryItem*>(item);
}

}  // namespace

// Wires the parts together and leaves the page empty: the input bar, the list and the to-end
// button stay hidden until showHistory gives them a chat.
HistoryWidget::HistoryWidget(QWidget* parent)
    : KWidget(parent),
      inner_(nullptr),
      scroll_(this, scrollAreaHistory, false),
      pager_(this),
      toEnd_(this, chatHistoryToEndButton),
      input_(new HistoryInputBar(this)),
      members_(new GroupMemberDropdown(this)),
      pending_(this) {
    input_->hide();
    connect(members_, &GroupMemberDropdown::memberChosen, this, &HistoryWidget::openMemberProfile);
    connect(input_, &HistoryInputBar::sendRequested, this, &HistoryWidget::onSend);
    connect(input_, &HistoryInputBar::heightChanged, this, &HistoryWidget::layoutParts);
    connect(input_, &HistoryInputBar::cancelled, this, &HistoryWidget::cancelled);
    // The forwarding set is kept by the main widget, which is looked up when the signal comes and
    // not when it is connected, as it can be gone or replaced by then.
    connect(input_, &HistoryInputBar::forwardCancelled, this, [] {
        if (App::MainWidgetSeam* main = App::mainWidget()) {
            main->dropForwardingSet();
        }
    });
    connect(input_, &HistoryInputBar::attachRequested, this, &HistoryWidget::chooseFilesToSend);
    connect(input_, &HistoryInputBar::mediaPasted, this, &HistoryWidget::sendMediaData);
    // sending_ and pending_ need each other: a message sending_ has to park goes to pending_,
    // which later asks sending_ to upload it again. Joining them by callbacks keeps either from
    // knowing the other.
    sending_.setParking([this](const QString& peer, const QString& id) { return addPendingMessage(peer, id); });
    pending_.setUploadAgain([this](const QString& id) { return sending_.uploadAgain(id); });
    connect(&sending_, &MediaSending::refused, this, [](const QString& text) {
        if (App::MainWindowSeam* window = App::mainWindow()) {
            window->showTip(text);
        }
    });
    setAcceptDrops(true);
    // Signing out deletes every history: the open chat goes first.
    clearWatch_ = Histories::watchClear([this] { clear(); });
    scroll_.setWidget(&inner_);
    scroll_.hide();
    toEnd_.hide();
    connect(&toEnd_, &IconedButton::clicked, this, &HistoryWidget::historyToEnd);
    connect(&scroll_, &ScrollArea::scrolled, this, &HistoryWidget::onScrolled);
    connect(&pager_, &HistoryPager::pageAdded, this, &HistoryWidget::onPageAdded);
    connect(&inner_, &HistoryInner::cancelled, this, &HistoryWidget::cancelled);
    connect(&inner_, &HistoryInner::selectionChanged, this, &HistoryWidget::reportSelection);
    // ContextActions has one shared instance that does not belong to this page. With this page as
    // the receiver, Qt ends the connection when the page is destroyed.
    connect(&ContextActions::instance(), &ContextActions::triggered, this, &HistoryWidget::onContextAction);
    highlightTimer_.setInterval(kHighlightTickMs);
    connect(&highlightTimer_, &QTimer::timeout, this, &HistoryWidget::onHighlightTick);
}

// The watch is taken off first, so that a clearing of the histories can no longer call into a page
// being destroyed. leaveHistory then still stores the scroll position and the selection of the
// open chat.
HistoryWidget::~HistoryWidget() {
    Histories::unwatchClear(clearWatch_);
    leaveHistory();
}

Xmpp::Peer* HistoryWidget::peer() const {
    return history_ ? history_->peer() : nullptr;
}

QString HistoryWidget::openPeerName() const {
    return history_ ? history_->peerName() : QString();
}

// An empty name matches no chat, so showHistory("") always gets past its early returns and closes
// what is open.
bool HistoryWidget::isOpen(const QString& peerName) const {
    return history_ && !peerName.isEmpty() && history_->peerName() == peerName;
}

// Asking for the open chat without a message changes nothing, and with a message already in the
// list it only scrolls there. Otherwise the chat is left and opened anew, even when it is the same
// one: a message outside the loaded pages needs a different set of pages.
void HistoryWidget::showHistory(const QString& peerName, const QString& messageId) {
    if (isOpen(peerName)) {
        if (messageId.isEmpty()) {
            return;
        }
        if (HistoryItem* item = inner_.placedItem(messageId)) {
            // A jump inside what the list holds keeps the list.
            messageId_ = messageId;
            scrollToItem(item);
            startHighlight(messageId);
            return;
        }
    }
    // Done before the name is looked at, so that an empty name closes the chat and still reports
    // it through historyShown with null.
    leaveHistory();
    if (peerName.isEmpty()) {
        emit historyShown(nullptr, QString());
        update();
        return;
    }
    Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
    // A peer not known yet starts with a count of 0; the history is made all the same.
    history_ = Histories::findOrInsert(peerName, peer ? peer->unreadCount() : 0);
    // Nothing is read until the view is placed: the list shown meanwhile may
    // hold only what came in while the chat was not shown, sitting at its
    // end, and reading it there would clear the count the unread bar is
    // placed by.
    placingView_ = true;
    // Messages that came in while the chat was not shown may be in the list
    // already.
    const bool hadUnread = history_->unreadCount() > 0 || (peer && peer->unreadCount() > 0);
    // The bar is put in before the list gets the history, so the first layout already has it. If
    // the items do not reach back far enough no bar is added, and the check further down has the
    // list read again.
    markFirstUnread();
    messageId_ = messageId;
    inner_.setHistory(history_);
    pager_.setHistory(history_);
    scroll_.show();
    input_->setHistory(history_);
    updateInputControls();

    // getReadyFor and clear can empty the history and come back through historyItemsLeft. The flag
    // keeps that from loading the newest page, since the right page is chosen below once both are
    // done.
    restarting_ = true;
    history_->getReadyFor(messageId);
    // What came in while the chat was not shown may be all the list holds;
    // when it does not reach back to the first unread message, the list is
    // read afresh from the newest stored page, where the bar finds its place
    // and the view opens on it.
    if (messageId.isEmpty() && !history_->unreadBar && history_->unreadCount() > 0 && !history_->oldLoaded &&
        !history_->blocks.isEmpty()) {
        // With 3 unread messages and only 2 incoming ones in the list, markFirstUnread found no
        // place for the bar. The list is emptied, and savedFlag is reset because placeOpenedView
        // goes to the bar only when no saved position stands in the way.
        history_->clear(true);
        history_->savedFlag = false;
    }
    restarting_ = false;
    // In the first two cases the view stays unplaced until onPageAdded brings the page. Only a
    // list that already holds what is wanted is laid out and placed right here.
    if (!messageId.isEmpty() && !history_->isReadyFor(messageId)) {
        pager_.loadAround(messageId);
    } else if (history_->blocks.isEmpty()) {
        pager_.loadNewest();
    } else {
        relayoutList();
        placeOpenedView();
    }

    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        if (peer && peer->isUser() && !manager->hasPeerKeyBundle(peerName)) {
            manager->queryPeerKeyBundle(peerName);
        }
        // hadUnread was taken at the start because placing the view may have read the chat by now,
        // and the count would then be 0 although the server still has one.
        if (hadUnread) {
            manager->cleanSessionUnread(peerName);
        }
    }
    emit historyShown(history_, messageId);
    update();
}

// Also called with no chat open: the panel, the member list and the unread cleaner are dealt with
// in any case, the rest only when there is a history to let go. The order matters below, since the
// position, the selection and the highlight are read from the list and must be handled before it
// loses its history.
void HistoryWidget::leaveHistory() {
    closeAttentionPanel();
    members_->close();
    unreadCleaner_.flush();
    if (!history_) {
        return;
    }
    // A GIF plays inside a message of the chat shown; with the chat gone
    // from view it would go on decoding for nobody.
    if (animatedGif().playing()) {
        animatedGif().stop();
    }
    // Measured while the bar and the items are still in place. A view at the end is saved as
    // kScrollAtEnd and not as a number, so that it opens at the end even when the chat has grown
    // since. Otherwise a scroll top of 900 with the history starting at 100 is saved as 800.
    const ViewAnchor anchor = viewAnchor();
    history_->savedFlag = true;
    history_->savedScrollTop = anchor.atBottom ? kScrollAtEnd : anchor.offset;
    // Kept by chat name and not in the history. An empty selection removes the entry, or an older
    // selection would come back when the chat is next opened.
    if (inner_.selection().isEmpty()) {
        savedSelections_.remove(history_->peerName());
    } else {
        savedSelections_.insert(history_->peerName(), inner_.selection());
    }
    // The unread bar marks what was new when the chat was opened.
    if (history_->unreadBar) {
        destroyHistoryItem(history_->unreadBar);
        history_->unreadBar = nullptr;
    }
    // Has to come before inner_ gives up the history, as it looks up the highlighted item there to
    // repaint it.
    stopHighlight();
    App::clearInteractionSlots();
    // The bar keeps the chat's draft as it lets it go.
    input_->setHistory(nullptr);
    input_->hide();
    pager_.setHistory(nullptr);
    inner_.setHistory(nullptr);
    // Dropped only after the bar, the pager and the list have let go, since the steps above still
    // use it.
    history_ = nullptr;
    messageId_.clear();
    replyReturns_.clear();
    placingView_ = false;
    scroll_.hide();
    toEnd_.hide();
    // The list let its selection go with the chat.
    reportSelection();
}

// Takes a page by one of two ways. The first page of a chat being opened places the view, and any
// later one keeps the view where it is and checks whether yet another page is needed.
void HistoryWidget::onPageAdded(HistoryPager::Page page, int heightDelta) {
    if (!history_) {
        return;
    }
    if (placingView_) {
        // Only the newest page ends at the chat's last message. Counting unread messages up from
        // the end of a page around some older message would put the bar in the wrong place.
        if (page == HistoryPager::Page::Newest) {
            markFirstUnread();
        }
        relayoutList();
        placeOpenedView();
        return;
    }
    // An older page pushes the shown items down by its height, which has to be made up for; a
    // newer one grows below them and moves nothing. One page may not fill the preload distance, so
    // the check runs again.
    relayoutList(page == HistoryPager::Page::Older ? heightDelta : 0);
    preloadIfNeeded();
}

// Counted from the bottom: the list may hold only what came in during this
// run, above which older pages are placed later, and what was read before
// is not known to it.
void HistoryWidget::markFirstUnread() {
    const int unread = history_->unreadCount();
    // A bar already placed stays where it is, so a second call, such as the one after the newest
    // page arrives, adds no other.
    if (unread <= 0 || history_->unreadBar) {
        return;
    }
    // Ends as the oldest of the counted messages. With 3 unread and the list ending, from the
    // bottom up, in incoming, own, incoming, incoming, the own message is passed over and first is
    // the fourth from the bottom.
    HistoryItem* first = nullptr;
    int counted = 0;
    for (int b = history_->blocks.size() - 1; b >= 0 && counted < unread; --b) {
        const QVector<HistoryItem*>& items = history_->blocks.at(b)->items;
        for (int i = items.size() - 1; i >= 0 && counted < unread; --i) {
            HistoryItem* item = items.at(i);
            if (item->itemType() == App::MessageItem::Message && !item->isOutgoing()) {
                first = item;
                ++counted;
            }
        }
    }
    // A list that does not reach back to the first unread message has no
    // place for the bar.
    if (counted == unread) {
        history_->showFrom = first;
        history_->addUnreadBar();
    }
}

// Picks the first that applies: the message asked for, the position saved on leaving, the unread
// bar, the bottom. The list must have been laid out before, as the tops are read from it.
// placingView_ is cleared at once because the reading and preloading below do nothing while it is
// set.
void HistoryWidget::placeOpenedView() {
    placingView_ = false;
    HistoryItem* target = inner_.placedItem(messageId_);
    if (target) {
        scrollToItem(target);
        startHighlight(messageId_);
    } else if (history_->savedFlag && history_->savedScrollTop != kScrollAtEnd) {
        // The saved number counts from the top of the history, so the current top is added back:
        // 800 saved and a top of 0 now give 800.
        scroll_.scrollToY(inner_.historyTop() + history_->savedScrollTop);
    } else if (!history_->savedFlag && history_->unreadBar) {
        scroll_.scrollToY(inner_.itemTop(history_->unreadBar));
    } else {
        scroll_.scrollToY(scroll_.maxScrollTop());
    }
    // take removes the entry; leaveHistory stores the selection anew if there still is one.
    inner_.setSelection(savedSelections_.take(history_->peerName()));
    // Opening a chat in front of the user reads it, wherever the view opens;
    // the unread bar, placed before, keeps where the new messages began.
    openingRead_ = true;
    // chatInUsersView does not ask for the view to be at the bottom, as readIfShown would. While
    // openingRead_ is set readChat leaves out its own report to the server, because showHistory
    // tells the server itself.
    if (chatInUsersView()) {
        readChat();
    }
    // Called outright so that the button, the visible range and the preloading are brought up to
    // date whether or not placing moved the list.
    onScrolled();
    openingRead_ = false;
}

// The end of the list counts as the bottom only when the newest messages are loaded; otherwise
// more belongs below it, and sticking to the end would slide the view away with each newer page.
// The offset counts from the top of the history and not of the list, since a short history does
// not start at the list's top.
HistoryWidget::ViewAnchor HistoryWidget::viewAnchor() const {
    ViewAnchor anchor;
    anchor.atBottom = scroll_.scrollTop() >= scroll_.maxScrollTop() && (!history_ || history_->newLoaded);
    anchor.offset = scroll_.scrollTop() - inner_.historyTop();
    return anchor;
}

// To be called after the layout: both the maximum scroll top and the history's top are read afresh
// here, while the anchor comes from before.
void HistoryWidget::applyAnchor(const ViewAnchor& anchor, int grownAbove) {
    if (anchor.atBottom) {
        scroll_.scrollToY(scroll_.maxScrollTop());
    } else {
        scroll_.scrollToY(inner_.historyTop() + anchor.offset + grownAbove);
    }
}

int HistoryWidget::listHeight() const {
    return height() - (input_->isHidden() ? 0 : input_->desiredHeight());
}

// The anchor is taken before any geometry changes, because resizing the list changes its maximum
// scroll top. In a page 600 high, a bar growing from 50 to 80 shrinks the list from 550 to 520; a
// view at the bottom is then scrolled 30 further and still shows the last message.
void HistoryWidget::layoutParts() {
    const ViewAnchor anchor = viewAnchor();
    const int barHeight = input_->isHidden() ? 0 : input_->desiredHeight();
    input_->setGeometry(0, height() - barHeight, width(), barHeight);
    scroll_.setGeometry(0, 0, width(), listHeight());
    if (attention_) {
        attention_->setGeometry(attention_->x(), attention_->y(), width(), listHeight());
    }
    if (!members_->isHidden()) {
        members_->setPanelWidth(width());
    }
    if (history_) {
        // A new width can wrap messages above the view differently. updateSize gets the offset by
        // pointer and can correct it, and the corrected value is what the view goes back to.
        int point = anchor.offset;
        inner_.updateSize(scroll_.width(), scroll_.height(), &point);
        ViewAnchor moved = anchor;
        moved.offset = point;
        applyAnchor(moved, 0);
    }
    updateToEndButton();
}

// Shows or hides the bar only on a change, but lays out in both cases, since updated controls may
// want a different height.
void HistoryWidget::updateInputControls() {
    const bool writable = history_ && canSendTo(history_->peerName());
    if (writable) {
        input_->updateControls();
    }
    if (writable != !input_->isHidden()) {
        input_->setVisible(writable);
    }
    layoutParts();
}

bool HistoryWidget::canSendTo(const QString& peerName) const {
    return canSendTo(Xmpp::XmppPeerStorage::instance()->peer(peerName));
}

// The answer goes back to sending_ through the parking callback; a message is always taken here.
bool HistoryWidget::addPendingMessage(const QString& peerName, const QString& messageId) {
    pending_.add(peerName, messageId);
    return true;
}

void HistoryWidget::onSend(const QString& text, const QString& replyTo, const QStringList& atNames, bool attention) {
    App::MainWidgetSeam* main = App::mainWidget();
    if (!history_ || !main) {
        return;
    }
    closeAttentionPanel();
    // Sending reads the chat, what came below the view included. The server
    // keeps the chat's count for the next sign-in and the other devices, so
    // it hears of it as when the chat is read by looking.
    History* history = history_;
    const bool hadUnread = history->unreadCount() > 0;
    main->sendMessage(history, text, replyTo, atNames, attention);
    // sendMessage runs outside this page, so the chat is compared again before its count is
    // trusted. The server is told only when this sending took the count from above 0 to 0.
    if (hadUnread && history_ == history && history->unreadCount() == 0) {
        unreadCleaner_.cleanSoon(history->peerName());
    }
}

bool HistoryWidget::attentionPanelShown() const {
    return !attention_.isNull();
}

// Only a group has this panel; for another chat, or for none, the call closes whatever is shown.
void HistoryWidget::setAttentionPanelShown(bool shown) {
    Xmpp::Peer* peer = history_ ? history_->peer() : nullptr;
    if (!shown || !peer || !peer->asGroup()) {
        closeAttentionPanel();
        return;
    }
    if (!attention_) {
        attention_ = new AttentionWidget(this);
    }
    // The panel covers the list but leaves the input bar free, hence the list's height and not the
    // page's.
    attention_->setGeometry(0, 0, width(), listHeight());
    attention_->setGroup(history_->peerName());
    attention_->hide();
    attention_->raise();
    attention_->showAnimated();
}

// The pointer is dropped while the panel may still be animating away. From here
// attentionPanelShown gives false, and showing it again makes a new panel and does not revive the
// one on its way out.
void HistoryWidget::closeAttentionPanel() {
    if (attention_) {
        attention_->hideAnimated();
        attention_ = nullptr;
    }
}

// Stricter than canSendTo: a group with voiceState() set takes no files or pictures, though text
// can still be written there.
bool HistoryWidget::takesMedia() const {
    if (!history_ || !canSendTo(history_->peerName())) {
        return false;
    }
    const Xmpp::Group* group = history_->peer() ? history_->peer()->asGroup() : nullptr;
    return !group || !group->voiceState();
}

// This method and the four after it pass straight on to sending_ for the peer the caller names.
// The open chat, the bar's reply and the scroll position play no part in them, unlike in sendFiles
// and sendImageToOpenChat.
QString HistoryWidget::sendPhotoImage(const QImage& image, const QString& peerName, const QString& replyTo,
                                      bool attention) {
    return sending_.sendPhotoImage(image, peerName, replyTo, attention);
}

QString HistoryWidget::uploadPhotoContent(const QImage& full, const QImage& thumb, int flag, const QString& caption,
                                          const QString& peerName) {
    return sending_.uploadPhotoContent(full, thumb, flag, caption, peerName);
}

QString HistoryWidget::sendVideoFile(const QString& path, const QImage& thumbnail, bool attention,
                                     const QString& replyTo, const QString& peerName) {
    return sending_.sendVideoFile(path, thumbnail, attention, replyTo, peerName);
}

QString HistoryWidget::sendDocumentFile(const QString& path, bool attention, const QString& replyTo,
                                        const QString& peerName) {
    return sending_.sendDocumentFile(path, attention, replyTo, peerName);
}

QString HistoryWidget::sendVoiceData(const QByteArray& data, int seconds, bool attention, const QString& replyTo,
                                     const QString& peerName) {
    return sending_.sendVoiceData(data, seconds, attention, replyTo, peerName);
}

// Returns how many files were taken. The reply is given up only when that is above 0, so files
// that were all refused leave the user's reply in the bar.
int HistoryWidget::sendFiles(const QStringList& paths, int kind) {
    if (!takesMedia() || paths.isEmpty()) {
        return 0;
    }
    // Read before cancelReply further down empties it.
    const QString replyTo = input_->replyTo();
    const int taken = sending_.sendFiles(paths, kind, history_->peerName(), replyTo, input_->attention());
    if (taken > 0) {
        input_->cancelReply();
        historyToEnd();
    }
    return taken;
}

// An empty result means that nothing was sent, and the reply and the view then stay as they were.
QString HistoryWidget::sendImageToOpenChat(const QImage& image) {
    if (!takesMedia()) {
        return QString();
    }
    const QString id = sending_.sendPhotoImage(image, history_->peerName(), input_->replyTo(), input_->attention());
    if (!id.isEmpty()) {
        input_->cancelReply();
        historyToEnd();
    }
    return id;
}

// Shared by pasting and dropping. Local files go before picture data, as a source may offer both
// for the same thing. Once a local file is found the answer is true even if sendFiles takes none,
// so the data is not tried a second time as a picture. A local file together with a web address
// sends just the file.
bool HistoryWidget::sendMediaData(const QMimeData* data) {
    if (!data || !takesMedia()) {
        return false;
    }
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.append(url.toLocalFile());
        }
    }
    if (!paths.isEmpty()) {
        sendFiles(paths);
        return true;
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull()) {
            LOG_WARNING(QStringLiteral("the dropped or pasted picture does not read"));
            return false;
        }
        return !sendImageToOpenChat(image).isEmpty();
    }
    return false;
}

void HistoryWidget::chooseFilesToSend(bool pictures) {
    if (!takesMedia()) {
        return;
    }
    QStringList files;
    QByteArray remote;
    const QString filter = pictures ? QStringLiteral("Image files (*.jpg *.jpeg *.png *.bmp *.webp *.gif);;All files (*)")
                                    : QStringLiteral("All files (*)");
    if (filedialogGetFiles(files, remote, langText(pictures ? lng_choose_images : lng_choose_files), filter, 1,
                           QString(), this) &&
        !files.isEmpty()) {
        // sendFiles asks takesMedia again, as the chat's state may have changed while the dialog
        // was open.
        sendFiles(files);
    }
}

// Qt sends move events only after the enter event was accepted, so both have to answer by the same
// test.
void HistoryWidget::dragEnterEvent(QDragEnterEvent* e) {
    dragMoveEvent(e);
}

void HistoryWidget::dragMoveEvent(QDragMoveEvent* e) {
    const QMimeData* data = e->mimeData();
    if (takesMedia() && (canDropData(data) || (data && data->hasImage()))) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void HistoryWidget::dropEvent(QDropEvent* e) {
    if (sendMediaData(e->mimeData())) {
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

// Reads only what the user can be taken to have seen: the chat in an active window with its end in
// view. readChat does not ask for this, so its callers have to.
void HistoryWidget::readIfShown() {
    if (showsChatToUser()) {
        readChat();
    }
}

void HistoryWidget::readChat() {
    App::MainWidgetSeam* main = App::mainWidget();
    if (!main || !history_) {
        return;
    }
    // The session counts a message that comes into the open chat on its
    // peer, not on the history: left there, the count would come back as
    // unread with the chat's next message.
    const Xmpp::Peer* peer = history_->peer();
    const bool peerUnread = peer && peer->unreadCount() > 0;
    // Either count is reason enough. reportChatRead does the clearing, which is why the history's
    // count is looked at again afterwards and the server hears of it only when it came down to 0.
    if (history_->unreadCount() > 0 || peerUnread) {
        main->reportChatRead(history_, peerUnread);
        // The server keeps the chat's count for the other devices.
        if (!openingRead_ && history_->unreadCount() == 0) {
            unreadCleaner_.cleanSoon(history_->peerName());
        }
    }
}

void HistoryWidget::markOpenChatSeen() {
    readIfShown();
}

// Lays the list out again and puts the view back. grownAbove is the height an older page added on
// top, resizedItem the single item whose height changed, and keepBottom lets a view at the end
// follow that item's growth.
void HistoryWidget::relayoutList(int grownAbove, HistoryItem* resizedItem, bool keepBottom) {
    // The anchor was taken against the layout before the history grew: an
    // older page's items moved the held ones down by grownAbove.
    ViewAnchor anchor = viewAnchor();
    if (grownAbove > 0) {
        // The history's height already includes the new page while the list still has its old
        // size, so the old top is worked out without the growth. A list and history 2000 high that
        // gain an 800 page give max(0, 2000 - (2800 - 800)) = 0. A scroll top of 300 is then an
        // offset of 300, and applyAnchor scrolls to 0 + 300 + 800 = 1100, where the same message
        // now is.
        anchor.offset = scroll_.scrollTop() - qMax(0, inner_.height() - (history_->height - grownAbove));
    }
    // Without keepBottom a view at the end is held by its offset, so an item growing does not
    // scroll the list under the user.
    if (!keepBottom && resizedItem) {
        anchor.atBottom = false;
    }
    int point = anchor.offset;
    inner_.updateSize(scroll_.width(), scroll_.height(), &point, resizedItem);
    // The point updateSize gives back is used only for a resized item. For an older page the shift
    // is already known as grownAbove and is added by applyAnchor.
    if (resizedItem && !anchor.atBottom) {
        anchor.offset = point;
    }
    applyAnchor(anchor, grownAbove);
}

void HistoryWidget::updateToEndButton() {
    // Shown when the newest messages are not loaded, or when the view is more than one list height
    // from the end: with a list 500 high and a maximum scroll top of 3000, while the scroll top is
    // below 2500.
    const bool away = history_ && !placingView_ &&
                      (!history_->newLoaded || scroll_.scrollTop() + scroll_.height() < scroll_.maxScrollTop());
    const int skip = historyMsgMargin.left();
    toEnd_.move(width() - toEnd_.width() - skip, scroll_.y() + scroll_.height() - toEnd_.height() - skip);
    toEnd_.setVisible(away);
    if (away) {
        toEnd_.raise();
    }
}

void HistoryWidget::onScrolled() {
    updateToEndButton();
    readIfShown();
    const int top = scroll_.scrollTop();
    inner_.setVisibleRange(top, top + scroll_.height());
    inner_.updateHoverFromCursor();
    preloadIfNeeded();
}

// Starts one page at most, as the pager loads one at a time. The older side goes first, and the
// other gets its turn when onPageAdded calls this again.
void HistoryWidget::preloadIfNeeded() {
    if (!history_ || placingView_ || pager_.loading()) {
        return;
    }
    const int top = scroll_.scrollTop();
    // A list 600 high gives 1800: older pages are asked for while less than 1800 lies above the
    // view, newer ones while less than 1800 lies below it.
    const int preload = scroll_.height() * kPreloadScreens;
    if (top - inner_.historyTop() < preload) {
        pager_.loadOlder();
    }
    // loadOlder may just have started a page, so loading() is asked again. With newLoaded set
    // there is nothing newer to fetch.
    if (!pager_.loading() && !history_->newLoaded && top + scroll_.height() > inner_.height() - preload) {
        pager_.loadNewer();
    }
}

void HistoryWidget::scrollToItem(HistoryItem* item) {
    const int top = inner_.itemTop(item);
    // A negative top means the item is not placed in the list.
    if (top < 0) {
        return;
    }
    // The message in the middle, or its top at the top when it is taller.
    const int visible = scroll_.height();
    // An item 100 high at 2000 in a list 600 high gives 2000 - (600 - 100) / 2 = 1750, with 250
    // free above and below it. Near the ends of the list the bounds below win over centring.
    const int y = item->height >= visible ? top : top - (visible - item->height) / 2;
    scroll_.scrollToY(qBound(0, y, scroll_.maxScrollTop()));
}

// The timer only asks for repaints; how far the highlight has come is read from the clock through
// highlightElapsed, so late ticks do not slow it down.
void HistoryWidget::startHighlight(const QString& messageId) {
    highlightId_ = messageId;
    highlightClock_.start();
    highlightTimer_.start();
    inner_.repaintItem(inner_.placedItem(messageId));
}

// The item is looked up by its id at each tick and no pointer is kept, since pages and deletions
// can take the item away while the timer runs.
void HistoryWidget::onHighlightTick() {
    if (highlightId_.isEmpty()) {
        highlightTimer_.stop();
        return;
    }
    inner_.repaintItem(inner_.placedItem(highlightId_));
}

// 0 stands for a message that is not highlighted, so the first moment of a highlight, when the
// clock still reads 0, is raised to 1.
qint64 HistoryWidget::highlightElapsed(const QString& messageId) const {
    if (highlightId_.isEmpty() || messageId != highlightId_ || !highlightClock_.isValid()) {
        return 0;
    }
    return qMax<qint64>(1, highlightClock_.elapsed());
}

void HistoryWidget::stopHighlight() {
    // Kept for the repaint, which must come after the id is cleared so that the item is painted
    // without its highlight.
    const QString was = highlightId_;
    highlightId_.clear();
    highlightTimer_.stop();
    inner_.repaintItem(inner_.placedItem(was));
}

void HistoryWidget::paintHeader(QPainter& p, int width, int height, double hover, int reservedRight) {
    paintChatHeaderTitle(p, chatHeaderTitle(peer()), width, height, reservedRight, !App::wideMode(), hover);
}

void HistoryWidget::headerClicked() {
    App::MainWidgetSeam* main = App::mainWidget();
    if (!main || !history_) {
        return;
    }
    // In one column the chat covers the list: its header is the way back.
    if (!App::wideMode()) {
        main->showBackFromStack();
    } else {
        main->showPeerProfile(history_->peerName());
    }
}

// Takes only items selected as a whole; a selected part of a text has another value and is left
// out, and so is an item without a message.
QStringList HistoryWidget::selectedIds() const {
    QVector<const HistoryItem*> items;
    const HistoryInner::SelectedItems selected = inner_.selectedItems();
    for (auto it = selected.begin(); it != selected.end(); ++it) {
        if (it.value() == HistoryItem::FullSelection && it.key()->message()) {
            items.append(it.key());
        }
    }
    // The selection is keyed by item pointers, whose order says nothing about the chat. Sorting by
    // place in the list gives the ids from top to bottom.
    std::sort(items.begin(), items.end(),
              [this](const HistoryItem* a, const HistoryItem* b) { return inner_.itemTop(a) < inner_.itemTop(b); });
    QStringList ids;
    for (const HistoryItem* item : qAsConst(items)) {
        ids.append(item->message()->uniqueId());
    }
    return ids;
}

void HistoryWidget::reportSelection() {
    // A page whose main widget the window already let go has no bar.
    App::MainWidgetSeam* main = App::mainWidget();
    // Only the page the main widget currently uses as its chat view may report. Any other would
    // overwrite the counts of the page that is shown.
    if (!main || main->chatView() != static_cast<App::ChatViewSeam*>(this)) {
        return;
    }
    quint32 count = 0;
    // Becomes true as soon as one selected message allows forwarding: of three selected, one is
    // enough.
    bool forward = false;
    const HistoryInner::SelectedItems selected = inner_.selectedItems();
    for (auto it = selected.begin(); it != selected.end(); ++it) {
        if (it.value() == HistoryItem::FullSelection && it.key()->message()) {
            ++count;
            // Forwarding skips the messages that do not allow it.
            forward = forward || it.key()->allowsForward();
        }
    }
    main->chatSelectionChanged(count, count > 0, forward);
}

// The context message is kept for the whole application and can belong to another chat or be
// deleted already. An empty result covers these cases, and callers take it as nothing to do.
QString HistoryWidget::contextId() const {
    const QString id = App::contextMessageId();
    const Xmpp::Message* message = id.isEmpty() ? nullptr : Xmpp::XmppMessageStorage::instance()->message(id);
    return history_ && message && message->with() == history_->peerName() ? id : QString();
}

void HistoryWidget::deleteContextMessage() {
    const QString id = contextId();
    if (App::MainWidgetSeam* main = App::mainWidget(); main && !id.isEmpty()) {
        // A negative number asks about the context message and a positive one, as in
        // selectionAction, about that many selected messages. -2 marks a message whose file is
        // still being uploaded.
        main->deleteLayer(sending_.uploading(id) ? -2 : -1);
    }
}

void HistoryWidget::remoteDestroyContextMessage() {
    if (App::MainWidgetSeam* main = App::mainWidget(); main && !contextId().isEmpty()) {
        main->remoteDestroyLayer(-1);
    }
}

// The id is looked up again and not kept from when the question was asked, since the message or
// the open chat may have changed in between.
void HistoryWidget::onDeleteContextSure() {
    const QString id = contextId();
    App::MainWidgetSeam* main = App::mainWidget();
    if (id.isEmpty() || !main) {
        return;
    }
    // A file on its way stops first: nothing is sent for a deleted message.
    sending_.cancel(id);
    main->deleteMessages(history_->peerName(), {id});
}

void HistoryWidget::onDeleteSelectedSure() {
    // Collected first, because the ids are read from the selection that is cleared below.
    const QStringList ids = selectedIds();
    App::MainWidgetSeam* main = App::mainWidget();
    if (ids.isEmpty() || !main) {
        return;
    }
    for (const QString& id : ids) {
        sending_.cancel(id);
    }
    // Cleared before the messages are deleted, so that the selection does not refer to items about
    // to go.
    inner_.clearSelection();
    main->deleteMessages(history_->peerName(), ids);
}

void HistoryWidget::onRemoteDestroyContextSure() {
    const QString id = contextId();
    if (App::MainWidgetSeam* main = App::mainWidget(); main && !id.isEmpty()) {
        main->sendRemoteDestroyOf(history_->peerName(), {id});
    }
}

void HistoryWidget::onRemoteDestroySelectedSure() {
    const QStringList ids = selectedIds();
    App::MainWidgetSeam* main = App::mainWidget();
    if (ids.isEmpty() || !main) {
        return;
    }
    inner_.clearSelection();
    main->sendRemoteDestroyOf(history_->peerName(), ids);
}

void HistoryWidget::deleteMessagesLocally(const QString& peerName, const QStringList& messageIds) {
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        main->deleteStoredMessages(peerName, messageIds);
    }
}

// Unlike selectedIds this keeps items without a message, with 0 as their type, so the result can
// be longer than the list of ids.
QVector<App::ChatPagePart::SelectedMessage> HistoryWidget::selectedMessages() const {
    QVector<const HistoryItem*> items;
    const HistoryInner::SelectedItems selected = inner_.selectedItems();
    for (auto it = selected.begin(); it != selected.end(); ++it) {
        if (it.value() == HistoryItem::FullSelection) {
            items.append(it.key());
        }
    }
    std::sort(items.begin(), items.end(),
              [this](const HistoryItem* a, const HistoryItem* b) { return inner_.itemTop(a) < inner_.itemTop(b); });
    QVector<SelectedMessage> result;
    result.reserve(items.size());
    for (const HistoryItem* item : qAsConst(items)) {
        const Xmpp::Message* message = item->message();
        result.append({item->senderId(), message ? int(message->type()) : 0});
    }
    return result;
}

// Deleting and remote destruction only put up a layer with the count; the work is done by
// onDeleteSelectedSure and onRemoteDestroySelectedSure. The count leaves out items without a
// message, and at 0 only Clear has an effect.
void HistoryWidget::selectionAction(SelectionAction action) {
    App::MainWidgetSeam* main = App::mainWidget();
    const int count = int(selectedIds().size());
    if (action == SelectionAction::Clear) {
        inner_.clearSelection();
    } else if (action == SelectionAction::Delete && main && count > 0) {
        main->deleteLayer(count);
    } else if (action == SelectionAction::RemoteDestroy && main && count > 0) {
        main->remoteDestroyLayer(count);
    } else if (action == SelectionAction::Forward && count > 0) {
        chooseForwardTarget(true);
    }
}

// Loading up to the newest message is part of the test: with it missing, reading the chat would
// clear the count for messages the list does not even hold. A minimized window, or one that is not
// active, does not count as seen.
bool HistoryWidget::chatInUsersView() const {
    if (!history_ || !isVisible() || placingView_ || !history_->newLoaded) {
        return false;
    }
    const QWidget* top = window();
    return top && top->isActiveWindow() && !(top->windowState() & Qt::WindowMinimized);
}

bool HistoryWidget::showsChatToUser() const {
    return chatInUsersView() && scroll_.scrollTop() >= scroll_.maxScrollTop();
}

// A change of the peer can alter who may write, so the input bar is decided on again and not just
// repainted.
void HistoryWidget::peerUpdated(Xmpp::Peer* peer) {
    if (peer && isOpen(peer->name())) {
        inner_.update();
        updateInputControls();
        refreshGroupMembers();
    }
}

void HistoryWidget::peerMessagesChanged(const QString& peerName) {
    if (!isOpen(peerName) || !isVisible()) {
        return;
    }
    relayoutList();
}

// The panel is told first and for any chat, since it looks at the name itself. The list may have
// become short enough to need more pages, hence the preload check at the end.
void HistoryWidget::peerMessagesRemoved(const QString& peerName) {
    if (attention_) {
        attention_->dropRemovedMessages(peerName);
    }
    if (!isOpen(peerName)) {
        return;
    }
    inner_.setSelection(inner_.selection());
    relayoutList();
    preloadIfNeeded();
}

void HistoryWidget::itemAttentionChanged(App::MessageItem* item) {
    repaintItem(item);
}

// The ids are not needed: the list is laid out again from what the history still holds.
// peerRemoteDestroy works the same way.
void HistoryWidget::remoteDestroy(const QString& peerName, const QStringList& messageIds) {
    (void)messageIds;
    peerMessagesRemoved(peerName);
}

void HistoryWidget::peerRemoteDestroy(const QString& peerName, const QString& userName, qint64 timestampMs) {
    (void)userName;
    (void)timestampMs;
    peerMessagesRemoved(peerName);
}

void HistoryWidget::groupMembersRemoved(const QString& groupName, const QStringList& members) {
    (void)members;
    if (isOpen(groupName)) {
        inner_.update();
        refreshGroupMembers();
    }
}

// leaveHistory stores the open chat's selection, so the saved ones are emptied after it; the other
// way round one would survive the clearing.
void HistoryWidget::clear() {
    leaveHistory();
    savedSelections_.clear();
    update();
}

void HistoryWidget::reloadDraft() {
    if (history_ && input_->history() == history_) {
        input_->applyDraft();
        // The draft's selected part is there to be typed over.
        focusInput();
    }
}

void HistoryWidget::focusInput() {
    if (!history_) {
        return;
    }
    // With no field to type in, the list takes the focus, so that Escape and the chat-stepping
    // keys still reach the page.
    if (input_->isHidden()) {
        inner_.setFocus(Qt::OtherFocusReason);
    } else {
        input_->focusField();
    }
}

// A null item means that all of them may have changed size. An item of another kind or of another
// chat is ignored, and scroll says whether a view at the end should stay there.
void HistoryWidget::itemResized(App::MessageItem* item, bool scroll) {
    if (!history_) {
        return;
    }
    HistoryItem* resized = historyItemOf(item);
    if (item && (!resized || resized->history() != history_)) {
        return;
    }
    if (!resized) {
        // The whole list again, from a fresh width.
        history_->width = 0;
    }
    relayoutList(0, resized, scroll);
}

void HistoryWidget::repaintItem(App::MessageItem* item) {
    HistoryItem* shown = historyItemOf(item);
    if (shown && shown->history() == history_) {
        inner_.repaintItem(shown);
    }
}

void HistoryWidget::newUnreadMessage(History* history, App::MessageItem* item) {
    (void)item;
    if (!history) {
        return;
    }
    if (history == history_ && showsChatToUser()) {
        readIfShown();
        // readChat does nothing when neither count is above 0, yet the server may have counted
        // this message, so the report is asked for here as well.
        if (history_->unreadCount() == 0) {
            unreadCleaner_.cleanSoon(history_->peerName());
        }
        return;
    }
    // A chat that is open but scrolled up, or whose window is not active, also comes here: its
    // message stays unread, and the history takes over the peer's count.
    if (Xmpp::Peer* peer = history->peer()) {
        history->setUnreadCount(peer->unreadCount(), true);
    }
}

void HistoryWidget::scrollHistoryToEnd(History* history) {
    if (!history) {
        return;
    }
    // A history that is not open just has this as its saved position, to be used when it is next
    // shown.
    history->savedScrollTop = kScrollAtEnd;
    if (history == history_) {
        historyToEnd();
    }
}

void HistoryWidget::scrollToEndIfShown(History* history) {
    if (history && history == history_) {
        historyToEnd();
    }
}

void HistoryWidget::historyToEnd() {
    if (!history_) {
        return;
    }
    // Without the newest messages the bottom of the list is not the end of the chat. The chat is
    // then left and opened again below from its newest page.
    if (history_->newLoaded) {
        scroll_.scrollToY(scroll_.maxScrollTop());
        return;
    }
    // A copy, since leaveHistory drops the history the name is read from.
    const QString peerName = history_->peerName();
    leaveHistory();
    // leaveHistory has just saved the position the user is leaving, so it is overwritten only now;
    // set earlier, it would be lost and the chat would open at the old place.
    if (History* history = Histories::find(peerName)) {
        history->getReadyFor(QString());
        history->savedScrollTop = kScrollAtEnd;
    }
    showHistory(peerName, QString());
}

void HistoryWidget::historyItemsLeft(History* history) {
    if (!history || history != history_) {
        return;
    }
    // The history was emptied under the list: it starts again from the
    // newest page.
    const QString peerName = history_->peerName();
    savedSelections_.remove(peerName);
    inner_.clearSelection();
    App::clearInteractionSlots();
    history_->savedScrollTop = kScrollAtEnd;
    // Given again although it is the same history: this drops a page still in flight, which was
    // asked for to fit the items that are gone.
    pager_.setHistory(history_);
    // Holds back reading and preloading on the empty list until a page arrives and placeOpenedView
    // puts the view at its end.
    placingView_ = true;
    relayoutList();
    // A jump to a message further back empties the history first; the newest
    // page would take the place of the page around that message.
    if (!restarting_) {
        pager_.loadNewest();
    }
}

void HistoryWidget::setReplyReturns(const QString& peerName, const QStringList& returns) {
    if (isOpen(peerName)) {
        replyReturns_ = returns;
    }
}

// Answers only for the open chat; a peer of any other gets false. A chat that is not a group can
// always be written to.
bool HistoryWidget::canSendTo(const Xmpp::Peer* peer) const {
    if (!peer || !isOpen(peer->name())) {
        return false;
    }
    const Xmpp::Group* group = const_cast<Xmpp::Peer*>(peer)->asGroup();
    if (!group) {
        return true;
    }
    const QString me = Xmpp::Session::currentUsername();
    // Membership comes before the roles below, so someone no longer in the group cannot write even
    // while its chat is still open. In a group with forbiddenState() set, a plain member gets
    // false and the owner or a manager true.
    if (!group->hasMember(me)) {
        return false;
    }
    // A group that silences its members still hears its owner and managers.
    return !group->forbiddenState() || group->owner() == me || group->groupManagers().contains(me);
}

bool HistoryWidget::canDropData(const QMimeData* data) {
    return HistoryDrag::takesDrop(data);
}

bool HistoryWidget::overlaps(const QRect& globalRect) const {
    return input_->overlaps(globalRect) || members_->overlaps(globalRect);
}

HistoryInner::SelectedItems HistoryWidget::selectedItems() const {
    return inner_.selectedItems();
}

void HistoryWidget::resizeAgain() {
    layoutParts();
}

void HistoryWidget::resizeEvent(QResizeEvent* e) {
    KWidget::resizeEvent(e);
    layoutParts();
}

void HistoryWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QPixmap& background = App::chatBackground().picture;
    if (background.isNull()) {
        p.fillRect(e->rect(), historyMsgInBg.brush());
    } else {
        // Tiled from the page's corner and not from the exposed part, or the pattern would start
        // anew in each partial repaint and no longer line up.
        p.drawTiledPixmap(rect(), background);
    }
}

void HistoryWidget::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    // Alt+Up and Alt+Down step to the chat before or after this one in the
    // chat list, as the list and the field pass them on.
    App::MainWidgetSeam* main = App::mainWidget();
    // The key counts as used even at the end of the chat list, where the step has an empty name
    // and nothing is opened, so it does not travel on to the parent.
    if (main && history_ && (e->modifiers() & Qt::AltModifier) &&
        (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        const std::pair<QString, QString> step = e->key() == Qt::Key_Up
                                                     ? main->previousChat(history_->peerName(), currentMessageId())
                                                     : main->nextChat(history_->peerName(), currentMessageId());
        if (!step.first.isEmpty()) {
            main->openChosenChat(step.first, step.second);
        }
        return;
    }
    KWidget::keyPressEvent(e);
}

namespace HistoryUI {

// Fills in the factories through which the main widget makes its chat page and choosers without
// knowing their classes. It has to run before a main widget asks for them.
void installChatPage() {
    App::MainWidgetParts& parts = App::mainWidgetParts();
    parts.createChatPage = [](QWidget* mainWidget) -> App::ChatPagePart* { return new HistoryWidget(mainWidget); };
    parts.createShareChooser = [](QWidget* mainWidget, const QString& link,
                                  const QString& text) -> App::ForwardChooserPart* {
        return HistoryHider::forLink(mainWidget, link, text);
    };
    parts.createArticleChooser = [](QWidget* mainWidget, const QString& articles) -> App::ForwardChooserPart* {
        return HistoryHider::forArticles(mainWidget, articles);
    };
    parts.createFilesChooser = [](QWidget* mainWidget, const QStringList& paths) -> App::ForwardChooserPart* {
        return HistoryHider::forFiles(mainWidget, paths);
    };
}

}  // namespace HistoryUI
