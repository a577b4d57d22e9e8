/*
 * Keeps, for each group, the ids of messages that stay on top until the user confirms them,
 * ordered from oldest to newest. Ids come from newly received messages, from pages fetched from
 * the server and from changes of the attention mark. The newest id of each group is also kept in
 * the information database, and a reload starts from it alone; asking for the newest message then
 * triggers the fetch of the rest. The lists, request states and pending requests share one mutex,
 * and signals are emitted after it is released.
 */
#include "xmpp/velkmanager/grouptopmanager.h"

#include "core/log_text.h"
#include "core/logs.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"
#include "xmpp/messaging/messagingseams.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/grouppagemessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/sessioncontext.h"

#include <QDateTime>
#include <QDomDocument>
#include <QMutexLocker>
#include <QTimer>

#include <memory>
#include <mutex>

using Xmpp::Message;

namespace {

// The server's status of a top message the user already confirmed.
constexpr int kConfirmedStatus = 9;

QString newestKey(const QString &group) { return QStringLiteral("group:lasttop:msg:%1").arg(group); }

// Gives null for an empty id or when no store is set, so callers have one case to test.
Message *storedMessage(const QString &id)
{
    Xmpp::MessageStore *store = Xmpp::messageStore();
    return store && !id.isEmpty() ? store->message(id) : nullptr;
}

void skipRecord(const QString &id, const QString &reason)
{
    LOG_WARNING(QStringLiteral("pinned message %1 skipped: %2").arg(Logs::peerText(id), reason));
}

// The message a record of the group's page names: the held one of its id,
// else one made from the record. Members pick their message ids, so an id
// may be held for another chat, or for another member's message that the
// server numbers apart; neither is the message the server pinned.
Message *pageMessage(const QString &group, Xmpp::ChatMessage &chat, quint64 seqNo)
{
    const QString id = chat.msgId();
    if (Message *held = storedMessage(id)) {
        if (!Xmpp::isMessageOfGroup(*held, group)) {
            skipRecord(id, QStringLiteral("held for another chat"));
            return nullptr;
        }
        // A number of 0 on either side means there is nothing to compare, and the held message is
        // accepted. Held as 40 but sent as 41, the record is skipped.
        if (held->seqNo() != 0 && seqNo != 0 && held->seqNo() != seqNo) {
            skipRecord(id, QStringLiteral("number %1, held as %2").arg(seqNo).arg(held->seqNo()));
            return nullptr;
        }
        return held;
    }
    Xmpp::MessageStore *store = Xmpp::messageStore();
    if (!store)
        return nullptr;
    std::unique_ptr<Message> created = Xmpp::groupMessageFromPage(chat, group);
    if (!created) {
        skipRecord(id, QStringLiteral("not a message of the group"));
        return nullptr;
    }
    store->insertIntoCache(created.get());
    // Gives up local ownership; otherwise the message would be destroyed on return although the
    // cache has been handed its pointer.
    return created.release();
}

}  // namespace

GroupTopManager *GroupTopManager::instance()
{
    static GroupTopManager *manager = nullptr;
    static std::once_flag once;
    // Threads that ask at the same time wait here until the one instance is made. It is never
    // deleted.
    std::call_once(once, [] { manager = new GroupTopManager; });
    return manager;
}

