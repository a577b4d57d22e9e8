/*
 * Fills, filters and empties the lists behind the chat column. Typed text is normalised into the
 * filter, matched against the peer store for the local results, and announced with
 * searchMessages(); answers come back through the setters for people, channels, bots and messages.
 * The state decides what is shown: Filtered once a search begins, Searched when a page of messages
 * has arrived, Plain when neither a filter nor a chat to search in is left. The chat list is tied
 * to each History through its rows, which have to be set and cleared together with the list.
 * Methods that change what is shown mostly end in relayout().
 */
#include "dialogs/dialogs_inner.h"

#include "app/app_registry.h"
#include "app/services.h"
#include "core/logs.h"
#include "gui/iconed_button.h"
#include "gui/text/message_text.h"
#include "history/history.h"
#include "history/history_item.h"
#include "style/style_constants.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QRegularExpression>
#include <QSet>

#include <unordered_set>

namespace {

// The peer's chat is in the list already.
bool hasChatRow(const QString& name) {
    // Looks without creating a history. A contact added by addContact() alone has no rows, so it
    // does not count as listed and can still appear among the server results.
    const History* history = Histories::find(name);
    return history && !history->rows.isEmpty();
}

}  // namespace

// For example "a-b (c)" becomes "a b c". Text made of separators alone becomes empty, which
// setFilterText() treats as no filter.
QString DialogsInner::normalisedFilter(const QString& key) {
    static const QRegularExpression separators(
        QStringLiteral("[@\\s\\-+(){}<>\\[\\],.:!_;\"'\\x00]"));
    QStringList words;
    for (const QString& part : key.split(separators, Qt::SkipEmptyParts)) {
        const QString word = part.trimmed();
        if (!word.isEmpty()) {
            words << word;
        }
    }
    return words.join(QLatin1Char(' '));
}

void DialogsInner::setFilterText(const QString& text, bool force) {
    const QString key = searchKeyOf(text);
    if (key == filter && !force) {
        if (state_ != Plain) {
            emit searchMessages();
        }
        return;
    }
    const QString normalised = normalisedFilter(key);
    // The key was compared before normalising, so with the filter "a b" the key "a-b" gets this
    // far and is then found to be the same. The results are kept, but the layout, the selection
    // and the search signal below still run.
    if (normalised != filter || force) {
        filter = normalised;
        if (!searchInPeer && filter.isEmpty()) {
            state_ = Plain;
            peerResults.clear();
            globalResults.clear();
            messageResults.clear();
            lastMessageResultId_.clear();
        } else {
            state_ = Filtered;
            peerResults.clear();
            // A search restricted to a chat looks for messages, so no local peers are listed for
            // it.
            if (!searchInPeer && !filter.isEmpty()) {
                auto* peers = Xmpp::XmppPeerStorage::instance();
                // A short filter can match most of the store: the seen set
                // keeps dropping repeated matches linear.
                std::unordered_set<const Xmpp::Peer*> seen;
                for (const Xmpp::PeerSearchResultPtr& match : peers->search(filter)) {
                    Xmpp::Peer* peer = peers->peer(match->name);
                    if (peer && seen.insert(peer).second) {
                        peerResults.push_back(peer);
                    }
                }
            }
        }
    }
    relayout(true);
    selectedByMouse = false;
    resetSelection(true);
    if (state_ != Plain) {
        emit searchMessages();
    }
}

void DialogsInner::clearFilter() {
    if (state_ == Plain) {
        return;
    }
    state_ = searchInPeer ? Filtered : Plain;
    peerResults.clear();
    globalResults.clear();
    messageResults.clear();
    channelResults.clear();
    botResults.clear();
    lastMessageResultId_.clear();
    filter.clear();
    relayout(true);
}

// The cleared id makes the next search start at the newest message. Channel and bot results are
// left alone, and there is no relayout here: callers do it after their own changes.
void DialogsInner::clearSearchResults(bool clearPeople) {
    if (clearPeople) {
        globalResults.clear();
    }
    if (!messageResults.empty()) {
        messageResults.clear();
        messageResultsTotal = 0;
    }
    lastMessageResultId_.clear();
}

void DialogsInner::addMessageResults(const QVector<Xmpp::Message*>& messages, bool fromStart, int total) {
    if (fromStart) {
        clearSearchResults(false);
        messageResultsTotal = total;
    }
    for (Xmpp::Message* message : messages) {
        if (!message) {
            continue;
        }
        History* history = Histories::findOrInsert(message->with(), 0);
        if (HistoryItem* item = history->createItem(nullptr, message)) {
            auto result = std::make_unique<MessageSearchResult>();
            result->item = item;
            messageResults.push_back(std::move(result));
            // Moves on just for messages that got an item, so it names the last result really
            // listed, from which the next page goes on.
            lastMessageResultId_ = message->uniqueId();
        }
    }
    // Even an empty page ends the waiting state. A late answer in the Plain state changes nothing
    // here, so the chat list stays on show.
    if (state_ == Filtered) {
        state_ = Searched;
    }
    relayout(false);
}

