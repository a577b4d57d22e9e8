#pragma once

#include "xmpp/messaging/pulledtrees.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QThreadPool>
#include <QVector>

#include <atomic>
#include <map>
#include <optional>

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
//
// The worker thread reads each pulled record as it comes from its page's
// thread, while the GUI thread files those before it, and hands the
// deciphering of its secure fields, most of a secure message's parse, to a
// few parser threads; what they give back is put in arrival order again
// before anything is announced.
class MessageWorker : public QObject
{
    Q_OBJECT

public:
    // Moves itself to the thread and starts it.
    explicit MessageWorker(QThread *thread);
    // Parses not begun are dropped; those under way are waited for.
    ~MessageWorker() override;

    // GUI thread: hands the element over as text.
    void submit(const QDomElement &element);
    // GUI thread: an element's text parsed again (a secure message kept
    // until the keys to read it came).
    void submitText(const QByteArray &elementText);
    // A place in arrival order kept on the worker thread for a record that
    // the GUI thread has to look at first.
    struct Place
    {
        quint64 place = 0;
        quint64 session = 0;
    };
    // GUI thread: a pulled record's tree with the status the server gave
    // it, read on the worker thread after what was handed in before (or at
    // the place kept for it) and let go there (see PulledTrees).
    void submitElement(const PulledElement &element, int serverStatus, std::optional<Place> place = std::nullopt);
    // Worker thread: a pulled record straight from its page's thread, read
    // after what was handed in before.
    void readPulled(const PulledElement &element, int serverStatus);
    // Worker thread: keeps the next place in arrival order; it is filled by
    // submitElement or left empty by skip, and nothing after it is
    // announced until then.
    Place keepPlace();
    // Any thread: the kept place stays empty.
    void skip(Place place);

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
    struct Parsed
    {
        QSharedPointer<ChatMessage> message;
        quint64 session = 0;
    };

    // Any thread: one more hand-in is on its way to be read.
    quint64 handIn();
    // Worker thread: reads the record for its place, the secure fields on a
    // parser thread.
    void read(const PulledElement &element, int serverStatus, Place place);
    // Any thread: the parse of a place in arrival order is
    // done; it and those done behind it go on to be taken once every parse
    // before them is, each kept unless the session it was handed in for
    // ended.
    void finished(quint64 place, Parsed parsed);

    QMutex m_parsedLock;
    ParsedMessages m_parsed;
    // messagesReady was sent and the take it asks for has not come yet.
    bool m_announced = false;
    // Handed in and not yet put in order.
    int m_unparsed = 0;
    // Parses done ahead of one handed in before them, by place.
    std::map<quint64, Parsed> m_ahead;
    // The place of the next parse to go in order.
    quint64 m_nextInOrder = 0;
    // Worker thread only: the place the next parse gets.
    quint64 m_nextPlace = 0;
    // Counts the sessions ended; read when a hand-in is made and again,
    // under the lock, when its parse is kept.
    std::atomic<quint64> m_sessionsEnded{0};
    // Last, so that its threads stop before what they use goes.
    QThreadPool m_parsers;
};

}  // namespace Xmpp