// The time is read through a stored function, so the request interval depends on m_clock and not
// directly on the system clock.
GroupTopManager::GroupTopManager(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

// Accepts only received group messages that carry the attention mark, mention the user or reply to
// one of the user's own messages.
bool GroupTopManager::isTopCandidate(const Message &message)
{
    if (message.chatType() != Message::GroupChat || message.dir() != Message::Recv)
        return false;
    if (message.attention() || message.mentionsSelf())
        return true;
    if (!message.replyInfo())
        return false;
    const QString source = message.attachment().rMsgSrc;
    // Compares the part before the '@', because the session's user name has no domain.
    return source.section(QLatin1Char('@'), 0, 0) == Xmpp::Session::currentUsername();
}

// Returns the last id of the list, or an empty text when the group has none. It also starts the
// fetch of older ones when needed.
QString GroupTopManager::newestTopMessage(const QString &group)
{
    if (group.isEmpty())
        return QString();
    QString newest;
    bool preload = false;
    {
        QMutexLocker lock(&m_mutex);
        auto list = m_topMessages.find(group);
        if (list == m_topMessages.end())
            return QString();
        // Empty ids at the end name no message and are dropped for good.
        while (!list->isEmpty() && list->last().isEmpty())
            list->removeLast();
        if (list->isEmpty())
            return QString();
        newest = list->last();
        // A single entry is what reload leaves behind, so the older ones may not have been fetched
        // yet.
        preload = list->size() == 1;
    }
    // Runs from the event loop after this call has returned, so the caller does not wait for the
    // request. With this as its context, it is dropped if the manager is gone by then.
    if (preload)
        QTimer::singleShot(0, this, [this, group, newest] { preloadTopMsg(group, newest); });
    return newest;
}

QStringList GroupTopManager::topMessages(const QString &group) const
{
    QMutexLocker lock(&m_mutex);
    // Looks up without adding an entry; an unknown group gives an empty list.
    return m_topMessages.value(group);
}

// The caller holds m_mutex and passes the last id from before its change. The database is written
// only when that id differs, so changes further up the list cost no write.
void GroupTopManager::storeNewest(const QString &group, const QString &before)
{
    const QStringList list = m_topMessages.value(group);
    const QString after = list.isEmpty() ? QString() : list.last();
    if (after != before)
        Local::infoDbPut(newestKey(group), after.isNull() ? QStringLiteral("") : after);
}

// The caller holds m_mutex. False means that the list did not change, either because the message
// is not in the store or because it is already listed.
bool GroupTopManager::insertInTimeOrder(const QString &group, const QString &messageId)
{
    Message *message = storedMessage(messageId);
    if (!message)
        return false;
    // This creates the group's list if there is none, which is why the message is looked up first.
    QStringList &list = m_topMessages[group];
    if (list.contains(messageId))
        return false;
    const qint64 time = message->timestamp().toLongLong();
    int at = 0;
    // Searched from the end, as new messages mostly belong there. With times 10, 20, 30, a message
    // of time 20 goes to index 2, behind its equal. If no entry is as old or older, it goes to the
    // front. Entries missing from the store are passed over.
    for (int i = list.size() - 1; i >= 0; --i) {
        Message *other = storedMessage(list.at(i));
        if (other && other->timestamp().toLongLong() <= time) {
            at = i + 1;
            break;
        }
    }
    list.insert(at, messageId);
    return true;
}

void GroupTopManager::removeTopMessage(const QString &group, const QString &messageId)
{
    QMutexLocker lock(&m_mutex);
    // A copy, so its last id is still there for the comparison after the removal.
    const QStringList before = m_topMessages.value(group);
    auto list = m_topMessages.find(group);
    if (list == m_topMessages.end())
        return;
    list->removeAll(messageId);
    storeNewest(group, before.isEmpty() ? QString() : before.last());
}

// Starts afresh from the database. Dropping the request states lets every group be fetched again,
// and replies to earlier requests find no state and are ignored.
void GroupTopManager::reload()
{
    Xmpp::PeerStore *peers = Xmpp::peerStore();
    const QStringList groups = peers ? peers->groupIds() : QStringList();
    QMutexLocker lock(&m_mutex);
    m_requestStates.clear();
    m_topMessages.clear();
    for (const QString &group : groups) {
        const QString newest = Local::infoDbGet(newestKey(group), false).toString();
        if (!newest.isEmpty())
            m_topMessages.insert(group, QStringList{newest});
    }
}

void GroupTopManager::onNewMessageReceived(Message *message)
{
    // A message that was already confirmed does not come back to the top.
    if (!message || !isTopCandidate(*message) || message->topIsRead())
        return;
    const QString group = message->with();
    bool inserted = false;
    {
        QMutexLocker lock(&m_mutex);
        const QStringList before = m_topMessages.value(group);
        inserted = insertInTimeOrder(group, message->uniqueId());
        if (inserted)
            storeNewest(group, before.isEmpty() ? QString() : before.last());
    }
    // Emitted after the block has released the mutex, so a directly connected slot can call back
    // into the manager. A message that was already listed causes no signal.
    if (inserted)
        emit groupTopRequested(group);
}

// Asks for a page of top messages, using the server number of startMsgID as the position. Nothing
// is sent when that message is not in the store, when the group's list is complete, or when the
// last request is too recent.
void GroupTopManager::preloadTopMsg(const QString &groupname, const QString &startMsgID)
{
    Message *start = storedMessage(startMsgID);
    if (!start || !m_requests)
        return;
    // Held until the request is entered in the pending table, so a reply handled on another thread
    // can't look for it too early.
    QMutexLocker lock(&m_mutex);
    QSharedPointer<RequestState> &state = m_requestStates[groupname];
    if (!state) {
        state = QSharedPointer<RequestState>::create();
        state->group = groupname;
    }
    // A wall clock set back since the last request leaves no wait: that
    // request's time lies ahead, and waiting for it would stop the fetching
    // for as long as the clock went back.
    const qint64 now = m_clock();
    const qint64 since = now - state->lastRequestTime;
    if (state->complete || (state->requested && since >= 0 && since < kRequestIntervalMs))
        return;
    const QString requestId = m_requests->getGroupTopMessages(groupname, start->seqNo(), kPageSize);
    // Only the latest id is kept; a reply to an earlier request of the group no longer matches and
    // is dropped.
    state->requestId = requestId;
    // Without an id no request is under way, so the waiting time is not started.
    if (requestId.isEmpty())
        return;
    state->lastRequestTime = now;
    state->requested = true;
    // A reply brings only its request id; this table leads from it back to the group.
    m_pendingRequests.insert(requestId, groupname);
}

// Clears the mark and the time of the request, so the next preload may ask again without waiting.
void GroupTopManager::onGroupTopMsgsFailed(const QString &id)
{
    QMutexLocker lock(&m_mutex);
    const QString group = m_pendingRequests.take(id);
    const QSharedPointer<RequestState> state = m_requestStates.value(group);
    if (group.isEmpty() || !state)
        return;
    state->requested = false;
    state->requestId.clear();
    state->lastRequestTime = 0;
}

void GroupTopManager::onGroupTopMsgsReceived(const QString &id, const QByteArray &content)
{
    QString group;
    {
        QMutexLocker lock(&m_mutex);
        // Taking the entry out means that a second reply with the same id finds no group and is
        // ignored.
        group = m_pendingRequests.take(id);
        const QSharedPointer<RequestState> state = m_requestStates.value(group);
        if (group.isEmpty() || !state || state->requestId != id)
            return;
        // The session hands the reply on as the server's base64 text; a page
        // cut short or corrupted on the way counts as one without a result.
        GroupUnconfirmedTopMessageGetResponse response;
        // The returns from here on leave the request time as it is, so after a bad reply the next
        // fetch still waits for the interval to pass.
        if (!Protobuf::isWholeMessage(Protobuf::parseFromBase64(content, &response)) || !response.has_result()) {
            LOG_ERROR(QStringLiteral("group top msgs get Result failed !res.has_result()"));
            return;
        }
        if (response.result().return_code() != 0) {
            LOG_ERROR(QStringLiteral("group top msgs get Result failed. result:%1").arg(response.result().return_code()));
            return;
        }
        const QStringList before = m_topMessages.value(group);
        for (const IMMessage &record : response.msgs()) {
            // A record without the field counts as a top message; only an explicit false excludes
            // it.
            if (record.has_istop() && !record.istop())
                continue;
            QDomDocument document;
            // A record that can't be read as XML is skipped alone, and the others still count.
            if (!document.setContent(QString::fromStdString(record.content()), true))
                continue;
            const QDomElement element = document.documentElement();
            Xmpp::ChatMessage chat;
            chat.parse(element);
            const QString messageId = chat.msgId();
            if (messageId.isEmpty())
                continue;
            Message *message = pageMessage(group, chat, record.seqno());
            if (!message)
                continue;
            if (record.has_status() && int(record.status()) == kConfirmedStatus)
                message->setTopIsRead(true);
            // Messages already listed are refused by the insertion, so pages may overlap.
            if (!message->topIsRead() && message->dir() == Message::Recv)
                insertInTimeOrder(group, messageId);
        }
        // Fewer records than asked for means that the server has no more. The raw number counts: a
        // full page whose records were all skipped does not end the fetching.
        if (response.msgs_size() < kPageSize)
            state->complete = true;
        // Compared once after the whole page, so that many insertions lead to at most one write.
        storeNewest(group, before.isEmpty() ? QString() : before.last());
    }
    emit groupTopRequested(group);
}

// Drops the entries that are marked as read or no longer in the store. The read marks must
// therefore be set before this is called.
void GroupTopManager::onGroupTopConfirmed(const QString &groupname)
{
    bool removed = false;
    {
        QMutexLocker lock(&m_mutex);
        auto list = m_topMessages.find(groupname);
        if (groupname.isEmpty() || list == m_topMessages.end() || list->isEmpty())
            return;
        // The loop runs over this copy because the list itself shrinks meanwhile. The check above
        // guarantees that it has a last element.
        const QStringList before = *list;
        for (const QString &id : before) {
            Message *message = storedMessage(id);
            if (!message || message->topIsRead()) {
                list->removeAll(id);
                removed = true;
            }
        }
        storeNewest(groupname, before.last());
    }
    if (removed)
        emit groupTopRequested(groupname);
}

// Follows the attention mark of a received message: set, the message joins the group's list in
// time order; cleared, it leaves the list. No signal is emitted here.
void GroupTopManager::onMsgAttentionChanged(const QString &groupname, const QString &uuid)
{
    Message *message = storedMessage(uuid);
    if (!message || message->dir() != Message::Recv)
        return;
    QMutexLocker lock(&m_mutex);
    // Used for the newest id only. The removal below first checks that the group has a list, since
    // indexing would create an empty one.
    const QStringList before = m_topMessages.value(groupname);
    if (message->attention())
        insertInTimeOrder(groupname, uuid);
    else if (m_topMessages.contains(groupname))
        m_topMessages[groupname].removeAll(uuid);
    storeNewest(groupname, before.isEmpty() ? QString() : before.last());
}