void DialogsInner::setPeopleResults(const QString& query, const QVector<Xmpp::Peer*>& peers, bool clearFirst) {
    globalQuery = query.toLower().trimmed();
    if (clearFirst) {
        globalResults.clear();
    }
    auto* store = Xmpp::XmppPeerStorage::instance();
    // Every answer brings objects of its own, so a person is known again by
    // name; the server picks how many it sends and how often, and the sets
    // keep a long answer's cost in its length.
    const std::unordered_set<const Xmpp::Peer*> local(peerResults.begin(), peerResults.end());
    QSet<QString> shown;
    for (const Xmpp::Peer* peer : globalResults) {
        shown.insert(peer->name());
    }
    bool groups = false;
    for (Xmpp::Peer* peer : peers) {
        // The local results hold the store's objects while the answer brings others, so the peer
        // is first looked up in the store by name and that object is searched for in the set.
        if (!peer || hasChatRow(peer->name()) || peer->isSelf() || local.count(store->peer(peer->name()))) {
            continue;
        }
        groups = groups || peer->isGroup();
        if (!shown.contains(peer->name())) {
            shown.insert(peer->name());
            globalResults.push_back(peer);
        }
    }
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance(); manager && groups) {
        manager->fetchGroupApplicationRecords();
    }
    relayout(false);
}

void DialogsInner::setKindResults(std::vector<Xmpp::Peer*>& section, QString& sectionQuery, const QString& query,
                                  const QStringList& ids, Xmpp::Peer* (*peerOf)(const QString&)) {
    sectionQuery = query.toLower().trimmed();
    section.clear();
    std::unordered_set<const Xmpp::Peer*> seen;
    for (const QString& id : ids) {
        if (hasChatRow(id)) {
            continue;
        }
        Xmpp::Peer* peer = peerOf(id);
        if (peer && seen.insert(peer).second) {
            section.push_back(peer);
        }
    }
    relayout(false);
}

void DialogsInner::setChannelResults(const QString& query, const QStringList& ids) {
    // The lambda captures nothing, which is what lets it be passed as a plain function pointer.
    setKindResults(channelResults, channelQuery, query, ids, [](const QString& id) -> Xmpp::Peer* {
        return Xmpp::XmppPeerStorage::instance()->channel(id);
    });
}

void DialogsInner::setBotResults(const QString& query, const QStringList& ids) {
    setKindResults(botResults, botQuery, query, ids, [](const QString& id) -> Xmpp::Peer* {
        return Xmpp::XmppPeerStorage::instance()->bot(id);
    });
}

void DialogsInner::fillDialogs(const Xmpp::DialogMap& dialogMap) {
    LOG_INFO(QStringLiteral("recv %1 dialogs").arg(dialogMap.size()));
    for (const Xmpp::DialogEntryPtr& entry : dialogMap) {
        if (!entry) {
            continue;
        }
        History* history = Histories::findOrInsert(entry->peerName, entry->unreadCount);
        // The history must keep the rows the list returns: hasChatRow(), the repaints and the
        // moves by sort key find the chat through them.
        history->rows = dialogs.addToEnd(history);
    }
    if (App::MainWindowSeam* window = App::mainWindow()) {
        window->updateCounter();
    }
    if (!selected && !dialogs.main.isEmpty()) {
        selected = dialogs.main.begin();
        rowlessHover = false;
    }
    relayout(false);
}

void DialogsInner::fillContacts(const QVector<Xmpp::Peer*>& peers) {
    for (Xmpp::Peer* peer : peers) {
        addContact(peer);
    }
    relayout(false);
}

int DialogsInner::addContact(Xmpp::Peer* peer) {
    if (!peer || !Xmpp::XmppPeerStorage::instance()->peer(peer->name())) {
        return -2;
    }
    History* history = Histories::findOrInsert(peer->name(), 0);
    history->setNotify(peer->pushState());
    if (peer->asUser()) {
        contacts.addByName(history);
    } else if (Xmpp::Group* group = peer->asGroup()) {
        // A group the user is not a member of is left out of the group list, though its history
        // and notify setting are already updated.
        if (!group->members().contains(Xmpp::Session::currentUsername())) {
            return 0;
        }
        groups.addByName(history);
    }
    const DialogRow* row = dialogs.main.rowByPeer(peer->name());
    return row ? row->pos * int(baseRowHeight) : -1;
}

void DialogsInner::forgetSelectionOf(const Xmpp::Peer* peer) {
    if (selected && selected->history && selected->history->peerName() == peer->name()) {
        selected = nullptr;
    }
}

