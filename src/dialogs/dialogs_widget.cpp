// The chat-list column: its children and layout, the loading of dialogs,
// contacts and groups, its keys, and what it does for the list and the main
// widget.
#include "dialogs/dialogs_widget.h"

#include "app/app_registry.h"
#include "app/media_setup.h"
#include "app/security_mode.h"
#include "app/services.h"
#include "app/window_state.h"
#include "core/logs.h"
#include "dialogs/address_inner.h"
#include "dialogs/dialogs_flags.h"
#include "dialogs/dialogs_inner.h"
#include "dialogs/tagged_receiver.h"
#include "gui/flat_input.h"
#include "gui/gui_hooks.h"
#include "gui/iconed_button.h"
#include "gui/image_button.h"
#include "gui/scroll_area.h"
#include "history/history.h"
#include "history/history_item.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

QPixmap picture(App::MediaPicture slot) {
    const QPixmap* pixmap = App::mediaPicture(slot);
    return pixmap ? *pixmap : QPixmap();
}

QString filterPlaceholder() {
    XmppServerInfo::ensureCreated();
    return langText(XmppServerInfo::instance()->isPartnerPlatform() ? lng_dlg_except_channel_filter : lng_dlg_filter);
}

Xmpp::XmppPeerStorage* peers() {
    return Xmpp::XmppPeerStorage::instance();
}

// The peers of the ids that the store holds, in id order.
template <typename Kind>
QVector<Xmpp::Peer*> storedPeers(const QStringList& ids, Kind* (Xmpp::XmppPeerStorage::*lookup)(const QString&)) {
    QVector<Xmpp::Peer*> found;
    for (const QString& id : ids) {
        if (Kind* peer = (peers()->*lookup)(id)) {
            found << peer;
        }
    }
    return found;
}

}  // namespace

