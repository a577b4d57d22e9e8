// Pulls of a chat session's messages from the server, the older pages the
// chat view asks for, the statuses of the messages it shows, and the
// acknowledgement every answer of the session's history gets.
#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "xmpp/codec/messagereader.h"
#include "xmpp/codec/synccodecs.h"
#include "xmpp/iq/customiqs.h"
#include "xmpp/model/message.h"
#include "xmpp/session/chatkinds.h"
#include "xmpp/session/historypaging.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QTimer>

#include <memory>

namespace Xmpp {

namespace {

// What a session-message answer is for: delivered like received messages,
// or filed as an older page of the chat.
enum Purpose { SessionPull = 1, HistoryPage = 2 };

constexpr int kSessionMessageSeconds = 120;
constexpr int kSessionMessageRetries = 3;
constexpr int kHistoryDelayMs = 500;
constexpr int kStatusSeconds = 10;
constexpr int kStatusRetries = 6;
// Two status requests for the same stretch this close together are one.
constexpr qint64 kStatusRepeatMs = 50;

// deletions: the chats deleted so far, which the answer is checked against.
ChatMsgReqeustIq *sessionMessageIq(const QString &sessionId, quint64 seqNo, qint64 length, Purpose purpose,
                                   int deletions)
{
    auto *iq = new ChatMsgReqeustIq(QString::fromLatin1(buildChatSessionMessageGetRequest(sessionId, seqNo, length)));
    iq->setPurpose(purpose);
    iq->setAskedAfter(deletions);
    return iq;
}

// The peer of the session a request of the session's history named.
template <typename Request>
QString chatOfRequest(const ProtoBufBaseIQ &iq)
{
    const ReadMessage<Request> read = readMessage<Request>(iq.requestText().toLatin1());
    return sessionPeerName(QString::fromStdString(read.message.sessionid()));
}

// The chat a session-message request named.
Peer *peerOfRequest(const ProtoBufBaseIQ &iq)
{
    const QString name = chatOfRequest<ChatSessionMessageGetRequest>(iq);
    return name.isEmpty() ? nullptr : XmppPeerStorage::instance()->peer(name);
}

// The number of the newest message held below the one numbered oldest, 0
// for none: a page asks only for what lies between.
quint64 heldBelow(const QString &peer, quint64 oldest)
{
    XmppMessageStorage *store = XmppMessageStorage::instance();
    const Message *shown = oldest > 0 ? store->messageBySeq(peer, oldest) : nullptr;
    if (!shown || shown->seqNo() != oldest || shown->prev().isEmpty())
        return 0;
    const Message *below = store->nearestSequenced(shown->prev(), true);
    return below && below->seqNo() < oldest ? below->seqNo() : 0;
}

// A session-message exchange as asked and as answered: the newest number
// the answer brought, 0 for none, a refusal or an answer that broke off,
// and the oldest it brought at or below the number asked from, 0 for none.
struct AnsweredStretch {
    QString sessionId;
    HistoryStretch asked;
    quint64 newest = 0;
    quint64 oldest = 0;
    bool answered = false;
    // The answer, for the page's thread, when its text read whole; the
    // thread reads the text itself otherwise, as it always reads it.
    PulledAnswer answer;
};

// page: the answer's result text, as the page's thread reads it.
AnsweredStretch readAnsweredStretch(const ChatMsgReqeustIq &iq, const QByteArray &page)
{
    AnsweredStretch read;
    const ReadMessage<ChatSessionMessageGetRequest> asked =
        readMessage<ChatSessionMessageGetRequest>(iq.requestText().toLatin1());
    read.sessionId = QString::fromStdString(asked.message.sessionid());
    read.asked = {asked.message.messageseqno(), asked.message.len()};
    auto answer = std::make_shared<ChatSessionMessageGetResponse>();
    const bool whole = Protobuf::isWholeMessage(Protobuf::parseFromBase64(page, answer.get()));
    // The page's thread files nothing of an answer that broke off, so its
    // numbers stay unanswered, to be asked for again.
    read.answered = whole && answer->has_result() && answer->result().return_code() == 0;
    if (read.answered)
        for (const IMMessage &message : answer->msgs()) {
            read.newest = std::max<quint64>(read.newest, message.seqno());
            if (message.seqno() > 0 && message.seqno() <= read.asked.seqNo
                && (read.oldest == 0 || message.seqno() < read.oldest))
                read.oldest = message.seqno();
        }
    if (whole)
        read.answer = std::move(answer);
    return read;
}

// A page the server answered covers the numbers it asked for, from the
// request's number down, and no further: a page is at most 20 of a gap that
// may be longer. The server ends an answer early once its messages pass its
// size budget, newest first, so a page that brought messages covers only
// the numbers down to its oldest; the next page asks below that (an empty
// answer then covers its whole stretch). What it brought from below the
// stretch says nothing of the numbers between. The server keeps nothing
// below the session's first number, so a page that reaches it covers
// everything below as well.
void noteAnsweredPage(const AnsweredStretch &read, const Peer &peer)
{
    if (!read.answered || read.asked.length >= 0 || read.asked.seqNo == 0)
        return;
    const quint64 length = quint64(0) - quint64(read.asked.length);
    quint64 lowest = length < read.asked.seqNo ? read.asked.seqNo - length + 1 : 1;
    lowest = std::max(lowest, read.oldest);
    if (lowest <= quint64(qMax(peer.firstSeqNo(), 0)))
        lowest = 1;
    XmppMessageStorage::instance()->markStretchAnswered(peer.name(), lowest, read.asked.seqNo);
}

}  // namespace

bool XmppManager::pullSessionMessages(const QString &peer, qint64 seqNo, qint64 length)
{
    const QString sessionId = sessionIdOf(currentUsername(), peer);
    if (hasPeerKeyBundle(peer))
        return sendSessionPull(sessionId, HistoryStretch{quint64(seqNo), length}, true, 0);
    {
        QMutexLocker lock(&m_pendingPullsLock);
        parkPullOnce(m_pendingPulls[sessionId], {PendingPull::SessionPull, sessionId, seqNo, length, true});
    }
    queryPeerKeyBundle(peer);
    return true;
}

bool XmppManager::requestChatMessages(const QString &sessionId, qint64 seqNo, qint64 length)
{
    return sendSessionPull(sessionId, HistoryStretch{quint64(seqNo), length}, false, 0);
}

bool XmppManager::sendSessionPull(const QString &sessionId, const HistoryStretch &stretch, bool endNumbered,
                                  int followUp)
{
    ChatMsgReqeustIq *iq = sessionMessageIq(sessionId, stretch.seqNo, stretch.length, SessionPull, m_chatDeletions);
    iq->setEndNumbered(endNumbered);
    iq->setFollowUp(followUp);
    return !sendRequest(iq, kSessionMessageSeconds, kSessionMessageRetries, &XmppManager::onRequestChatMsgResult)
                .isEmpty();
}

// The server ends an answer early once its messages pass its size budget:
// a pull towards newer messages asks on from the last one it brought.
void XmppManager::continueCutPull(const QString &sessionId, const HistoryStretch &asked, quint64 newest,
                                  int followUps)
{
    const std::optional<HistoryStretch> rest = continuedStretch(asked, newest);
    if (!rest)
        return;
    if (followUps >= kPullFollowUps) {
        LOG_WARNING(QStringLiteral("pull of %1 ended at %2 after %3 answers: %4 from %5 are left to the history pages")
                        .arg(sessionId)
                        .arg(newest)
                        .arg(followUps + 1)
                        .arg(rest->length)
                        .arg(rest->seqNo));
        return;
    }
    LOG_INFO(QStringLiteral("pull of %1 cut at %2: pulls %3 from %4")
                 .arg(sessionId)
                 .arg(newest)
                 .arg(rest->length)
                 .arg(rest->seqNo));
    sendSessionPull(sessionId, *rest, true, followUps + 1);
}

bool XmppManager::requestChatMessages(const QString &sessionId, int seqNo, int length)
{
    if (sessionId.isEmpty() || length == 0)
        return false;
    // Owned here until the send takes it, also when the send never comes.
    auto iq = std::make_shared<std::unique_ptr<ChatMsgReqeustIq>>(
        sessionMessageIq(sessionId, quint64(qMax(seqNo, 0)), length, HistoryPage, m_chatDeletions));
    QTimer::singleShot(kHistoryDelayMs, this, [this, iq] {
        Peer *peer = peerOfRequest(**iq);
        if (sendRequest(iq->release(), kSessionMessageSeconds, kSessionMessageRetries,
                        &XmppManager::onRequestChatMsgResult)
                .isEmpty()
            && peer)
            peer->endHistoryRequest();
    });
    return true;
}

bool XmppManager::requestHistoryPage(const QString &peerName, int seqNo, int count)
{
    if (connectState() != Connected)
        return false;
    Peer *peer = XmppPeerStorage::instance()->peer(peerName);
    if (!peer || count <= 0)
        return false;
    const quint64 oldest = quint64(qMax(seqNo, 0));
    // What the server answered for below the oldest shown message is not
    // asked for again: the page starts below the answered numbers.
    const std::optional<HistoryStretch> stretch =
        olderPageStretch(true, XmppMessageStorage::instance()->answeredDownTo(peerName, oldest),
                         quint64(qMax(peer->firstSeqNo(), 0)), heldBelow(peerName, oldest), false, quint64(count));
    if (!stretch || !peer->beginHistoryRequest())
        return false;
    const QString sessionId = sessionIdOf(currentUsername(), peerName);
    if (hasPeerKeyBundle(peerName)) {
        if (requestChatMessages(sessionId, int(stretch->seqNo), int(stretch->length)))
            return true;
        peer->endHistoryRequest();
        return false;
    }
    {
        QMutexLocker lock(&m_pendingPullsLock);
        m_pendingPulls[sessionId].append({PendingPull::HistoryPage, sessionId, qint64(stretch->seqNo), stretch->length});
    }
    queryPeerKeyBundle(peerName);
    return true;
}

void XmppManager::onPeerBundleKeysQueried(bool result, const QString &peername)
{
    QList<PendingPull> pulls;
    {
        QMutexLocker lock(&m_pendingPullsLock);
        pulls = m_pendingPulls.take(sessionIdOf(currentUsername(), peername));
    }
    Peer *peer = pulls.isEmpty() ? nullptr : XmppPeerStorage::instance()->peer(peername);
    for (const PendingPull &pull : pulls) {
        if (pull.kind == PendingPull::SessionPull) {
            if (result)
                sendSessionPull(pull.sessionId, HistoryStretch{quint64(pull.seqNo), pull.length}, pull.endNumbered, 0);
        } else if (pull.kind == PendingPull::HistoryPage) {
            // A page that is not asked for leaves the chat free for the next.
            const bool sent = result && requestChatMessages(pull.sessionId, int(pull.seqNo), int(pull.length));
            if (!sent && peer)
                peer->endHistoryRequest();
        }
    }
}

void XmppManager::onRequestChatMsgResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    auto *iq = dynamic_cast<ChatMsgReqeustIq *>(stanza);
    if (!iq)
        return;
    if (result == XmppResultSuccess || result == XmppResultError)
        sendServerReceiptAck(iq->id());
    const QString chat = chatOfRequest<ChatSessionMessageGetRequest>(*iq);
    Peer *pagePeer =
        iq->purpose() == HistoryPage && !chat.isEmpty() ? XmppPeerStorage::instance()->peer(chat) : nullptr;
    if (result != XmppResultSuccess) {
        LOG_ERROR(QStringLiteral("fetch session %1 failed(%2)").arg(iq->id()).arg(int(result)));
        if (pagePeer)
            pagePeer->endHistoryRequest();
        return;
    }
    // The server answers with what the chat held when it was asked: filed
    // after the user deleted the chat (here or on another device), it would
    // bring the deleted messages back.
    if (m_chatDeletedAt.value(chat) > iq->askedAfter()) {
        LOG_INFO(QStringLiteral("session messages %1 answered after the chat with %2 was deleted: none is filed")
                     .arg(iq->id(), chat));
        if (pagePeer)
            pagePeer->endHistoryRequest();
        return;
    }
    // A page of a thousand is a megabyte of text: turned into bytes and read
    // once, here, for this thread and for the page's, which starts up
    // meanwhile and files nothing before it has the answer.
    const QByteArray page = iq->resultText().toLatin1();
    m_messageManager.startPulledSessionThread(page, iq->purpose(), pagePeer, [&] {
        AnsweredStretch read = readAnsweredStretch(*iq, page);
        if (pagePeer)
            noteAnsweredPage(read, *pagePeer);
        if (iq->purpose() == SessionPull && iq->endNumbered())
            continueCutPull(read.sessionId, read.asked, read.newest, iq->followUp());
        return std::move(read.answer);
    });
}

