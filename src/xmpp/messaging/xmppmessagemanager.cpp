#include "xmpp/messaging/xmppmessagemanager.h"

#include "core/clock.h"
#include "core/log_text.h"
#include "core/logs.h"
#include "kxmpp/kxmppclient.h"
#include "storage/localdatabase.h"
#include "xmpp/messaging/chatelements.h"
#include "xmpp/messaging/messageworker.h"
#include "xmpp/messaging/messagingseams.h"
#include "xmpp/messaging/pulledsessionthread.h"
#include "xmpp/model/ackbatch.h"
#include "xmpp/model/ackmessage.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/ctrlmessage.h"
#include "xmpp/model/heldsender.h"
#include "xmpp/model/message.h"
#include "xmpp/model/peer.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/messagestore.h"

#include <QDateTime>
#include <QDomDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QUuid>

#include <optional>

namespace Xmpp {

namespace {

QSharedPointer<ChatMessage> parsed(const QDomElement &element)
{
    QSharedPointer<ChatMessage> message(new ChatMessage);
    message->parse(element);
    return message;
}

QString errorText(const QDomElement &element)
{
    const QDomElement error = element.firstChildElement(QStringLiteral("error"));
    const QDomElement condition = error.firstChildElement();
    return condition.isNull() ? error.attribute(QStringLiteral("type")) : condition.tagName();
}

// The most messages of one run: it holds the store, so that other threads'
// look-ups wait for all of it.
constexpr int kRunLimit = 100;

// A run's acknowledgements, held from its start and written once it ends
// and what it filed is in the database: the server forgets a message it
// has a receipt for.
class HeldAcks
{
public:
    explicit HeldAcks(XmppMessageManager &manager) : m_manager(manager) { m_manager.holdAcks(); }
    ~HeldAcks()
    {
        const QPointer<XmppMessageManager> manager(&m_manager);
        Local::afterCommitsBehind([manager] {
            if (manager)
                manager->releaseAcks();
        });
    }
    HeldAcks(const HeldAcks &) = delete;
    HeldAcks &operator=(const HeldAcks &) = delete;

private:
    XmppMessageManager &m_manager;
};

// A pulled message record the worker reads as a chat message, unless it
// is an error that ends a message still being sent.
bool isChatRecord(const PulledElement &element)
{
    return element && element->tagName() == QLatin1String("message") && isChatElement(*element)
           && !AckMessage::isServerReceipt(*element);
}

bool isError(const QDomElement &element) { return element.attribute(QStringLiteral("type")) == QLatin1String("error"); }

// Nearly every id of a catch-up is new, and each one's first look-ups (is it
// stored, by whom) miss the database: made ahead on other threads while the
// messages before are filed, they are answered without it.
QVector<QString> arrivalIdsOf(const ParsedMessages &messages)
{
    QVector<QString> ids;
    ids.reserve(messages.size());
    for (const QSharedPointer<ChatMessage> &message : messages)
        if (message && !message->isControlMessage())
            ids.append(message->msgId());
    return ids;
}

// The messages the worker parsed, in arrival order. Each stretch of chat
// messages is filed in runs; a control message or the echo of an own
// message ends the stretch before it and is handled alone, as it came. A
// run's receipts go out when it is filed.
void handOver(XmppMessageManager &manager, const ParsedMessages &messages)
{
    const Local::MessageKeysAhead ahead(arrivalIdsOf(messages), &Message::arrivalKeys);
    // Declared first, so that a run commits before its receipts are written.
    std::optional<HeldAcks> acks;
    std::optional<XmppMessageStorage::FilingRun> run;
    int inRun = 0;
    for (const QSharedPointer<ChatMessage> &message : messages) {
        const bool alone = !message || message->isControlMessage() || manager.hasTask(message->msgId());
        if (alone || inRun == kRunLimit) {
            run.reset();
            acks.reset();
            inRun = 0;
        }
        // The window's thread files the next run while the database's
        // writer writes this one.
        if (!alone && !run) {
            acks.emplace(manager);
            run.emplace(PersistentBatchScope::Commit::Behind);
        }
        inRun += alone ? 0 : 1;
        manager.onReceiveChatMessage(message);
    }
}

}  // namespace

XmppMessageManager::XmppMessageManager()
{
    m_workerThread = new QThread(this);
    m_worker = std::make_unique<MessageWorker>(m_workerThread);
    m_tickTimer.setSingleShot(true);
    m_tickTimer.start(m_tickInterval);
    LOG_DEBUG(QStringLiteral("=========XmppMessageManager thread:%1")
                  .arg(reinterpret_cast<quintptr>(QThread::currentThreadId())));
    connect(&m_tickTimer, &QTimer::timeout, this, &XmppMessageManager::timeoutHandler);
    connect(this, &XmppMessageManager::taskResend, this, &XmppMessageManager::messageResend);
    connect(this, &XmppMessageManager::taskTimeout, this, &XmppMessageManager::messageTimeout);
    connect(this, &XmppMessageManager::taskFinish, this, &XmppMessageManager::messageSent);
    connect(
        m_worker.get(), &MessageWorker::messagesReady, this,
        [this] {
            ParsedMessages parsed = m_worker->takeParsed();
            handOver(*this, parsed);
            m_worker->release(std::move(parsed));
        },
        Qt::QueuedConnection);
}

XmppMessageManager::~XmppMessageManager()
{
    m_workerThread->quit();
    m_workerThread->wait();
    m_worker.reset();
    // Trees still queued to this object are freed only after it is gone.
    const auto pulled = findChildren<PulledSessionThread *>();
    for (PulledSessionThread *thread : pulled)
        thread->letGo();
    for (PulledSessionThread *thread : pulled)
        thread->wait();
}

void XmppMessageManager::setTickInterval(int ms)
{
    m_tickInterval = ms;
    m_tickTimer.start(ms);
}

bool XmppMessageManager::write(const KXmppStanza &stanza)
{
    if (m_writer)
        return m_writer(stanza);
    return client() && client()->sendPacket(stanza);
}

bool XmppMessageManager::sendChatMessage(ChatMessage *message, quint16 timeout, quint16 retries,
                                         const ResultHandlerPtr &handler)
{
    std::unique_ptr<ChatMessage> owned(message);
    if (!owned)
        return false;
    if (QThread::currentThread() != thread()) {
        // The stream lives on the GUI thread; receipts of pulled pages are
        // written from there.
        ChatMessage *posted = owned.release();
        QMetaObject::invokeMethod(this, [this, posted, timeout, retries, handler, session = m_sessionsEnded.load()] {
            std::unique_ptr<ChatMessage> message(posted);
            if (session == m_sessionsEnded)
                sendOnThisThread(std::move(message), timeout, retries, handler);
        });
        return true;
    }
    return sendOnThisThread(std::move(owned), timeout, retries, handler);
}

bool XmppMessageManager::sendOnThisThread(std::unique_ptr<ChatMessage> message, quint16 timeout, quint16 retries,
                                          const ResultHandlerPtr &handler)
{
    if (timeout == 0 && retries > 0) {
        LOG_WARNING(QStringLiteral("send message timeout and retries params invalid."));
        return false;
    }
    if (message->msgId().isEmpty())
        message->setMsgId(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = message->id();

    QMutexLocker lock(&m_mutex);
    if (m_tasks.count(key)) {
        LOG_WARNING(QStringLiteral("message %1 is already being sent; the second send is refused.").arg(key));
        return false;
    }
    MessageTask &task = m_tasks[key];
    task.message = std::move(message);
    task.handler = handler;
    task.timeout = timeout;
    task.retries = retries;
    task.countdown = Countdown{timeout, retries};
    task.sent = ++m_sendCount;

    if (!write(*task.message)) {
        LOG_ERROR(QStringLiteral("low level message send failed."));
        if (timeout == 0)
            finishTask(key, NotWritten, true);
        return false;
    }
    if (timeout == 0)
        finishTask(key, Confirmed, true);
    return true;
}

bool XmppMessageManager::sendAck(AckMessage *ack)
{
    std::unique_ptr<AckMessage> owned(ack);
    if (!owned)
        return false;
    if (m_ackHolds > 0 && QThread::currentThread() == thread()) {
        m_heldAcks.push_back(std::move(owned));
        return true;
    }
    if (write(*owned))
        return true;
    LOG_ERROR(QStringLiteral("ack message for %1 send failed.").arg(owned->receiptId()));
    return false;
}

void XmppMessageManager::holdAcks()
{
    if (QThread::currentThread() == thread())
        ++m_ackHolds;
}

void XmppMessageManager::releaseAcks()
{
    if (QThread::currentThread() != thread() || m_ackHolds == 0 || --m_ackHolds > 0 || m_heldAcks.empty())
        return;
    AckBatch batch;
    for (std::unique_ptr<AckMessage> &ack : m_heldAcks)
        batch.append(std::move(ack));
    m_heldAcks.clear();
    // One receipt alone is written as itself.
    const std::vector<std::unique_ptr<AckMessage>> &held = batch.acks();
    if (held.size() == 1 ? write(*held.front()) : write(batch))
        return;
    for (const std::unique_ptr<AckMessage> &ack : held)
        LOG_ERROR(QStringLiteral("ack message for %1 send failed.").arg(ack->receiptId()));
}

void XmppMessageManager::timeoutHandler()
{
    // Resends and time-outs are raised after the walk, so that what their
    // slots and handlers do to the tasks never meets the walk. Messages
    // written in one second (a long text's parts, those typed while the
    // connection was down) fall due in one tick: they go again in the order
    // they were sent, not in that of their ids, or the chat would number
    // them shuffled.
    std::map<quint64, QString> resendBySending;
    std::map<quint64, QString> expiredBySending;
    {
        QMutexLocker lock(&m_mutex);
        for (auto &[key, task] : m_tasks) {
            if (m_suspended)
                break;
            Countdown &countdown = task.countdown;
            if (countdown.ticks > 1) {
                --countdown.ticks;
            } else if (countdown.retries > 1) {
                LOG_INFO(QStringLiteral("check message %1 timeout para %2 %3")
                             .arg(key)
                             .arg(countdown.ticks)
                             .arg(countdown.retries));
                countdown = Countdown{task.timeout, quint16(countdown.retries - 1)};
                resendBySending.emplace(task.sent, key);
            } else {
                expiredBySending.emplace(task.sent, key);
            }
        }
    }
    for (const auto &[sent, key] : resendBySending)
        emit taskResend(key);
    for (const auto &[sent, key] : expiredBySending)
        emit taskTimeout(key);
    m_tickTimer.start(m_tickInterval);
    for (const auto &[sent, key] : expiredBySending)
        clearMessageTask(key);
}

void XmppMessageManager::finishTask(const QString &key, int code, bool clear)
{
    ResultHandlerPtr handler;
    QString peer;
    QStringList ids;
    bool control = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto task = m_tasks.find(key);
        if (task == m_tasks.end())
            return;
        handler = task->second.handler;
        ChatMessage *message = task->second.message.get();
        control = message->isControlMessage();
        if (const auto *ctrl = dynamic_cast<const CtrlMessage *>(message)) {
            peer = ctrl->peer();
            ids = ctrl->messageIds();
        } else {
            peer = message->with();
            ids = QStringList{message->msgId()};
        }
    }
    // A chat message's confirmation is worth its line; a receipt's, one for
    // each message taken in, is not.
    if (code == Confirmed && !control)
        LOG_INFO(QStringLiteral("message %1 task recv result.").arg(key));
    if (handler) {
        if (control) {
            for (const QString &id : ids)
                handler->controlResult(code, peer, id);
        } else {
            handler->messageResult(code, key);
        }
    }
    if (clear)
        clearMessageTask(key);
}

void XmppMessageManager::messageResend(const QString &uid)
{
    LOG_INFO(QStringLiteral("message %1 task resend.").arg(uid));
    QMutexLocker lock(&m_mutex);
    const auto task = m_tasks.find(uid);
    if (task != m_tasks.end() && !write(*task->second.message))
        LOG_ERROR(QStringLiteral("message %1 task resend failed.").arg(uid));
}

void XmppMessageManager::messageTimeout(const QString &uid)
{
    LOG_INFO(QStringLiteral("message %1 task timeout.").arg(uid));
    finishTask(uid, TimedOut, false);
}

void XmppMessageManager::messageSent(const QString &uid) { finishTask(uid, Confirmed, true); }

void XmppMessageManager::clearMessageTask(const QString &uid)
{
    QMutexLocker lock(&m_mutex);
    m_tasks.erase(uid);
}

void XmppMessageManager::setSuspended(bool suspended)
{
    QMutexLocker lock(&m_mutex);
    m_suspended = suspended;
}

bool XmppMessageManager::isSuspended() const
{
    QMutexLocker lock(&m_mutex);
    return m_suspended;
}

bool XmppMessageManager::hasTask(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_tasks.count(key) > 0;
}

int XmppMessageManager::pendingCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_tasks.size());
}