DialogsWidget::DialogsWidget(QWidget* mainWidget)
    : KWidget(mainWidget),
      filter_(new FlatInput(this, dialogsFilter, langText(lng_dlg_filter))),
      cancelSearch_(new IconedButton(this, dialogsCancelSearch)),
      scroll_(new ScrollArea(this, scrollAreaList, false)),
      list_(new DialogsInner(scroll_, this)),
      addressBook_(new AddressInner(this)),
      securityOn_(new ImageButton(this, picture(App::MediaPicture::main_velk))),
      securityOff_(new ImageButton(this, picture(App::MediaPicture::main_velk_security))),
      loadQueue_(this, 0) {
    scroll_->setWidget(list_);
    scroll_->setFocusPolicy(Qt::NoFocus);

    connect(list_, &DialogsInner::mustScrollTo, scroll_, &ScrollArea::scrollToY);
    connect(list_, &DialogsInner::dialogMoved, this, &DialogsWidget::onDialogMoved);
    connect(list_, &DialogsInner::searchMessages, this, &DialogsWidget::onNeedSearchMessages);
    connect(list_, &DialogsInner::searchResultChosen, this, &DialogsWidget::onCancel);
    connect(list_, &DialogsInner::cancelSearchInPeer, this, &DialogsWidget::onCancelSearchInPeer);
    connect(list_, &DialogsInner::dialogsUpdated, this, &DialogsWidget::onListScroll);
    connect(scroll_, &ScrollArea::geometryChanged, list_, &DialogsInner::onParentGeometryChanged);
    connect(scroll_, &ScrollArea::scrolled, list_, qOverload<>(&DialogsInner::onUpdateSelected));
    connect(scroll_, &ScrollArea::scrolled, this, &DialogsWidget::onListScroll);
    connect(filter_, &FlatInput::cancelled, this, &DialogsWidget::onCancel);
    connect(filter_, &FlatInput::changed, this, [this] { onFilterUpdate(false); });
    connect(cancelSearch_, &IconedButton::clicked, this, [this] { onCancelSearch(); });
    connect(securityOn_, &ImageButton::clicked, this, &DialogsWidget::onSecurityModeOn);
    connect(securityOff_, &ImageButton::clicked, this, &DialogsWidget::onSecurityModeOff);
    connect(addressBook_, &AddressInner::choose, this, &DialogsWidget::addressChoose);
    connect(addressBook_, &AddressInner::doubleSelect, this, &DialogsWidget::addressDoubleSelect);
    if (mainWidget) {
        // The main widget lies above this folder: its signals are met by
        // signature.
        connect(mainWidget, SIGNAL(dialogsUpdated()), this, SLOT(onListScroll()));
        connect(mainWidget, SIGNAL(peerNameChanged(Xmpp::Peer*, QString, QString)), list_,
                SLOT(onPeerNameChanged(Xmpp::Peer*, QString, QString)));
        connect(mainWidget, SIGNAL(peerPhotoChanged(Xmpp::Peer*)), list_, SLOT(onPeerPhotoChanged(Xmpp::Peer*)));
    }
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        using Xmpp::XmppManager;
        connect(manager, &XmppManager::peersContactsFetched, this, &DialogsWidget::loadContacts);
        connect(manager, &XmppManager::peersGroupsFetched, this, &DialogsWidget::loadGroups);
        connect(manager, &XmppManager::peersUserAdded, this, [this](Xmpp::User* user) { onPeerUpdated(user); });
        connect(manager, &XmppManager::peersSelfUpdated, this, &DialogsWidget::onPeerSelfUpdated);
        connect(manager, &XmppManager::publicUsersSearchReceived, this, &DialogsWidget::onPeersSearched);
        connect(manager, &XmppManager::publicGroupsSearchReceived, this, &DialogsWidget::onPeersSearched);
        connect(manager, &XmppManager::searchChannelResult, this, &DialogsWidget::onSearchChannelResult);
        connect(manager, &XmppManager::searchBotResult, this, &DialogsWidget::onSearchBotResult);
    }
    chooseByDragTimer_.setSingleShot(true);
    connect(&chooseByDragTimer_, &QTimer::timeout, this, &DialogsWidget::onChooseByDrag);
    searchTimer_.setSingleShot(true);
    // Never early: the searches wait the whole pause after the last change.
    searchTimer_.setTimerType(Qt::PreciseTimer);
    connect(&searchTimer_, &QTimer::timeout, this, [this] { onSearchMessages(false); });

    setAcceptDrops(true);
    filter_->setFocusPolicy(Qt::StrongFocus);
    filter_->setCustomUpDown(true);
    filter_->move(int(dialogsFilterSkip), int(dialogsFilterSkip));
    scroll_->raise();
    securityOn_->raise();
    securityOff_->raise();
    cancelSearch_->hide();
    switchToDialog();
}

DialogsWidget::~DialogsWidget() {
    // The list lives in the scroll area, which never deletes it.
    scroll_->takeWidget();
    delete list_;
    qDeleteAll(heldPeople_);
}

void DialogsWidget::resizeEvent(QResizeEvent*) {
    const int skip = int(dialogsFilterSkip);
    filter_->setGeometry(skip, skip, width() - 2 * skip, filter_->height());
    cancelSearch_->move(width() - cancelSearch_->width() - skip, filter_->y());
    layoutList();
    const int corner = int(dialogsSecuritySkip);
    for (ImageButton* button : {securityOn_, securityOff_}) {
        button->move(width() - button->width() - corner, height() - button->height() - corner);
    }
}

void DialogsWidget::layoutList() {
    const int top = filter_->y() + filter_->height() + int(dialogsFilterSkip);
    scroll_->setGeometry(0, top, width(), height() - top - int(dialogsScrollBottom));
    addressBook_->setGeometry(scroll_->geometry());
    // The strip under the vertical bar is the list's other part: the rows
    // are laid out over both, so the list itself stops where the strip begins.
    list_->resize(scroll_->width() - list_->otherPartWidth(), list_->height());
    onListScroll();
}

void DialogsWidget::paintEvent(QPaintEvent* e) {
    updateSecuritySwitch();
    QPainter p(this);
    const QRect r = e->rect();
    const QBrush bg = dialogsBg.brush();
    const int listTop = scroll_->isHidden() ? height() : scroll_->y();
    p.fillRect(r.intersected(QRect(0, 0, width(), listTop)), bg);
    if (!scroll_->isHidden()) {
        const int listBottom = scroll_->y() + qMin(scroll_->height(), list_->height());
        p.fillRect(r.intersected(QRect(0, listBottom, width(), height() - listBottom)), bg);
    }
}

