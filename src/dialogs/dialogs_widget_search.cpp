// The column's searches: the filter's text to the list, the local message
// search in pages, the people, channel and bot searches on the server 900 ms
// after the last change, their caches, and the search inside one chat.
#include "dialogs/dialogs_widget.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "app/window_state.h"
#include "dialogs/address_inner.h"
#include "dialogs/dialogs_inner.h"
#include "dialogs/tagged_receiver.h"
#include "gui/flat_input.h"
#include "gui/iconed_button.h"
#include "gui/scroll_area.h"
#include "style/style_constants.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messageloading.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <unordered_set>

namespace {

// Short numbers are what people type when they mean a group number or a
// channel, never a user.
bool searchesUsers(const QString& text) {
    bool number = false;
    const int value = text.toInt(&number);
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    return !(digitsOnly && number && value <= 999);
}

QVector<Xmpp::Message*> rawMessages(const QVector<Xmpp::MessagePtr>& messages) {
    QVector<Xmpp::Message*> raw;
    raw.reserve(messages.size());
    for (const Xmpp::MessagePtr& message : messages) {
        raw << message.data();
    }
    return raw;
}

}  // namespace

void DialogsWidget::onFilterUpdate(bool force) {
    (void)force;  // meant for the slide-in, which never holds the filter back
    const QString text = filter_->text();
    if (scroll_->isHidden()) {
        addressBook_->onFilterUpdate(text);
        return;
    }
    list_->setFilterText(text);
    layoutList();
    if (text.isEmpty()) {
        searchCache_.clear();
        searchQueries_.clear();
        searchQuery_.clear();
        cancelSearch_->hide();
    } else if (cancelSearch_->isHidden()) {
        cancelSearch_->show();
    }
    if (text.size() < 4) {
        peopleCache_.clear();
        peopleQueries_.clear();
        peopleQuery_.clear();
    }
    releaseUnusedPeople();
}

void DialogsWidget::onNeedSearchMessages() {
    if (!onSearchMessages(true)) {
        searchTimer_.start(int(dialogsSearchDelay));
    }
}

int DialogsWidget::startSearchTask(const QString& startId) {
    const int request = ++lastRequest_;
    const QString peer = searchInPeer_ ? searchInPeer_->name() : QString();
    using Messages = const QVector<Xmpp::MessagePtr>&;
    loadQueue_.addTask(new Xmpp::MessageSearchTask(
        searchQuery_, peer, startId,
        taggedReceiver<bool, int, Messages>(this, &DialogsWidget::searchReceived, request)));
    return request;
}

bool DialogsWidget::onSearchMessages(bool searchCache) {
    const QString text = filter_->text();
    if (text.isEmpty()) {
        searchRequest_ = 0;
        usersRequestId_.clear();
        groupsRequestId_.clear();
        return true;
    }
    if (searchCache) {
        const auto cached = searchCache_.constFind(text);
        if (cached != searchCache_.constEnd()) {
            searchQuery_ = text;
            searchFull_ = false;
            searchRequest_ = 0;
            searchReceived(true, cached->total, cached->messages, 0);
        }
    } else if (text != searchQuery_) {
        searchQuery_ = text;
        searchFull_ = false;
        searchRequest_ = startSearchTask(QString());
        searchQueries_.insert(searchRequest_, text);
    }
    if (searchInPeer_) {
        return false;
    }
    if (searchCache) {
        const auto cached = peopleCache_.constFind(text);
        if (cached == peopleCache_.constEnd()) {
            return false;
        }
        peopleQuery_ = text;
        usersRequestId_.clear();
        groupsRequestId_.clear();
        peopleReceived(QString(), cached.value());
        return true;
    }
    if (text == peopleQuery_) {
        return false;
    }
    peopleQuery_ = text;
    peopleShown_ = false;
    usersRequestId_.clear();
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    if (!manager) {
        return false;
    }
    if (searchesUsers(text)) {
        usersRequestId_ = manager->searchPublicUsers(text);
        peopleQueries_.insert(usersRequestId_, text);
        peopleRequests_.insert(usersRequestId_);
    }
    groupsRequestId_ = manager->searchPublicGroups(text);
    peopleQueries_.insert(groupsRequestId_, text);
    peopleRequests_.insert(groupsRequestId_);
    channelQuery_ = botQuery_ = text;
    if (text.size() >= 2) {
        channelRequestId_ = manager->searchChannel(text, false);
        botRequestId_ = manager->searchBot(text, false);
    } else {
        list_->setChannelResults(text, {});
        list_->setBotResults(text, {});
    }
    return false;
}

