/*
 * Shows the attention messages of one group, filling the list from pages of the local store first
 * and from the server once those run out. Server pages are not shown directly: their arrival
 * reopens the local chain, which then reads them. At most one page is awaited at a time, and the
 * stored task and request ids decide which answer is still wanted. Session signals add, remove or
 * refresh single rows, and changes to the rows are wrapped in rememberBottom and restoreBottom to
 * hold the scroll position. Rows reported as read are collected and confirmed to the server in
 * batches.
 */
#include "historyUI/attention_widget.h"

#include "app/app_registry.h"
#include "app/chat_background.h"
#include "app/security_mode.h"
#include "app/services.h"
#include "core/logs.h"
#include "history/history.h"
#include "historyUI/attention_delegate.h"
#include "historyUI/attention_message_node.h"
#include "historyUI/attention_model.h"
#include "historyUI/attention_node.h"
#include "historyUI/attention_node_factory.h"
#include "historyUI/attention_tree_view.h"
#include "historyUI/attention_widget_requests.h"
#include "storage/taskqueue.h"
#include "style/style_constants.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSet>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

constexpr int kQueueStopMs = 10000;

Xmpp::XmppMessageStorage* store() {
    return Xmpp::XmppMessageStorage::instance();
}

}  // namespace

AttentionWidget::AttentionWidget(QWidget* parent)
    : QWidget(parent),
      view_(new HistoryTreeView(this)),
      model_(new HistoryModel(this)),
      delegate_(new HistoryDelegate(this)),
      queue_(new TaskQueue(this, kQueueStopMs)),
      loader_(new Xmpp::AttentionMessageLoader()),
      emptyLabel_(new QLabel(this)) {
    // The loader is created without a parent; from here on it is destroyed with the widget.
    loader_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);

    emptyLabel_->setPixmap(App::chatBackground().picture);
    emptyLabel_->resize(emptyLabel_->sizeHint());
    emptyLabel_->hide();

    connect(view_, &HistoryTreeView::scrolled, this, &AttentionWidget::onScrolled);
    connect(view_, &HistoryTreeView::rangeChanged, this, &AttentionWidget::onRangeChanged);
    connect(loader_, &Xmpp::AttentionMessageLoader::loaded, this, &AttentionWidget::onAttentionLoaded);
    connect(view_, &HistoryTreeView::widthChanged, this, &AttentionWidget::onTreeViewWidthChanged);
    connect(model_, &HistoryModel::itemHeightChanged, this, &AttentionWidget::onItemHeightChanged);
    connect(view_, &HistoryTreeView::updateItemBase, this, &AttentionWidget::onUpdateItemBase);
    connect(delegate_, &HistoryDelegate::itemRead, this, &AttentionWidget::onItemRead);
    // The rows point at the application's media records, which go with the
    // histories (a reload of the chat data, the log-out) while the panel may
    // still be sliding away and painting.
    clearWatch_ = Histories::watchClear([this] { resetList(); });
    // A voice row reads the player at its paint, and only the main widget
    // hears the player; it lies above this folder, so its signal is met by
    // signature.
    if (auto* main = dynamic_cast<QObject*>(App::mainWidget())) {
        // A connection by signature is checked only at run time: renaming the slot or changing its
        // parameters would still compile, but the connection would fail.
        connect(main, SIGNAL(updateMsgAudioPlayStatus(QString, QString)), this,
                SLOT(updateMsgAudioPlayStatus(QString, QString)));
    }
    if (Xmpp::XmppManager* session = Xmpp::XmppManager::instance()) {
        using Xmpp::XmppManager;
        connect(session, &XmppManager::getGroupAttentionMsgsFailed, this,
                &AttentionWidget::onGetGroupAttentionMsgsFailed);
        connect(session, &XmppManager::getGroupAttentionMsgsReceived, this,
                &AttentionWidget::onGetGroupAttentionMsgsReceived);
        connect(session, &XmppManager::msgAttentionChanged, this, &AttentionWidget::onMsgAttentionChanged);
        connect(session, &XmppManager::newMessageReceived, this, &AttentionWidget::newMessageReceived);
        connect(session, &XmppManager::burnReceiptReceived, this, &AttentionWidget::msgBurntReceiptReceived);
        connect(session, &XmppManager::groupAllBurntReceiptReceived, this,
                &AttentionWidget::msgGroupAllBurntReceiptReceived);
        connect(session, &XmppManager::deleteLocalMsgReceived, this, &AttentionWidget::onDeleteLocalMsgReceived);
        connect(session, &XmppManager::deleteSessionReceived, this, &AttentionWidget::onDeleteSessionReceived);
        connect(session, &XmppManager::remoteDestroyReceived, this, &AttentionWidget::msgRemoteDestroyReceived);
        connect(session, &XmppManager::peerRemoteDestroyReceived, this,
                &AttentionWidget::peerRemoteDestroyReceived);
        connect(session, &XmppManager::recvReceiptReceived, this, &AttentionWidget::msgRecvReceiptReceived);
        connect(session, &XmppManager::readReceiptReceived, this, &AttentionWidget::msgReadReceiptReceived);
        connect(session, &XmppManager::groupSomeoneReadReceiptReceived, this,
                &AttentionWidget::msgGroupSomeReadReceiptReceived);
        connect(session, &XmppManager::groupAllReadReceiptReceived, this,
                &AttentionWidget::msgGroupAllReadReceiptReceived);
        connect(session, &XmppManager::groupSomeoneBurntReceiptReceived, this,
                &AttentionWidget::msgGroupSomeBurntReceiptReceived);
    }
}