void DialogsInner::removeDialog(Xmpp::Peer* peer) {
    if (!peer) {
        return;
    }
    // Runs before the deletions, so that selected does not go on pointing at a row that has left
    // the list.
    forgetSelectionOf(peer);
    History* history = Histories::findOrInsert(peer->name(), 0);
    dialogs.del(peer);
    contacts.del(peer);
    groups.del(peer);
    // With rows left here the chat would still count as listed, and onSortKeyChanged() would move
    // it instead of adding it again.
    history->rows.clear();
    if (App::MainWindowSeam* window = App::mainWindow()) {
        window->clearHistoryNotifications(history);
    }
    emit dialogsUpdated();
    relayout(false);
}

void DialogsInner::removeContact(Xmpp::Peer* peer) {
    if (!peer) {
        return;
    }
    forgetSelectionOf(peer);
    (peer->asUser() ? contacts : groups).del(peer);
    relayout(false);
}

void DialogsInner::clearAll() {
    selected = nullptr;
    rowlessHover = false;
    peerResults.clear();
    filter.clear();
    peerResultsSelected = globalResultsSelected = channelResultsSelected = botResultsSelected =
        messageResultsSelected = -1;
    clearSearchResults(true);
    // Nothing of the signed-in data may stay behind: the channel and bot
    // results and the chat searched in go too.
    channelResults.clear();
    botResults.clear();
    searchInPeer = nullptr;
    cancelSearchInPeerButton->hide();
    state_ = Plain;
    // The histories are reached by walking the rows, so this has to come before dialogs.clear().
    // Otherwise they would keep pointers to rows of the emptied list.
    for (DialogRow* row = dialogs.main.begin(); row != dialogs.main.end(); row = row->next) {
        row->history->rows.clear();
    }
    dialogs.clear();
    contacts.clear();
    groups.clear();
    relayout(false);
}

// Results hold plain pointers to items, so a replaced item must be exchanged here. The count and
// order stay the same, and no relayout is needed.
void DialogsInner::replaceResultItem(HistoryItem* old, HistoryItem* now) {
    for (const auto& result : messageResults) {
        if (result->item == old) {
            result->item = now;
        }
    }
}

void DialogsInner::removeResultItem(HistoryItem* item) {
    const size_t before = messageResults.size();
    for (auto i = messageResults.begin(); i != messageResults.end();) {
        if ((*i)->item == item) {
            i = messageResults.erase(i);
            if (messageResultsTotal > 0) {
                --messageResultsTotal;
            }
        } else {
            ++i;
        }
    }
    if (messageResults.size() != before) {
        // The next page goes on after the last message still found: the
        // search cannot place one that is gone, and would begin again at the
        // newest, bringing the pages shown a second time.
        const HistoryItem* last = messageResults.empty() ? nullptr : messageResults.back()->item;
        lastMessageResultId_ = last ? last->id() : QString();
        relayout(false);
    }
}

void DialogsInner::resetSelection(bool reset) {
    if (!reset) {
        return;
    }
    if (state_ == Plain) {
        selected = dialogs.main.isEmpty() ? nullptr : dialogs.main.begin();
        rowlessHover = dialogs.main.isEmpty();
        return;
    }
    peerResultsSelected = globalResultsSelected = channelResultsSelected = botResultsSelected =
        messageResultsSelected = -1;
    setCursor(Qt::ArrowCursor);
}

void DialogsInner::onSortKeyChanged(History* history) {
    if (!history || !history->peer()) {
        return;
    }
    const bool added = history->rows.isEmpty();
    if (added) {
        history->rows = dialogs.addToEnd(history);
    }
    const DialogRow* row = history->rows.value(QChar(0));
    if (!row) {
        return;
    }
    const int R = int(baseRowHeight);
    // Read before adjustByPos(), which changes row->pos. Moving from place 5 to 0 with rows of 60
    // gives from 300 and to 0, and the repaint below covers y 0 to 360, the six rows that shifted.
    const int from = row->pos * R;
    dialogs.adjustByPos(history->rows);
    const int to = row->pos * R;
    emit dialogMoved(from, to);
    if (added) {
        relayout(false);
    } else if (state_ == Plain) {
        // A row that keeps its place still shows a new last message.
        updateRtlAware(0, qMin(from, to), width() + otherPartWidth(), qAbs(from - to) + R);
    }
}


// Sets the chat and its cancel button, nothing more. The results follow when setFilterText() is
// called with force, as the unchanged text would otherwise be skipped.
void DialogsInner::setSearchInPeer(Xmpp::Peer* peer) {
    searchInPeer = peer;
    cancelSearchInPeerButton->setVisible(peer != nullptr);
}