bool XmppMessageManager::isSystemSender(const QString &from) const
{
    const QString domain = serverDomain();
    return (!domain.isEmpty() && from == domain) || (!m_systemService.isEmpty() && bareJid(from) == m_systemService);
}

bool XmppMessageManager::isCipherTextService(const QString &from)
{
    return !serverDomain().isEmpty() && bareJid(from) == serviceAddress(QStringLiteral("ciphertextdestroy"));
}

bool XmppMessageManager::handleStanza(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("message"))
        return false;
    const QString from = element.attribute(QStringLiteral("from"));

    // Only the receipt service speaks for the server; a "received" child from
    // anyone else is not a receipt.
    if (AckMessage::isServerReceipt(element) && !serverDomain().isEmpty()
        && bareJid(from) == serviceAddress(QStringLiteral("serverreceipts"))) {
        AckMessage ack;
        ack.parse(element);
        const QString id = ack.receiptId();
        bool confirms = false;
        {
            QMutexLocker lock(&m_mutex);
            const auto task = m_tasks.find(id);
            if (task == m_tasks.end())
                return false;
            const ChatMessage &message = *task->second.message;
            confirms = message.isControlMessage()
                       || jidServicePart(message.to()) == Session::customerServiceName();
        }
        if (!confirms)
            return false;
        emit taskFinish(id);
        return true;
    }

    const QString type = element.attribute(QStringLiteral("type"));
    const QString id = element.attribute(QStringLiteral("id"));
    if (isChatElement(element)) {
        if (type == QLatin1String("error") && hasTask(id)) {
            LOG_ERROR(QStringLiteral("message %1 refused by the server: %2").arg(id, errorText(element)));
            finishTask(id, NotWritten, true);
            return true;
        }
        m_worker->submit(element);
        return true;
    }

    if (isCipherTextService(from)) {
        handleCtrlMessage(parsed(element));
        return true;
    }

    if (type == QLatin1String("normal")) {
        const QSharedPointer<ChatMessage> message = parsed(element);
        if (!message->isSysMessage())
            return false;
        if (!isSystemSender(from)) {
            LOG_WARNING(QStringLiteral("system message from %1 dropped: not from the server").arg(from));
            return true;
        }
        handleSysMessage(message);
        return true;
    }

    const QSharedPointer<ChatMessage> message = parsed(element);
    if (message->ctrlMsgType() == QLatin1String("muc_destroy_receipts")) {
        handleCtrlMessage(message);
        return true;
    }
    return false;
}