void DialogsWidget::updateSecuritySwitch() {
    XmppServerInfo::ensureCreated();
    bool shown = XmppServerInfo::instance()->globalParams.support_plain_mode;
    if (shown) {
        const QString jid = Xmpp::currentUserJid();
        shown = jid.isEmpty() || !Xmpp::userSetting(jid).secModeSwitchHidden;
    }
    const bool secure = App::securityMode();
    securityOff_->setVisible(shown && secure);
    securityOn_->setVisible(shown && !secure);
}

void DialogsWidget::onSecurityModeOn() {
    openSecurityMode();
}

void DialogsWidget::onSecurityModeOff() {
    openSecurityMode();
}

void DialogsWidget::openSecurityMode() {
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        main->switchSecurityMode();
    }
}

void DialogsWidget::switchToDialog() {
    filter_->setText(QString());
    filter_->updatePlaceholder();
    updatePlaceholder();
    scroll_->show();
    list_->show();
    addressBook_->hide();
    addressBook_->cancelAutoSearch();
    update();
}

void DialogsWidget::addressChoose(const QString& name) {
    if (Xmpp::Peer* peer = name.isEmpty() ? nullptr : Xmpp::XmppPeerStorage::instance()->peer(name)) {
        showPeerProfile(peer);
    }
}

void DialogsWidget::addressDoubleSelect(const QString& name) {
    Xmpp::XmppPeerStorage* store = Xmpp::XmppPeerStorage::instance();
    if (name.isEmpty() || !store->peer(name) || !store->isContact(name)) {
        return;
    }
    choosePeer(name, QString());
    onCancelSearch();
    switchToDialog();
}

void DialogsWidget::updatePlaceholder() {
    filter_->setPlaceholder(filterPlaceholder());
    filter_->update();
}

// Loading.

bool DialogsWidget::loadDialogs() {
    const bool first = !loadedOnce_;
    const bool started = dialogsLoadRequest_ == 0;
    loadDialogs(first);
    loadedOnce_ = true;
    return started;
}

void DialogsWidget::loadDialogs(bool firstLoad) {
    LOG_INFO(QStringLiteral("load all dialogs: %1").arg(firstLoad ? 1 : 0));
    if (dialogsLoadRequest_ != 0) {
        LOG_INFO(QStringLiteral("already in dialog loading."));
        return;
    }
    const int request = ++lastRequest_;
    dialogsLoadRequest_ = request;
    loadQueue_.addTask(new Xmpp::DialogLoadTask(
        firstLoad, taggedReceiver<const Xmpp::DialogMap&>(this, &DialogsWidget::onDialogsLoaded, request)));
}

void DialogsWidget::onDialogsLoaded(const Xmpp::DialogMap& dialogs, int request) {
    LOG_INFO(QStringLiteral("recv dialogs from local."));
    dialogsLoadedFlag() = true;
    Xmpp::XmppMessageStorage* store = Xmpp::XmppMessageStorage::instance();
    QVector<Xmpp::Message*> last;
    for (const Xmpp::DialogEntryPtr& entry : dialogs) {
        if (Xmpp::Message* message = entry ? store->message(entry->lastMessageId) : nullptr) {
            last << message;
        }
    }
    for (Xmpp::Message* message : last) {
        Histories::findOrInsert(message->with(), 0)->addNewMessage(message, MessageAddMode::Appended);
    }
    const QString own = Xmpp::Session::currentUsername();
    History* ownHistory = dialogs.contains(own) ? Histories::find(own) : nullptr;
    if (ownHistory && (ownHistory->sortKey() >> 48) != HistorySortKey::OwnChatTop) {
        ownHistory->updateSortKey(QDateTime::currentDateTime(), false);
    }
    if (request != dialogsLoadRequest_) {
        return;
    }
    dialogsCount_ = dialogs.size();
    applyCounters(dialogs);
    list_->fillDialogs(dialogs);
    onListScroll();
    dialogsLoadRequest_ = 0;
}