AttentionWidget::~AttentionWidget() {
    // The watcher's callback captures this widget, so it has to be withdrawn before the widget is
    // gone.
    Histories::unwatchClear(clearWatch_);
    // A page still queued never reports back.
    queue_->stop();
}

void AttentionWidget::setGroup(const QString& group) {
    if (group == group_) {
        return;
    }
    // The numbers seen are the old group's: they go out under its name now,
    // as under the new one they would confirm that group's messages.
    if (readTimer_) {
        killTimer(readTimer_);
        readTimer_ = 0;
        sendConfirmations();
    }
    // The new name is set before reload(), which builds its task from it, and the list is emptied
    // first because reload() itself removes no rows.
    group_ = group;
    resetList();
    reload();
}

// Forgetting the ids is what cancels outstanding pages: an answer for the former group may still
// arrive, but it matches neither a task nor the request and adds no rows.
void AttentionWidget::resetList() {
    model_->clear();
    firstPageTask_ = nullptr;
    olderPageTask_ = nullptr;
    serverRequest_.clear();
    lastServerSeqNo_ = 0;
    allLocalLoaded_ = false;
    allServerLoaded_ = false;
}

// Asks for the first page, with no anchor message; loadMore() passes the first shown one instead.
// From here on scrolling may load pages, which loadStarted_ holds back until the first call.
// Outside security mode nothing is read and the empty picture is shown.
void AttentionWidget::reload() {
    if (group_.isEmpty()) {
        return;
    }
    loadStarted_ = true;
    olderPageTask_ = nullptr;
    serverRequest_.clear();
    if (App::securityMode()) {
        firstPageTask_ = queue_->addTask(new Xmpp::AttentionMessageLoadTask(group_, QString(), kPageSize, loader_));
    } else {
        showEmpty();
    }
}