void XmppMessageManager::onReceiveChatMessage(const QSharedPointer<ChatMessage> &msg)
{
    if (!msg)
        return;
    if (msg->isControlMessage()) {
        handleCtrlMessage(msg);
        return;
    }
    if (!isKnownChatType(msg->chatType()))
        return;
    if (hasTask(msg->msgId()) && isOwnCopy(*msg)) {
        applyEcho(*msg);
        emit taskFinish(msg->msgId());
        return;
    }
    if (msg->serverStatus() >= 0)
        noteServerStatus(*msg);
    emit messageReceived(msg.data());
}

// The sender picks the ids, while a record's status is the server's word on
// that record's message only: it is noted under the id the session files
// the message by, as the message is handed on, and never for a message of
// that id held for another sender, which a deleted status would destroy.
void XmppMessageManager::noteServerStatus(const ChatMessage &msg)
{
    MessageStore *store = messageStore();
    const QString id = msg.msgId();
    if (!store || id.isEmpty())
        return;
    const Message *held = store->message(id);
    if (held && !isFromHeldSender(msg, *held)) {
        LOG_WARNING(QStringLiteral("status of pulled message %1 from %2 not noted: its id belongs to another sender")
                        .arg(Logs::peerText(id), Logs::peerText(msg.from())));
        return;
    }
    store->recordServerStatus(id, msg.serverStatus());
}