void DialogsWidget::onPeersSearched(const QString& id, Xmpp::XmppResult result,
                                    const QVector<Xmpp::Peer*>& found) {
    // The other screens' answers are theirs; an empty id is no request's.
    if (id.isEmpty() || !peopleRequests_.remove(id)) {
        return;
    }
    if (result == Xmpp::XmppResultSuccess) {
        if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
            manager->keepSearchAnswer();
        }
        heldPeople_ += found;
        peopleReceived(id, found);
        releaseUnusedPeople();
    } else if (id == usersRequestId_) {
        usersRequestId_.clear();
    } else if (id == groupsRequestId_) {
        groupsRequestId_.clear();
    }
}

void DialogsWidget::peopleReceived(const QString& id, const QVector<Xmpp::Peer*>& found) {
    if (id.isEmpty()) {
        list_->setPeopleResults(peopleQuery_, found, true);
        usersRequestId_.clear();
        groupsRequestId_.clear();
        onListScroll();
        return;
    }
    // The first answer for the text replaces the people shown, the second
    // joins them. The other request being over says nothing of which came
    // first: it may never have been sent (a short number) or have failed.
    bool last = false;
    if (id == usersRequestId_ || id == groupsRequestId_) {
        QString& answered = id == usersRequestId_ ? usersRequestId_ : groupsRequestId_;
        const QString& other = id == usersRequestId_ ? groupsRequestId_ : usersRequestId_;
        last = other.isEmpty();
        list_->setPeopleResults(peopleQuery_, found, !peopleShown_);
        peopleShown_ = true;
        answered.clear();
        onListScroll();
    }
    if (list_->state() == DialogsInner::Plain || !peopleQueries_.contains(id)) {
        return;
    }
    const QString query = peopleQueries_.value(id);
    if (last) {
        peopleCache_[query] += found;
        peopleQueries_.remove(id);
    } else {
        peopleCache_[query] = found;
    }
}

void DialogsWidget::releaseUnusedPeople() {
    // Called on every change of the filter, mostly with nothing held.
    if (heldPeople_.isEmpty()) {
        return;
    }
    const std::vector<Xmpp::Peer*>& shown = list_->peopleResults();
    std::unordered_set<const Xmpp::Peer*> used(shown.begin(), shown.end());
    for (const QVector<Xmpp::Peer*>& cached : qAsConst(peopleCache_)) {
        used.insert(cached.begin(), cached.end());
    }
    QVector<Xmpp::Peer*> still;
    for (Xmpp::Peer* peer : qAsConst(heldPeople_)) {
        if (used.count(peer)) {
            still << peer;
        } else {
            delete peer;
        }
    }
    heldPeople_.swap(still);
}

void DialogsWidget::onSearchChannelResult(const QString& id, const QString& key, const QStringList& resultIds,
                                          int errorCode, const QString&) {
    kindResultReceived(channelRequestId_, channelQuery_, &DialogsInner::setChannelResults, id, key, resultIds,
                       errorCode);
}

void DialogsWidget::onSearchBotResult(const QString& id, const QString& key, const QStringList& resultIds,
                                      int errorCode, const QString&) {
    kindResultReceived(botRequestId_, botQuery_, &DialogsInner::setBotResults, id, key, resultIds, errorCode);
}