void AttentionWidget::showAnimated() {
    if (!isHidden()) {
        return;
    }
    show();
    auto* slide = new QPropertyAnimation(this, "topPos", this);
    slide->setDuration(int(attentionSlideDuration));
    // The panel slides down into its present place: at y 50 with a height of 400 it moves from
    // -350 to 50.
    slide->setStartValue(y() - height());
    slide->setEndValue(y());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void AttentionWidget::hideAnimated() {
    if (hiding_) {
        return;
    }
    // The flag is not lowered again, since the widget deletes itself after the slide. Whoever
    // holds a pointer to it must expect that.
    hiding_ = true;
    auto* slide = new QPropertyAnimation(this, "topPos", this);
    slide->setDuration(int(attentionSlideDuration));
    slide->setStartValue(y());
    slide->setEndValue(y() - height());
    connect(slide, &QPropertyAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void AttentionWidget::centreEmptyLabel() {
    emptyLabel_->move((width() - emptyLabel_->width()) / 2, (height() - emptyLabel_->height()) / 2);
}

void AttentionWidget::showEmpty() {
    centreEmptyLabel();
    emptyLabel_->show();
    emptyLabel_->raise();
    update();
}

// Such a message is left to the local page that will reach it. Added now, it would become the
// first row and so the anchor of the next page, and the stored messages between it and the rows
// already shown would be passed over. With no first message to compare with, the answer is false.
bool AttentionWidget::olderThanShownWhileLocalPagesRemain(const Xmpp::Message* message) const {
    if (allLocalLoaded_) {
        return false;
    }
    const Xmpp::Message* first = store()->message(model_->firstMessageId());
    return first && message->timeMs() < first->timeMs();
}

// Returns true only when a row was really added, which the callers use for counting and for
// deciding whether to lay out. A message already in the list is refused here, so overlapping pages
// and live messages make no duplicates. Expanding the tree and restoring the scroll position are
// left to the caller.
bool AttentionWidget::addMessageNode(Xmpp::Message* message) {
    if (!message || !App::securityMode() || model_->hasItem(message->uniqueId())) {
        return false;
    }
    HistoryItemBase* node = createAttentionNode(message);
    if (!node) {
        return false;
    }
    model_->addItem(node);
    emptyLabel_->hide();
    return true;
}

void AttentionWidget::layoutRows() {
    view_->doItemsLayout();
}

// Must be called before the rows change. The layout is brought up to date first, as otherwise the
// bar could still hold the range from before an earlier change.
AttentionWidget::BottomDistance AttentionWidget::rememberBottom() const {
    view_->doItemsLayout();
    const QScrollBar* bar = view_->verticalScrollBar();
    return {bar->value(), bar->maximum()};
}

void AttentionWidget::restoreBottom(const BottomDistance& before) {
    layoutRows();
    // A list at its end stays there, and so does one too short to scroll, where both numbers are
    // equal.
    if (before.value == before.maximum) {
        view_->scrollToBottom();
        return;
    }
    QScrollBar* bar = view_->verticalScrollBar();
    // Keeps the distance to the bottom: at 300 of 1000 before, with a maximum of 1400 after, the
    // bar goes to 700, still 700 from the end, and the same rows stay in view when older ones were
    // added above.
    bar->setValue(bar->maximum() + before.value - before.maximum);
}

void AttentionWidget::onAttentionLoaded(TaskId requestID, const QStringList& loaded) {
    if (!App::securityMode()) {
        return;
    }
    // A cleared task id is null, so a null request must not be compared with it, or it would pass
    // for an awaited page.
    const bool first = requestID && requestID == firstPageTask_;
    const bool older = requestID && requestID == olderPageTask_;
    if (first || older) {
        // Read while the old rows are still alone in the list. The task id is then cleared, as
        // onScrolled() at the end loads nothing while one is set.
        const BottomDistance before = rememberBottom();
        if (first) {
            firstPageTask_ = nullptr;
        } else {
            olderPageTask_ = nullptr;
        }
        int added = 0;
        for (const QString& id : loaded) {
            Xmpp::Message* message = store()->message(id);
            // The store may have lost the message since the page was read, or hold it under
            // another chat.
            if (!message || message->with() != group_) {
                LOG_INFO(QStringLiteral("attention page of %1: message %2 skipped, not stored in the group")
                             .arg(group_, id));
                continue;
            }
            if (addMessageNode(message)) {
                ++added;
            }
        }
        // A live one may have come while the first page was read, and the
        // page then brings nothing new.
        if (first && !added && !model_->itemCount()) {
            showEmpty();
        } else if (added) {
            // New rows can sit below collapsed parents, so the tree is expanded before the
            // positions are computed.
            view_->expandAll();
            if (first) {
                layoutRows();
                view_->scrollToBottom();
            } else {
                restoreBottom(before);
            }
        }
        // A page that brings nothing new would be asked for again from the
        // same anchor: the local chain counts as read through then.
        if (loaded.size() < kPageSize || (older && !added)) {
            allLocalLoaded_ = true;
        }
    }
    updateTopSkipFromBar();
    // Looks at once whether the top is still near. Pages thus follow one another until the list is
    // long enough or both sources are used up, without the user having to scroll.
    onScrolled();
}

void AttentionWidget::onScrolled() {
    // One page at a time: a second request sent now would start from the same anchor.
    if (!App::securityMode() || !loadStarted_ || firstPageTask_ || olderPageTask_ || !serverRequest_.isEmpty()) {
        return;
    }
    const QScrollBar* bar = view_->verticalScrollBar();
    // Loads when less than one page remains above: with a page step of 600 and a minimum of 0,
    // value 599 loads and 600 does not.
    if (bar->value() - bar->minimum() < bar->pageStep()) {
        loadMore();
    }
}

// Takes the next older page from the store while it has any, then from the server. Both are
// anchored at the first shown message.
void AttentionWidget::loadMore() {
    if (!App::securityMode() || group_.isEmpty()) {
        return;
    }
    if (!allLocalLoaded_) {
        olderPageTask_ = queue_->addTask(
            new Xmpp::AttentionMessageLoadTask(group_, model_->firstMessageId(), kPageSize, loader_));
        return;
    }
    if (allServerLoaded_) {
        return;
    }
    QString anchor = model_->firstMessageId();
    // With no rows to anchor at, the search starts from the chat's last message.
    if (anchor.isEmpty()) {
        Xmpp::Peer* peer = Xmpp::XmppPeerStorage::instance()->peer(group_);
        if (!peer) {
            return;
        }
        anchor = peer->lastMessage();
    }
    // The server is asked by sequence number, so the anchor is exchanged for a stored message that
    // carries one.
    const QString sequenced = store()->nearestSequencedAttention(anchor, true);
    const Xmpp::Message* from = sequenced.isEmpty() ? nullptr : store()->message(sequenced);
    // The same number again would bring the same page again.
    if (!from || from->seqNo() == lastServerSeqNo_) {
        allServerLoaded_ = true;
        return;
    }
    serverRequest_ = attentionRequests().getGroupAttentionMessages(group_, from->seqNo(), kPageSize);
    // The number is noted only when a request went out; otherwise the next attempt from the same
    // message would be taken for a repeat and end the chain.
    if (!serverRequest_.isEmpty()) {
        lastServerSeqNo_ = from->seqNo();
    }
}

void AttentionWidget::onGetGroupAttentionMsgsFailed(const QString& id) {
    // The first test keeps an empty id from matching when no request is open.
    if (serverRequest_.isEmpty() || id != serverRequest_) {
        return;
    }
    serverRequest_.clear();
    // A failure ends the server pages for this list until resetList() lowers the flag, so
    // scrolling does not repeat the failing request.
    allServerLoaded_ = true;
}

void AttentionWidget::onGetGroupAttentionMsgsReceived(const QString& id, const QString&, const QStringList& uids,
                                                      bool attentionMsgsAllDownloaded) {
    if (serverRequest_.isEmpty() || id != serverRequest_) {
        return;
    }
    serverRequest_.clear();
    allServerLoaded_ = attentionMsgsAllDownloaded;
    // The session stored the page; the next local page reads it.
    if (!uids.isEmpty()) {
        // Reopens the local chain, so that the loadMore() reached through onScrolled() reads the
        // store again from the first shown row.
        allLocalLoaded_ = false;
        onScrolled();
    }
}

void AttentionWidget::onRangeChanged(int minimum, int maximum) {
    // The signal carries only the range, so the page step is read from the bar.
    updateTopSkip(minimum, maximum, view_->verticalScrollBar()->pageStep());
}

void AttentionWidget::updateTopSkipFromBar() {
    const QScrollBar* bar = view_->verticalScrollBar();
    updateTopSkip(bar->minimum(), bar->maximum(), bar->pageStep());
}

// Sizes the spacer above the rows so that a short list rests on the bottom edge. The content
// height counts the spacer too, so its own height is added back: with a step of 600, a spacer of 1
// and a content of 201, it becomes 400 and the 200 of rows fill the rest. A further call then
// yields 400 again, which lets the calls from painting and range changes settle.
void AttentionWidget::updateTopSkip(int minimum, int maximum, int step) {
    HistoryItemSpace* top = model_->topSpace();
#ifndef NDEBUG
    if (top) {
        LOG_DEBUG(QStringLiteral("_updateTopSkip min:%1, max:%2, step:%3, height:%4, view height:%5")
                      .arg(minimum)
                      .arg(maximum)
                      .arg(step)
                      .arg(height())
                      .arg(model_->contentHeight() - top->layoutHeight(-1)));
    }
#endif
    if (!top) {
        return;
    }
    // Only short content needs the sum of the rows, so a long list pays
    // nothing here on its paints.
    const int topHeight = top->layoutHeight(-1);
    if (maximum - minimum < 1) {
        top->setHeight(qMax(1, topHeight + step - model_->contentHeight()));
    } else if (topHeight > 1) {
        model_->setTopSpaceHeight(qMax(0, topHeight + step - model_->contentHeight()));
    }
}

void AttentionWidget::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    // Row heights can change without a change of the bar's range, so the spacer is checked at each
    // paint as well.
    updateTopSkipFromBar();
    centreEmptyLabel();
}

void AttentionWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    centreEmptyLabel();
}

void AttentionWidget::onTreeViewWidthChanged(int width) {
    // Text rows are laid out by width, so an unchanged width is not passed on.
    if (width != model_->width()) {
        model_->setWidth(width);
    }
}

void AttentionWidget::onItemHeightChanged(const QModelIndex& index) {
    // The view listens to its delegate, not to the model, for changed row sizes; this signal makes
    // it lay out the rows again.
    emit delegate_->sizeHintChanged(index);
}

void AttentionWidget::onUpdateItemBase(HistoryItemBase* item) {
    const QModelIndex at = model_->indexOf(item);
    // The node may have no row in the model, and then there is nothing to repaint.
    if (at.isValid()) {
        view_->update(at);
    }
}

void AttentionWidget::onItemRead(const QString& key) {
    // The first key starts the timer and later ones do not restart it, so a steady stream of reads
    // cannot put off the confirmation.
    if (!readTimer_) {
        readTimer_ = startTimer(kReadBatchMs, Qt::CoarseTimer);
    }
    readKeys_.append(key);
}

void AttentionWidget::timerEvent(QTimerEvent* e) {
    if (!readTimer_ || e->timerId() != readTimer_) {
        return;
    }
    // Qt timers repeat; stopping it here makes one batch per start, and the zero lets the next key
    // start a new one.
    killTimer(readTimer_);
    readTimer_ = 0;
    sendConfirmations();
}

// Sends the collected keys under the current group_, which is why setGroup() calls it before
// changing the name. A key counts if its message is still stored, was received, has a sequence
// number and is not yet marked read. Keys may repeat: three keys with the numbers 12, 0 and 12
// send only 12.
void AttentionWidget::sendConfirmations() {
    const QStringList keys = std::move(readKeys_);
    readKeys_.clear();
    QList<quint64> seqNos;
    QSet<quint64> taken;
    for (const QString& key : keys) {
        const Xmpp::Message* message = key.isEmpty() ? nullptr : store()->message(key);
        if (!message || message->seqNo() < 1 || message->topIsRead() || message->dir() != Xmpp::Message::Recv ||
            taken.contains(message->seqNo())) {
            continue;
        }
        taken.insert(message->seqNo());
        seqNos << message->seqNo();
    }
    // When every key was filtered out, no request is made.
    if (!seqNos.isEmpty()) {
        attentionRequests().confirmGroupTopMessage(group_, seqNos);
    }
}

// Brings the list in line with the message's stored flag: a marked message gains a row, an
// unmarked one loses it. If the list already agrees, the rows stay as they are.
void AttentionWidget::onMsgAttentionChanged(const QString& groupname, const QString& uuid) {
    if (groupname != group_) {
        return;
    }
    Xmpp::Message* message = store()->message(uuid);
    if (!message) {
        return;
    }
    const BottomDistance before = rememberBottom();
    if (message->attention() && !model_->hasItem(uuid)) {
        if (!olderThanShownWhileLocalPagesRemain(message) && addMessageNode(message)) {
            view_->expandAll();
            restoreBottom(before);
        }
    } else if (!message->attention() && model_->hasItem(uuid)) {
        model_->removeItemById(uuid);
        restoreBottom(before);
        if (!model_->itemCount()) {
            showEmpty();
        }
    }
}

void AttentionWidget::newMessageReceived(Xmpp::Message* msg) {
    if (!msg || !msg->attention() || !App::securityMode()) {
        return;
    }
    // The peer is checked before the group, so a message without a known peer is logged whichever
    // group is shown.
    if (!Xmpp::XmppPeerStorage::instance()->isMessageFromKnownPeer(msg)) {
        LOG_WARNING(QStringLiteral("message: %1  has no valied peer").arg(msg->uniqueId()));
        return;
    }
    if (msg->with() != group_ || model_->hasItem(msg->uniqueId()) || olderThanShownWhileLocalPagesRemain(msg)) {
        return;
    }
    const BottomDistance before = rememberBottom();
    if (addMessageNode(msg)) {
        view_->expandAll();
        restoreBottom(before);
    }
}

// The common path for deleted, burnt and remotely destroyed messages. The scroll position is saved
// and restored once around the whole batch, and ids without a row are passed over.
void AttentionWidget::onDeleteLocalMsgReceived(const QString& peer, const QStringList& uids) {
    if (peer != group_) {
        return;
    }
    const BottomDistance before = rememberBottom();
    bool removed = false;
    for (const QString& id : uids) {
        if (model_->hasItem(id)) {
            model_->removeItemById(id);
            removed = true;
        }
    }
    restoreBottom(before);
    // The empty picture appears only if this call took the last row, not for a list that was empty
    // before, whose first page may still be on its way.
    if (removed && !model_->itemCount()) {
        showEmpty();
    }
}

void AttentionWidget::dropRemovedMessages(const QString& peer) {
    if (peer != group_) {
        return;
    }
    // The ids are collected first and removed afterwards, so the list is not changed while it is
    // being walked.
    QStringList gone;
    for (const QString& id : model_->itemIds()) {
        if (!store()->message(id)) {
            gone << id;
        }
    }
    if (!gone.isEmpty()) {
        onDeleteLocalMsgReceived(peer, gone);
    }
}

void AttentionWidget::msgBurntReceiptReceived(const QString& peer, const QStringList& uids) {
    onDeleteLocalMsgReceived(peer, uids);
}

void AttentionWidget::msgRemoteDestroyReceived(const QString& peer, const QStringList& uids) {
    onDeleteLocalMsgReceived(peer, uids);
}

void AttentionWidget::msgGroupAllBurntReceiptReceived(const QString& peer, const QString& uid) {
    // Testing for the row here spares the two layouts of the common path when the message is not
    // shown.
    if (peer == group_ && model_->hasItem(uid)) {
        onDeleteLocalMsgReceived(peer, {uid});
    }
}

void AttentionWidget::onDeleteSessionReceived(const QString& peer) {
    if (peer == group_) {
        hideAnimated();
    }
}

void AttentionWidget::peerRemoteDestroyReceived(const QString&, const QString&, qulonglong) {}

// All the receipts end here. The status is taken from the stored message, so the kind of receipt
// need not be passed on.
void AttentionWidget::refreshMessageStatus(const QString& peer, const QString& messageId) {
    if (peer != group_) {
        return;
    }
    // Rows that are not messages fail the cast. The message is looked up only for a valid node, so
    // the single test below covers both pointers.
    auto* node = qobject_cast<HistoryItemMessageBase*>(model_->itemById(messageId));
    Xmpp::Message* message = node ? store()->message(messageId) : nullptr;
    if (!message) {
        return;
    }
    updateStatus(message, node);
    const QModelIndex at = model_->indexOf(node);
    if (at.isValid()) {
        view_->update(at);
    }
}

void AttentionWidget::msgRecvReceiptReceived(const QString& peer, const QString& uid) {
    refreshMessageStatus(peer, uid);
}

void AttentionWidget::msgReadReceiptReceived(const QString& peer, const QString& uid) {
    refreshMessageStatus(peer, uid);
}

void AttentionWidget::msgGroupSomeReadReceiptReceived(const QString& peer, const QString& uid) {
    refreshMessageStatus(peer, uid);
}

void AttentionWidget::msgGroupAllReadReceiptReceived(const QString& peer, const QString& uid) {
    refreshMessageStatus(peer, uid);
}

void AttentionWidget::msgGroupSomeBurntReceiptReceived(const QString& peer, const QString& uid) {
    refreshMessageStatus(peer, uid);
}

void AttentionWidget::updateMsgAudioPlayStatus(const QString& peername, const QString& msgID) {
    // The repaint at the end of the refresh is what makes a voice row read the player again.
    refreshMessageStatus(peername, msgID);
}