bool XmppManager::requestChatMessageStatus(Peer *peer, const QString &firstUid, const QString &lastUid)
{
    if (!peer || connectState() != Connected)
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (peer->name() == m_lastStatusRequest.peer && firstUid == m_lastStatusRequest.firstUid
        && lastUid == m_lastStatusRequest.lastUid && now - m_lastStatusRequest.atMs < kStatusRepeatMs)
        return true;
    m_lastStatusRequest = {peer->name(), firstUid, lastUid, now};
    if (!peer->isUser() && !peer->isGroup())
        return false;
    // Only messages whose status was last taken before this sign-in's sync
    // began can be out of date.
    const quint64 reference = m_syncStartTime.isValid() ? quint64(m_syncStartTime.toMSecsSinceEpoch()) : 0;
    XmppMessageStorage *store = XmppMessageStorage::instance();
    const Message *last = store->findSequencedBackward(lastUid, firstUid, reference);
    const Message *first = store->findSequencedForward(firstUid, lastUid, reference);
    if (!last || !first)
        return true;
    auto *iq = new ChatMsgStatusReqeustIq(QString::fromLatin1(buildChatSessionMessageStatusGetRequest(
        sessionIdOf(currentUsername(), peer->name()), first->seqNo(), last->seqNo())));
    return !sendRequest(iq, kStatusSeconds, kStatusRetries, &XmppManager::onRequestChatStatusMsgResult).isEmpty();
}

void XmppManager::onRequestChatStatusMsgResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    auto *iq = dynamic_cast<ChatMsgStatusReqeustIq *>(stanza);
    if (!iq)
        return;
    if (result == XmppResultSuccess || result == XmppResultError)
        sendServerReceiptAck(iq->id());
    if (result != XmppResultSuccess) {
        LOG_ERROR(QStringLiteral("fetch session %1 failed(%2)").arg(iq->id()).arg(int(result)));
        return;
    }
    const ReadMessage<ChatSessionMessageStatusGetResponse> read =
        readMessage<ChatSessionMessageStatusGetResponse>(iq->resultText().toLatin1());
    LOG_INFO(QStringLiteral("onRequestChatStatusMsgResult"));
    if (!read.isWhole() || !read.message.has_result()) {
        LOG_ERROR(QStringLiteral("fetch message statues failed. no result"));
        return;
    }
    if (read.message.result().return_code() != 0) {
        LOG_ERROR(QStringLiteral("fetch message statues failed. result:%1").arg(read.message.result().return_code()));
        return;
    }
    // A peer chooses its message's id: a message of the chat asked about may
    // carry the id of one held in another chat, whose status it must not
    // set (a deleted one would destroy the held message).
    const QString chat = chatOfRequest<ChatSessionMessageStatusGetRequest>(*iq);
    XmppMessageStorage *store = XmppMessageStorage::instance();
    for (const IMMessageStatus &status : read.message.msgs()) {
        const QString id = QString::fromStdString(status.id());
        if (!store->isStored(id))
            continue;
        if (store->isRecentlyRequested(id)) {
            LOG_ERROR(QStringLiteral("message %1 has been deleted").arg(id));
            continue;
        }
        Message *message = store->message(id);
        if (!message)
            continue;
        if (message->with() != chat) {
            LOG_WARNING(QStringLiteral("status of message %1 for the chat with %2 skipped: it is held for %3")
                            .arg(id, chat, message->with()));
            continue;
        }
        updateMsgStatusFromServer(int(status.status()), message);
    }
}

void XmppManager::onRequestCtrlMsgResult(Xmpp::XmppResult result, KXmppStanza *stanza)
{
    if (stanza && (result == XmppResultSuccess || result == XmppResultError))
        sendServerReceiptAck(stanza->id());
    LOG_INFO(QStringLiteral("onRequestCtrlMsgResult"));
}

}  // namespace Xmpp