void DialogsWidget::applyCounters(const Xmpp::DialogMap& dialogs) {
    for (const Xmpp::DialogEntryPtr& entry : dialogs) {
        History* history = entry ? Histories::find(entry->peerName) : nullptr;
        // A lower stored count than the one shown is older news.
        if (history && unsigned(entry->unreadCount) >= unsigned(history->unreadCount())) {
            history->setUnreadCount(entry->unreadCount, false);
        }
    }
    if (App::MainWindowSeam* window = App::mainWindow()) {
        window->updateCounter();
    }
}

void DialogsWidget::loadContacts() {
    if (XmppServerInfo::instance() && XmppServerInfo::instance()->isPartnerPlatform()) {
        updatePlaceholder();
    }
    const QStringList ids = peers()->contactIds();
    contactsLoadedFlag() = contactsLoadedFlag() || !ids.isEmpty();
    onContactsFetched(storedPeers(ids, &Xmpp::XmppPeerStorage::user));
}

void DialogsWidget::loadGroups() {
    const QStringList ids = peers()->groupIds();
    groupsLoadedFlag() = groupsLoadedFlag() || !ids.isEmpty();
    onGroupsFetched(storedPeers(ids, &Xmpp::XmppPeerStorage::group));
}

void DialogsWidget::onContactsFetched(const QVector<Xmpp::Peer*>& users) {
    LOG_INFO(QStringLiteral("all contact peers fetched: %1").arg(users.size()));
    list_->fillContacts(users);
    contactsLoadedFlag() = true;
}

void DialogsWidget::onGroupsFetched(const QVector<Xmpp::Peer*>& groups) {
    LOG_INFO(QStringLiteral("all group peers fetched: %1").arg(groups.size()));
    list_->fillContacts(groups);
    groupsLoadedFlag() = true;
}

void DialogsWidget::onPeerUpdated(Xmpp::Peer* peer) {
    if (!peer || (peer->isUser() && !peers()->isContact(peer->name()))) {
        return;
    }
    list_->addContact(peer);
    list_->relayout(false);
}

void DialogsWidget::onPeerSelfUpdated() {
    const QString jid = Xmpp::currentUserJid();
    if (!jid.isEmpty() && !Xmpp::userSetting(jid).publicSwitch) {
        switchToDialog();
    }
    update();
}

void DialogsWidget::clearRows() {
    // The text, the pages found for it and the chat searched in belong to
    // the data going away: kept, they came back over the reloaded rows, the
    // pages of the other security mode among them. The chat searched in is
    // not reopened.
    searchInPeer_ = nullptr;
    list_->setSearchInPeer(nullptr);
    onCancelSearch();
    list_->clearAll();
    dialogsLoadedFlag() = false;
    contactsLoadedFlag() = false;
    groupsLoadedFlag() = false;
    dialogsCount_ = -1;
}

void DialogsWidget::activate() {
    filter_->setFocus(Qt::OtherFocusReason);
}

// What the list and the main widget ask of each other.

void DialogsWidget::sortKeyChanged(History* history) {
    list_->onSortKeyChanged(history);
}

void DialogsWidget::refreshPeerRow(const QString& peerName) {
    if (History* history = Histories::find(peerName)) {
        list_->repaintHistoryRows(history, QString());
    }
}

// The rows lie in the scroll area's own widget, which a repaint of this
// column leaves as it was.
void DialogsWidget::repaintList() {
    update();
    list_->update();
}

void DialogsWidget::repaintRow(DialogRow* row) {
    list_->repaintRow(row);
}

void DialogsWidget::itemReplaced(App::MessageItem* oldItem, App::MessageItem* newItem) {
    auto* was = dynamic_cast<HistoryItem*>(oldItem);
    auto* now = dynamic_cast<HistoryItem*>(newItem);
    if (was && now) {
        list_->replaceResultItem(was, now);
        list_->update();
    }
}

void DialogsWidget::itemRemoved(App::MessageItem* item) {
    // The item is being destroyed: its HistoryItem part is all that is left.
    if (auto* gone = dynamic_cast<HistoryItem*>(item)) {
        list_->removeResultItem(gone);
    }
}

void DialogsWidget::removePeerRow(const QString& peerName) {
    Xmpp::Peer* peer = peers()->peer(peerName);
    if (!peer) {
        return;
    }
    filter_->setText(QString());
    filter_->updatePlaceholder();
    onFilterUpdate(false);
    list_->removeDialog(peer);
}

