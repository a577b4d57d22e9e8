#include "historyUI/history_pager.h"

#include "core/logs.h"
#include "history/history.h"
#include "history/history_item.h"
#include "xmpp/model/peer.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messageloading.h"
#include "xmpp/store/messagestore.h"

namespace {

// The same server page is asked for again only after this long: an answer
// moves the next page below what it answered for, a failure does not.
constexpr qint64 kServerRetryMs = 10000;
// History's own rule: a page shorter than this is the end.
constexpr int kEndOfChain = 25;

}  // namespace

HistoryPager::HistoryPager(QObject* parent) : QObject(parent), queue_(this, 0) {
    if (Xmpp::XmppManager* manager = Xmpp::XmppManager::instance()) {
        connect(manager, &Xmpp::XmppManager::historyMsgPulled, this, &HistoryPager::onHistoryPulled);
    }
}

HistoryPager::~HistoryPager() {
    queue_.stop();
}

void HistoryPager::setHistory(History* history) {
    if (task_) {
        queue_.cancelTask(task_);
        task_ = nullptr;
    }
    history_ = history;
    serverAskedBelow_ = 0;
    serverPending_ = false;
}

void HistoryPager::loadNewest() {
    if (!history_ || task_) {
        return;
    }
    Xmpp::Peer* peer = history_->peer();
    const QString last = peer ? peer->lastMessage() : QString();
    if (last.isEmpty()) {
        place(Page::Newest, {});
        return;
    }
    start(Page::Newest, last, 0);
}

void HistoryPager::loadAround(const QString& messageId) {
    if (!history_ || task_ || messageId.isEmpty()) {
        return;
    }
    start(Page::Around, messageId, -kStorePage / 2);
}

void HistoryPager::loadOlder() {
    if (!history_ || task_) {
        return;
    }
    if (history_->oldLoaded) {
        askServer();
        return;
    }
    const QString first = history_->firstItemId();
    if (first.isEmpty()) {
        loadNewest();
        return;
    }
    start(Page::Older, first, 1);
}

void HistoryPager::loadNewer() {
    if (!history_ || task_ || history_->newLoaded) {
        return;
    }
    const QString last = history_->lastItemId();
    if (last.isEmpty()) {
        return;
    }
    start(Page::Newer, last, -kStorePage);
}

void HistoryPager::start(Page page, const QString& startId, int offset) {
    taskPage_ = page;
    taskHistory_ = history_->peerName();
    task_ = queue_.addTask(new Xmpp::MessageLoadTask(taskHistory_, startId, offset, kStorePage,
                                                     Xmpp::makeOwnedReceiver(this, &HistoryPager::onPage)));
}

void HistoryPager::onPage(const QString& peerName, const QVector<QString>& ids) {
    task_ = nullptr;
    if (!history_ || peerName != history_->peerName() || taskHistory_ != peerName) {
        return;
    }
    place(taskPage_, ids);
}

void HistoryPager::place(Page page, QVector<QString> ids) {
    History* history = history_;
    Xmpp::Peer* peer = history->peer();
    const bool reachesNewest = !ids.isEmpty() && peer && ids.first() == peer->lastMessage();
    if (page == Page::Newer) {
        // With fewer newer messages than a page the page runs on from the
        // newest back past the held last one; only what lies above it is new.
        const int held = ids.indexOf(history->lastItemId());
        if (held >= 0) {
            ids.resize(held);
        }
    }
    // A message whose item is placed already (it came in while the page
    // was read) stays where it is.
    const QString peerName = history->peerName();
    QVector<QString> fresh;
    fresh.reserve(ids.size());
    for (const QString& id : qAsConst(ids)) {
        const HistoryItem* item = historyItem(peerName, id);
        if (!item || !item->block()) {
            fresh.append(id);
        }
    }
    const int heightBefore = history->height;
    if (page == Page::Older) {
        history->addOlderSlice(fresh);
        // The end is what the store gave, not what was left to place.
        history->oldLoaded = ids.size() < kEndOfChain;
    } else {
        history->addNewerSlice(fresh);
        // A newest page shorter than a page holds the whole stored chain;
        // without this an empty chat would ask for its newest page again
        // from the preload that follows, and so on without end.
        if (page == Page::Newest && ids.size() < kEndOfChain) {
            history->oldLoaded = true;
        }
    }
    if (page != Page::Older) {
        // History takes a short page for the end; whether this one reached
        // the newest message is known here.
        if (page == Page::Newest || reachesNewest) {
            if (!history->newLoaded) {
                history->addNewerSlice({});
            }
        } else {
            history->newLoaded = false;
        }
    }
    const int grown = (page == Page::Newer) ? 0 : history->height - heightBefore;
    emit pageAdded(page, grown);
    if (page == Page::Older && history_ == history && history->oldLoaded) {
        askServer();
    }
}

void HistoryPager::askServer() {
    Xmpp::XmppManager* manager = Xmpp::XmppManager::instance();
    Xmpp::Peer* peer = history_ ? history_->peer() : nullptr;
    if (!manager || !peer) {
        return;
    }
    const int seqNo = history_->firstSeqNo();
    if (seqNo <= 1) {
        return;
    }
    const int below = int(Xmpp::XmppMessageStorage::instance()->answeredDownTo(peer->name(), quint64(seqNo)));
    if (below == serverAskedBelow_ && serverAskedAt_.isValid() && serverAskedAt_.elapsed() < kServerRetryMs) {
        return;
    }
    if (manager->requestHistoryPage(peer->name(), seqNo, kServerPage)) {
        serverAskedBelow_ = below;
        serverPending_ = true;
        serverAskedAt_.start();
    }
}

void HistoryPager::onHistoryPulled(Xmpp::Peer* peer) {
    if (!history_ || !peer || peer->name() != history_->peerName()) {
        return;
    }
    // What the server filed continues the stored chain below the held
    // items, so the store is read again from there.
    const bool asked = serverPending_;
    serverPending_ = false;
    history_->oldLoaded = false;
    if (asked) {
        loadOlder();
    }
    emit serverPageFiled();
}