void DialogsWidget::kindResultReceived(QString& requestId, const QString& query, KindResults show, const QString& id,
                                       const QString& key, const QStringList& resultIds, int errorCode) {
    // A late answer for an earlier text no longer matches its key.
    if (id.isEmpty() || id != requestId || key != query) {
        return;
    }
    requestId.clear();
    if (errorCode == 0) {
        (list_->*show)(query, resultIds);
        onListScroll();
    }
}

void DialogsWidget::searchReceived(bool fromStart, int total, const QVector<Xmpp::MessagePtr>& messages,
                                   int request) {
    if (fromStart && list_->state() != DialogsInner::Plain && searchQueries_.contains(request)) {
        searchCache_.insert(searchQueries_.take(request), FoundPage{messages, total});
    }
    if (request != searchRequest_) {
        return;
    }
    list_->addMessageResults(rawMessages(messages), fromStart, total);
    if (messages.isEmpty()) {
        searchFull_ = true;
    }
    searchRequest_ = 0;
    onListScroll();
}

void DialogsWidget::searchMore(const QString& startId) {
    if (searchRequest_ != 0 || searchFull_) {
        return;
    }
    searchRequest_ = startSearchTask(startId);
    if (startId.isEmpty()) {
        searchQueries_.insert(searchRequest_, searchQuery_);
    }
}

void DialogsWidget::onListScroll() {
    const int top = scroll_->scrollTop();
    list_->preloadAvatars(top);
    if (list_->state() != DialogsInner::Searched) {
        return;
    }
    // The next page once the view comes within three heights of the found
    // messages' end.
    const int rowsEnd = list_->messageResultsTop() + list_->messageResultCount() * int(baseRowHeight);
    if (top > rowsEnd - 3 * scroll_->height()) {
        searchMore(list_->lastMessageResultId());
    }
}

void DialogsWidget::reopenSearchedChat() {
    App::MainWidgetSeam* main = App::mainWidget();
    if (main && searchInPeer_ && !App::wideMode()) {
        const QString name = searchInPeer_->name();
        main->openChosenChat(name, Xmpp::XmppMessageStorage::instance()->firstCountedUnread(name));
    }
}

bool DialogsWidget::onCancelSearch() {
    bool result = !filter_->text().isEmpty();
    if (!scroll_->isHidden()) {
        searchRequest_ = 0;
        if (searchInPeer_ && !result) {
            reopenSearchedChat();
            searchInPeer_ = nullptr;
            list_->setSearchInPeer(nullptr);
            result = true;
        }
        list_->clearFilter();
    }
    filter_->setText(QString());
    filter_->updatePlaceholder();
    onFilterUpdate(false);
    return result;
}

void DialogsWidget::onCancelSearchInPeer() {
    switchToDialog();
    searchRequest_ = 0;
    if (searchInPeer_) {
        if (!forwardChooserShown()) {
            reopenSearchedChat();
        }
        searchInPeer_ = nullptr;
        list_->setSearchInPeer(nullptr);
    }
    list_->clearFilter();
    filter_->setText(QString());
    filter_->updatePlaceholder();
    onFilterUpdate(false);
    if (App::wideMode() && !forwardChooserShown()) {
        emit cancelled();
    }
}

void DialogsWidget::onCancel() {
    if (!onCancelSearch() || (!searchInPeer_ && !forwardChooserShown())) {
        emit cancelled();
    }
}

void DialogsWidget::searchInPeer(const QString& peerName) {
    searchInPeer(Xmpp::XmppPeerStorage::instance()->peer(peerName));
}

void DialogsWidget::searchInPeer(Xmpp::Peer* peer) {
    onCancelSearch();
    switchToDialog();
    searchInPeer_ = peer;
    list_->setSearchInPeer(peer);
    list_->setFilterText(filter_->text(), true);
    onFilterUpdate(true);
    filter_->setFocus();
}
