#pragma once

#include "core/single_timer.h"
#include "kxmpp/kxmppclientextension.h"
#include "xmpp/messaging/messageworker.h"
#include "xmpp/messaging/pulledsessionthread.h"
#include "xmpp/store/resulthandlers.h"

#include <QDomElement>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class KXmppStanza;
class QThread;

namespace Xmpp {

class AckMessage;
class Peer;
class ChatMessage;
class MessageSession;

// The body of the server's log collection request; texts that are missing
// or not text read as empty.
struct LogCollectionRequest
{
    QString collectId;
    QString startTime;
    QString endTime;

    static LogCollectionRequest fromBody(const QString &body);
};

// The client extension every chat stanza of the session passes through.
// Outgoing, it keeps a task per tracked send until the server's echo (or,
// for control messages, its receipt) confirms it, resending on a tick while
// attempts remain. Incoming, it sorts each message element into a server
// receipt, a chat element (parsed on the worker thread), a control or a
// system message, matches echoes of own messages to their tasks and asks for
// messages missing from a chat's sequence. Lives on the GUI thread.
using ResultHandlerPtr = QSharedPointer<XmppAbstractResultHandler>;

class XmppMessageManager : public KXmppClientExtension
{
    Q_OBJECT

public:
    // Results reported to a task's handler.
    enum Result { Confirmed = 0, NotWritten = 1, TimedOut = 2 };
    using StanzaWriter = std::function<bool(const KXmppStanza &stanza)>;

    XmppMessageManager();
    // Stops the worker thread and waits for it, and for running
    // pulled-history threads.
    ~XmppMessageManager() override;

    // Not owned; the session sets itself right after construction. Without
    // one, the session's steps are skipped.
    void setSession(MessageSession *session) { m_session = session; }
    MessageSession *session() const { return m_session; }
    // Where stanzas are written; the client's stream unless set (tests).
    void setStanzaWriter(StanzaWriter writer) { m_writer = std::move(writer); }
    // The tick's period in milliseconds (1000); tests run it faster.
    void setTickInterval(int ms);
    // A further address, besides the server's bare domain, from which
    // system messages such as log collection requests are accepted.
    void setSystemServiceAddress(const QString &address) { m_systemService = address; }

    // Takes the message in every case. timeout ticks per attempt, retries
    // attempts in all; timeout 0 with retries 0 is an untracked send whose
    // result is reported before returning. Refused (false, nothing written,
    // no result): timeout 0 with retries, or an id that is already pending.
    // Off the GUI thread the send is posted to it and true means accepted.
    bool sendChatMessage(ChatMessage *message, quint16 timeout, quint16 retries,
                         const ResultHandlerPtr &handler = ResultHandlerPtr());
    // Writes once, no task; takes the acknowledgement. While acknowledgements
    // are held (on this thread) it keeps it for their common write instead
    // and returns true.
    bool sendAck(AckMessage *ack);
    // From the first hold to its matching release, acknowledgements sent on
    // this thread wait, and the release writes them in one piece, in the
    // order sent: a run of received messages writes, logs and flushes its
    // receipts once, after it is filed. A failed write logs each of them.
    void holdAcks();
    void releaseAcks();

    bool handleStanza(const QDomElement &element) override;

    // Files a page of pulled history on a thread of its own (kind 1: records
    // return here as live elements; kind 2: filed there). peer is the chat an
    // older page (kind 2) was asked for; its pending flag is cleared when the
    // page ends, whatever it held. readAnswer, when given, runs here once
    // the thread is started, which meanwhile starts up and then waits for
    // what it returns: the page read whole from its text, or null for the
    // thread to read the text itself.
    void startPulledSessionThread(const QByteArray &page, int kind, Peer *peer = nullptr,
                                  const std::function<PulledAnswer()> &readAnswer = nullptr);
    // A received chat element's text (ChatMessage::unreadSource) read again
    // on the worker thread; it comes back as messageReceived, after what
    // was handed in before.
    void rereadChatElement(const QByteArray &elementText);
    // The account signs out: the pages still being filed stop (this waits
    // for their threads) and what they and the worker still hold is dropped
    // unfiled, before the stores and the peers they point at are cleared.
    // Its sends still waiting for confirmation are dropped unreported.
    void forgetSession();

    void finishTask(const QString &key, int code, bool clear);

    // While set the tick counts nothing down (the connection is down).
    void setSuspended(bool suspended);
    bool isSuspended() const;
    bool hasTask(const QString &key) const;
    int pendingCount() const;

signals:
    void messageReceived(Xmpp::ChatMessage *message);
    void taskResend(const QString &uid);
    void taskTimeout(const QString &uid);
    void taskFinish(const QString &uid);

public slots:
    void onReceiveChatMessage(const QSharedPointer<Xmpp::ChatMessage> &msg);
    // A pulled record, as handleStanza takes it; takes the element. With a
    // place the worker kept for it, the record fills that place or leaves
    // it empty.
    void onChatDomRequested(const PulledElement &element, int status,
                            std::optional<Xmpp::MessageWorker::Place> place = std::nullopt);
    void timeoutHandler();
    void messageResend(const QString &uid);
    void messageTimeout(const QString &uid);
    void messageSent(const QString &uid);
    void clearMessageTask(const QString &uid);
    void handleCtrlMessage(const QSharedPointer<Xmpp::ChatMessage> &msg);
    void handleSysMessage(const QSharedPointer<Xmpp::ChatMessage> &msg);

private:
    // The tick's state of a task sits in its entry, so that one walk over
    // the sorted tasks serves every pending send.
    struct Countdown
    {
        quint16 ticks = 0;
        quint16 retries = 0;
    };
    struct MessageTask
    {
        std::unique_ptr<ChatMessage> message;
        ResultHandlerPtr handler;
        quint16 timeout = 0;
        quint16 retries = 0;
        Countdown countdown;
        // The place in the order of sending, which the ids do not keep.
        quint64 sent = 0;
    };

    bool write(const KXmppStanza &stanza);
    bool sendOnThisThread(std::unique_ptr<ChatMessage> message, quint16 timeout, quint16 retries,
                          const ResultHandlerPtr &handler);
    bool isSystemSender(const QString &from) const;
    static bool isCipherTextService(const QString &from);
    // The copy comes from the account itself, or from the group's room the
    // message went to under the account's name: only the server's copy of a
    // pending message confirms it, not a peer's stanza reusing its id.
    bool isOwnCopy(const ChatMessage &copy) const;
    void applyEcho(ChatMessage &echo);
    // A pulled message's status, for the session to take as it files it.
    void noteServerStatus(const ChatMessage &msg);
    void screenshotNotice(const QSharedPointer<ChatMessage> &msg);

    MessageSession *m_session = nullptr;
    QThread *m_workerThread = nullptr;
    std::unique_ptr<MessageWorker> m_worker;
    // Counts the sessions ended; a page's records handed back, and a send
    // posted from another thread, for an ended one are dropped. Read on
    // the posting threads.
    std::atomic<quint64> m_sessionsEnded{0};
    // One lock for the tasks and their countdowns, on every path.
    mutable QRecursiveMutex m_mutex;
    std::map<QString, MessageTask> m_tasks;
    quint64 m_sendCount = 0;
    SingleTimer m_tickTimer;
    int m_tickInterval = 1000;
    bool m_suspended = false;
    StanzaWriter m_writer;
    QString m_systemService;
    int m_ackHolds = 0;
    std::vector<std::unique_ptr<AckMessage>> m_heldAcks;
};

}  // namespace Xmpp
