#include "xmpp/messaging/pulledsessionthread.h"

#include "core/logs.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/messaging/chatelements.h"
#include "xmpp/messaging/messagingseams.h"
#include "xmpp/messaging/pulledrecordreader.h"
#include "xmpp/messaging/screenshotnotice.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/heldsender.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/model/topicserver.h"

#include <QDomDocument>

#include <memory>
#include <utility>
#include <vector>

namespace Xmpp {

namespace {

// The page's text read here; null when it holds no answer.
PulledAnswer readPage(const QByteArray &page)
{
    const QByteArray bytes = QByteArray::fromBase64(page);
    auto response = std::make_shared<ChatSessionMessageGetResponse>();
    if (!response->ParsePartialFromArray(bytes.constData(), bytes.size()))
        return nullptr;
    return response;
}

}  // namespace

PulledSessionThread::PulledSessionThread(QObject *parent, MessageSession *session, const QByteArray &page, int kind,
                                         Peer *peer, bool answerFollows)
    : QThread(parent), m_session(session), m_page(page), m_handedAnswer(m_answer.get_future()), m_kind(kind),
      m_peer(peer)
{
    if (!answerFollows)
        m_answer.set_value(nullptr);
}

void PulledSessionThread::handAnswer(PulledAnswer answer) { m_answer.set_value(std::move(answer)); }

void PulledSessionThread::run()
{
    Peer *filed = fileRecords();
    // A page cut short by a sign-out says nothing more: its chat and
    // session are gone.
    if (m_kind == 2 && !isInterruptionRequested()) {
        // Whatever the page held, the chat may be paged again once it ends,
        // and its list reads on from the store: a page that filed nothing
        // (its messages destroyed for everyone) still tells it that the
        // stretch is answered.
        if (Peer *pending = m_peer ? m_peer : filed) {
            pending->endHistoryRequest();
            if (m_session)
                m_session->historyMsgPulled(pending);
        }
    }
    m_trees.awaitFreed([this] { return isInterruptionRequested() || m_letGo; });
}

Peer *PulledSessionThread::fileRecords()
{
    PulledAnswer answer = m_handedAnswer.get();
    if (m_page.isEmpty())
        return nullptr;
    if (!answer)
        answer = readPage(m_page);
    if (!answer || !answer->has_result()) {
        LOG_ERROR(QStringLiteral("fetch session failed. no result"));
        return nullptr;
    }
    const ChatSessionMessageGetResponse &response = *answer;
    if (response.result().return_code() != 0) {
        LOG_ERROR(QStringLiteral("fetch session failed. result:%1").arg(response.result().return_code()));
        return nullptr;
    }
    if (m_kind != 1 && m_kind != 2)
        return nullptr;
    // Read from the records' UTF-8 by the stream's own tokenizer: building
    // the trees through the DOM's readers took most of this thread's time on
    // a long page.
    std::vector<QByteArray> texts;
    texts.reserve(std::size_t(response.msgs_size()));
    for (const IMMessage &record : response.msgs())
        texts.push_back(QByteArray::fromRawData(record.content().data(), int(record.content().size())));
    PulledRecordReader reader(std::move(texts), m_trees);
    const auto interrupted = [this] { return isInterruptionRequested(); };
    Peer *filed = nullptr;
    int index = 0;
    for (PulledRecordReader::Record read; reader.next(&read, interrupted); ++index) {
        const IMMessage &record = response.msgs(index);
        if (!read.element) {
            LOG_WARNING(QStringLiteral("pulled record %1 skipped: %2").arg(QString::number(record.seqno()), read.error));
            continue;
        }
        QDomElement *element = read.element.release();
        if (m_kind == 1) {
            emit chatDomRequested(m_trees.hand(element), int(record.status()));
            continue;
        }
        Message *message = processPulledRecord(element, int(record.status()));
        if (message && !filed && peerStore())
            filed = peerStore()->peer(message->with());
    }
    return filed;
}

Message *PulledSessionThread::processPulledRecord(QDomElement *element, int status)
{
    std::unique_ptr<QDomElement> owned(element);
    if (owned->tagName() != QLatin1String("message"))
        return nullptr;
    if (!isChatElement(*owned)) {
        emit chatDomRequested(m_trees.hand(owned.release()), status);
        return nullptr;
    }
    ChatMessage chat;
    chat.parse(*owned);
    if (chat.isControlMessage()) {
        if (chat.ctrlMsgType() == QLatin1String("screenshot"))
            return createScreenshotNotice(chat);
        emit chatDomRequested(m_trees.hand(owned.release()), status);
        return nullptr;
    }
    if (!isKnownChatType(chat.chatType()) || chat.isRejected())
        return nullptr;
    MessageStore *store = messageStore();
    PeerStore *peers = peerStore();
    if (!store || !peers)
        return nullptr;
    const QString id = chat.msgId();
    if (store->isRecentlyRequested(id)) {
        LOG_ERROR(QStringLiteral("message %1 has been deleted").arg(id));
        return nullptr;
    }
    Message *message = store->message(id);
    if (message && !isFromHeldSender(chat, *message)) {
        // The sender chose the id: a record of someone else's carrying it
        // would set the held message's status (a deleted one destroys it)
        // and file it once more.
        LOG_WARNING(QStringLiteral("pulled record %1 from %2 skipped: its id belongs to another sender")
                        .arg(id, bareJid(chat.from())));
        return nullptr;
    }
    if (!message && chat.secureOutcome() == SecureOutcome::MemberKeyMissing) {
        // A member's secure line whose keys this device does not hold yet:
        // the receive path asks for them, keeps the line waiting and reads
        // it once they are there, instead of it being filed unreadable.
        emit chatDomRequested(m_trees.hand(owned.release()), status);
        return nullptr;
    }
    std::unique_ptr<Message> created;
    if (!message) {
        created = std::make_unique<Message>(id);
        // The receive path refuses what the parse refuses (a sender that is
        // not the address its chat type names); the refusal kept none of
        // its fields, and filed it would stand in the chain without them.
        if (!created->parse(&chat))
            return nullptr;
        message = created.get();
    }
    Peer *peer = peers->peerByName(message->with());
    if (!peer) {
        LOG_WARNING(QStringLiteral("recv msg %1 has no valid peer or from info").arg(message->uniqueId()));
        // Only what this record wrote goes: a stored message stays whole.
        if (created)
            created->removeAllProperties();
        return nullptr;
    }
    const QString me = Session::currentUsername();
    const QString service = Session::customerServiceName();
    if (peer->name() == service) {
        message->setSrc(service);
        message->setWith(service);
    }
    if (peer->name() == me)
        message->setDir(Message::Send);
    MessageSession *session = m_session;
    if (status == Deleted) {
        // Destroyed for everyone: the server keeps it only to say so. A
        // stored copy goes with the status; nothing is filed again.
        if (created)
            created->removeAllProperties();
        else if (session)
            session->updateMsgStatusFromServer(status, message);
        return nullptr;
    }
    if (session)
        session->updateMsgStatusFromServer(status, message);
    if (message->type() == Message::Text)
        TopicServer::instance()->addTopicFromText(message->content(), false);
    created.release();
    store->insertIntoCache(message);
    store->insertIntoPeerList(message);
    if (session) {
        // A receipt tells the peer the account received what it sent: none
        // goes for the account's own messages, written here or elsewhere.
        if (message->chatType() == Message::SingleChat && peer->name() != me && message->src() != me)
            session->sendRecvReceipt(message->uniqueId(), message->with());
        if (message->attention())
            session->receiveAttentionMsg(message->with());
        if (message->mentionsSelf())
            session->receiveAtMsg(message->with());
        if (message->replyInfo()) {
            Message *replied = store->message(message->attachment().rMsgUid);
            if (replied && replied->dir() == Message::Send)
                session->receiveReplayMsg(message->with());
        }
    }
    if (!Session::securityMode() && message->security())
        return nullptr;
    return message;
}

}  // namespace Xmpp