bool XmppMessageManager::isOwnCopy(const ChatMessage &copy) const
{
    const QString me = Session::currentUsername();
    if (me.isEmpty())
        return false;
    if (userAtServer(copy.from()) == me)
        return true;
    QString room;
    {
        QMutexLocker lock(&m_mutex);
        const auto task = m_tasks.find(copy.msgId());
        if (task != m_tasks.end())
            room = bareJid(task->second.message->to());
    }
    const bool fromOwnOccupant = copy.from().contains(QLatin1Char('/')) && jidLastPart(copy.from()) == me;
    if (fromOwnOccupant && !room.isEmpty() && bareJid(copy.from()) == room)
        return true;
    LOG_WARNING(QStringLiteral("message %1 from %2 reuses the id of a message being sent, not taken as its copy")
                    .arg(Logs::peerText(copy.msgId()), Logs::peerText(copy.from())));
    return false;
}

// The server's copy of an own message carries its time and place in the
// chat's sequence. The task ends with success even when the local copy is
// gone: the message was delivered.
void XmppMessageManager::applyEcho(ChatMessage &echo)
{
    MessageStore *store = messageStore();
    if (echo.timestamp().isEmpty() || !store)
        return;
    Message *message = store->message(echo.msgId());
    if (!message)
        return;
    message->setTimestamp(echo.timestamp());
    message->setLocalUpdateTime(QDateTime::currentMSecsSinceEpoch());
    Peer *peer = peerStore() ? peerStore()->peer(message->with()) : nullptr;
    // The chat's newest message is mostly this one, not numbered yet, or
    // another sent after it: the held newest is the newest numbered one.
    qint64 lastSeq = 0;
    if (peer && !peer->lastMessage().isEmpty()) {
        if (Message *last = store->nearestSequenced(peer->lastMessage(), true))
            lastSeq = qint64(last->seqNo());
    }
    if (echo.seqNo().isNull())
        return;
    const qint64 seq = echo.seqNo().toLongLong();
    if (seq <= 0)
        return;
    message->setSeqNo(quint64(seq));
    if (seq > lastSeq + 1 && m_session) {
        LOG_INFO(QStringLiteral("sent message %1 numbered %2 past the held %3: pulls %4 from %5")
                     .arg(message->uniqueId())
                     .arg(seq)
                     .arg(lastSeq)
                     .arg(seq - lastSeq)
                     .arg(lastSeq));
        m_session->requestMissingMessages(message->with(), lastSeq, seq - lastSeq);
    }
}

