#pragma once

#include "xmpp/messaging/pulledtrees.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

#include <atomic>

class QThread;

namespace Xmpp {

class ChatMessage;

using ParsedMessages = QVector<QSharedPointer<ChatMessage>>;

// Parses and decrypts received chat elements on the worker thread; each
// element crosses as its UTF-8 text and its parsed message waits, in arrival
// order, until the GUI thread takes what has gathered, so that messages
// arriving together are handled together. What was handed in together is
// announced together: the worker says parsed messages wait once nothing
// handed in is left to parse (or a run's worth gathered), not after the
// first of them, which the GUI thread would take and file alone.
class MessageWorker : public QObject
{
    Q_OBJECT

public:
    // Moves itself to the thread and starts it.
    explicit MessageWorker(QThread *thread);

    // GUI thread: hands the element over as text.
    void submit(const QDomElement &element);
    // GUI thread: an element's text parsed again (a secure message kept
    // until the keys to read it came).
    void submitText(const QByteArray &elementText);
    // GUI thread: a pulled record's tree with the status the server gave
    // it, read on the worker thread after what was handed in before and let
    // go there (see PulledTrees).
    void submitElement(const PulledElement &element, int serverStatus);

    // GUI thread: the parsed messages, oldest first; those parsed later come
    // with messagesReady again.
    ParsedMessages takeParsed();
    // GUI thread: taken messages this thread is done with; they (and their
    // element trees) are freed on the worker thread.
    void release(ParsedMessages messages);
    // GUI thread: the account signed out. What was handed in before is
    // dropped, parsed or not, so that none of it reaches the stores the
    // next account opens.
    void forgetSession();

    // The parse of one element's text; an unreadable text gives an empty
    // message. Any thread.
    static QSharedPointer<ChatMessage> parseElementText(const QByteArray &text);

signals:
    // Parsed messages wait to be taken: sent once for all that gather until
    // the next take.
    void messagesReady();

private:
    // GUI thread: one more hand-in is on its way to the worker thread.
    quint64 handIn();
    // Worker thread: kept unless the session it was handed in for ended.
    void keep(const QSharedPointer<ChatMessage> &parsed, quint64 session);

    QMutex m_parsedLock;
    ParsedMessages m_parsed;
    // messagesReady was sent and the take it asks for has not come yet.
    bool m_announced = false;
    // Handed in and not parsed yet.
    int m_unparsed = 0;
    // Counts the sessions ended; read when a hand-in is made and again,
    // under the lock, when its parse is kept.
    std::atomic<quint64> m_sessionsEnded{0};
};

}  // namespace Xmpp