void DialogsWidget::scrollToPeer(const QString& peerName, const QString& messageId) {
    list_->scrollToPeer(peerName, messageId);
}

void DialogsWidget::scrollToTop() {
    if (filter_->text().isEmpty()) {
        scroll_->scrollToY(0);
    }
}

bool DialogsWidget::searchTextEmpty() const {
    return filter_->text().isEmpty();
}

std::pair<QString, QString> DialogsWidget::neighbourChat(const QString& peerName, const QString& messageId,
                                                         bool next) const {
    Xmpp::Peer* peer = peers()->peer(peerName);
    if (scroll_->isHidden() || !peer) {
        return {};
    }
    Xmpp::Peer* outPeer = nullptr;
    QString outMsgId;
    if (next) {
        list_->nextChat(peer, messageId, outPeer, outMsgId);
    } else {
        list_->previousChat(peer, messageId, outPeer, outMsgId);
    }
    return {outPeer ? outPeer->name() : QString(), outMsgId};
}

Xmpp::Peer* DialogsWidget::activePeer() const {
    App::MainWidgetSeam* main = App::mainWidget();
    const QString name = main ? main->openChatName() : QString();
    return name.isEmpty() ? nullptr : peers()->peer(name);
}

QString DialogsWidget::activeMsgId() const {
    App::MainWidgetSeam* main = App::mainWidget();
    return main ? main->openChatMessageId() : QString();
}

bool DialogsWidget::contentOverlapped(QWidget*, const QRect&) const {
    return false;
}

void DialogsWidget::choosePeer(const QString& peerName, const QString& msgId) {
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        main->openChosenChat(peerName, msgId);
    }
}

void DialogsWidget::showPeerProfile(Xmpp::Peer* peer) {
    App::MainWidgetSeam* main = App::mainWidget();
    if (main && peer) {
        main->showPeerProfile(peer->name());
    }
}

void DialogsWidget::showBackFromStack() {
    if (App::MainWidgetSeam* main = App::mainWidget()) {
        main->leaveStackedPage();
    }
}

bool DialogsWidget::forwardChooserShown() const {
    App::MainWidgetSeam* main = App::mainWidget();
    return main && main->forwardChooserShown();
}

void DialogsWidget::deleteConversation(Xmpp::Peer* peer, bool onServer) {
    App::MainWidgetSeam* main = App::mainWidget();
    if (main && peer) {
        main->deleteConversation(peer->name(), onServer);
    }
}

void DialogsWidget::remoteDestroyConversation(Xmpp::Peer* peer) {
    App::MainWidgetSeam* main = App::mainWidget();
    if (main && peer) {
        main->remoteDestroyConversation(peer->name());
    }
}

void DialogsWidget::showBox(QWidget* box) {
    if (guiHooks().showLayer) {
        guiHooks().showLayer(box);
    } else {
        delete box;
    }
}

void DialogsWidget::closeLayer() {
    ::closeLayer();
}

// Keys: the filter passes Up, Down and Return on.

void DialogsWidget::keyPressEvent(QKeyEvent* e) {
    if (scroll_->isHidden() || e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (list_->chooseSelected()) {
            break;
        }
        if (list_->state() != DialogsInner::Filtered || (!list_->localResults().empty() && searchFull_)) {
            list_->moveSelection(1);
            list_->chooseSelected();
        } else {
            onSearchMessages(false);
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        const int direction = e->key() == Qt::Key_Down || e->key() == Qt::Key_PageDown ? 1 : -1;
        list_->setSelectedByMouse(false);
        list_->resetSelection(false);
        list_->moveSelection(direction);
        if (e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp) {
            list_->moveSelectionByPage(scroll_->height(), direction);
        }
        break;
    }
    default:
        e->ignore();
    }
}

void DialogsWidget::onDialogMoved(int movedFrom, int movedTo) {
    const int top = scroll_->scrollTop();
    if (movedTo < top && top < movedFrom) {
        scroll_->scrollToY(top + int(baseRowHeight));
    }
}

void DialogsWidget::onChooseByDrag() {
    list_->chooseSelected();
}