void XmppMessageManager::onChatDomRequested(const PulledElement &element, int status,
                                             std::optional<MessageWorker::Place> place)
{
    // A chat record reaches the worker as the tree the page's thread made:
    // this thread neither copies it nor writes it out. Its status travels
    // with it, to be noted when its message is handed on. A refusal of a
    // message still being sent ends its task here, as a live one does.
    if (isChatRecord(element) && !(isError(*element) && hasTask(element->attribute(QStringLiteral("id"))))) {
        m_worker->submitElement(element, status, place);
        return;
    }
    if (place)
        m_worker->skip(*place);
    if (element && element->tagName() == QLatin1String("message"))
        handleStanza(element->cloneNode(true).toElement());
}

void XmppMessageManager::rereadChatElement(const QByteArray &elementText) { m_worker->submitText(elementText); }

void XmppMessageManager::forgetSession()
{
    ++m_sessionsEnded;
    const auto pulled = findChildren<PulledSessionThread *>();
    for (PulledSessionThread *thread : pulled)
        thread->requestInterruption();
    for (PulledSessionThread *thread : pulled)
        thread->wait();
    m_worker->forgetSession();
    // What the account left unconfirmed stays its own: written on the next
    // account's stream it would go out under that account's name. Kept in
    // the store as in progress, it reads as failed at its next sign-in.
    QMutexLocker lock(&m_mutex);
    if (!m_tasks.empty())
        LOG_INFO(QStringLiteral("%1 unconfirmed sends dropped at sign-out").arg(m_tasks.size()));
    m_tasks.clear();
}

void XmppMessageManager::startPulledSessionThread(const QByteArray &page, int kind, Peer *peer,
                                                  const std::function<PulledAnswer()> &readAnswer)
{
    auto *pulled = new PulledSessionThread(this, m_session, page, kind, peer, bool(readAnswer));
    connect(pulled, &QThread::finished, pulled, &QObject::deleteLater);
    // Queued across the threads: the argument type must be known by name.
    qRegisterMetaType<PulledElement>();
    // A chat record goes from its page's thread straight to the worker, which
    // reads it while this thread files those before it. What only this
    // thread can tell (whether an error ends a message being sent) and
    // every other record come here at a place the worker keeps for them,
    // so that the messages are still handed on in the order they came.
    MessageWorker *worker = m_worker.get();
    connect(pulled, &PulledSessionThread::chatDomRequested, worker,
            [this, worker, session = m_sessionsEnded.load()](const PulledElement &element, int status) {
                if (session != m_sessionsEnded)
                    return;
                if (isChatRecord(element) && !isError(*element)) {
                    worker->readPulled(element, status);
                    return;
                }
                const MessageWorker::Place place = worker->keepPlace();
                QMetaObject::invokeMethod(
                    this,
                    [this, worker, session, element, status, place] {
                        if (session == m_sessionsEnded)
                            onChatDomRequested(element, status, place);
                        else
                            worker->skip(place);
                    },
                    Qt::QueuedConnection);
            });
    pulled->start(QThread::InheritPriority);
    if (readAnswer)
        pulled->handAnswer(readAnswer());
}

}  // namespace Xmpp
