#include "xmpp/messaging/messageworker.h"

#include "core/logs.h"
#include "core/path_helpers.h"
#include "kxmpp/kxmppelementreader.h"
#include "xmpp/model/chatmessage.h"

#include <QDomElement>
#include <QThread>

#include <algorithm>
#include <vector>

namespace Xmpp {

namespace {

// The most parsed messages held back for those still to be parsed: as many
// as the GUI thread files in one run.
constexpr int kGatherLimit = 100;

// A catch-up's secure bodies keep pace with its pages on three; more would
// take the cores the GUI thread and the page's thread run on.
int parserCount() { return std::clamp(QThread::idealThreadCount() - 1, 1, 3); }

}  // namespace

MessageWorker::MessageWorker(QThread *thread)
{
    m_parsers.setMaxThreadCount(parserCount());
    moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

MessageWorker::~MessageWorker()
{
    m_parsers.clear();
    m_parsers.waitForDone();
}

void MessageWorker::submit(const QDomElement &element) { submitText(App::xmlBytes(element)); }

void MessageWorker::submitText(const QByteArray &elementText)
{
    QMetaObject::invokeMethod(
        this,
        [this, elementText, session = handIn()] { finished(m_nextPlace++, {parseElementText(elementText), session}); },
        Qt::QueuedConnection);
}

QSharedPointer<ChatMessage> MessageWorker::parseElementText(const QByteArray &text)
{
    QSharedPointer<ChatMessage> message(new ChatMessage);
    // The stream's own tokenizer builds the tree faster than the DOM's
    // readers, and refuses what the stream would.
    KXmppElementReader reader;
    const QDomElement element = reader.read(text);
    if (element.isNull())
        LOG_WARNING(QStringLiteral("a stanza's text is refused: %1").arg(reader.errorString()));
    message->parse(element);
    return message;
}

void MessageWorker::submitElement(const PulledElement &element, int serverStatus, std::optional<Place> place)
{
    // The call holds the tree until it has run, or a parser thread until it
    // has read the secure fields; letting go of it then hands the tree back
    // to its page's thread.
    const quint64 session = place ? place->session : handIn();
    QMetaObject::invokeMethod(
        this,
        [this, element, serverStatus, place, session] {
            read(element, serverStatus, place ? *place : Place{m_nextPlace++, session});
        },
        Qt::QueuedConnection);
}

void MessageWorker::readPulled(const PulledElement &element, int serverStatus)
{
    read(element, serverStatus, keepPlace());
}

MessageWorker::Place MessageWorker::keepPlace()
{
    const quint64 session = handIn();
    return {m_nextPlace++, session};
}

void MessageWorker::skip(Place place) { finished(place.place, {QSharedPointer<ChatMessage>(), place.session}); }

void MessageWorker::read(const PulledElement &element, int serverStatus, Place place)
{
    QSharedPointer<ChatMessage> parsed(new ChatMessage);
    const bool secureLeft = parsed->parseUpToSecureFields(*element);
    parsed->setServerStatus(serverStatus);
    if (!secureLeft) {
        finished(place.place, {parsed, place.session});
        return;
    }
    m_parsers.start([this, parsed, element, place] {
        parsed->parseSecureFields(*element);
        finished(place.place, {parsed, place.session});
    });
}

quint64 MessageWorker::handIn()
{
    QMutexLocker lock(&m_parsedLock);
    ++m_unparsed;
    return m_sessionsEnded.load();
}

void MessageWorker::finished(quint64 place, Parsed parsed)
{
    // Freed once the lock is let go.
    std::vector<Parsed> dropped;
    bool announce = false;
    {
        QMutexLocker lock(&m_parsedLock);
        m_ahead.emplace(place, std::move(parsed));
        for (auto next = m_ahead.begin(); next != m_ahead.end() && next->first == m_nextInOrder;
             next = m_ahead.erase(next)) {
            ++m_nextInOrder;
            --m_unparsed;
            // A place left empty holds no message.
            if (next->second.session == m_sessionsEnded.load() && next->second.message)
                m_parsed.append(next->second.message);
            else
                dropped.push_back(std::move(next->second));
        }
        // Whatever went in order, those kept before it may wait for it.
        announce = !m_announced && !m_parsed.isEmpty() && (m_unparsed == 0 || m_parsed.size() >= kGatherLimit);
        m_announced = m_announced || announce;
    }
    dropped.clear();
    if (announce)
        emit messagesReady();
}

ParsedMessages MessageWorker::takeParsed()
{
    ParsedMessages taken;
    QMutexLocker lock(&m_parsedLock);
    taken.swap(m_parsed);
    m_announced = false;
    return taken;
}

void MessageWorker::forgetSession()
{
    ParsedMessages dropped;
    {
        QMutexLocker lock(&m_parsedLock);
        ++m_sessionsEnded;
        dropped.swap(m_parsed);
        m_announced = false;
    }
    release(std::move(dropped));
}

void MessageWorker::release(ParsedMessages messages)
{
    if (messages.isEmpty())
        return;
    // The call holds the last references: the messages are freed on the
    // worker thread, off the GUI thread.
    QMetaObject::invokeMethod(
        this, [held = std::move(messages)]() mutable { held.clear(); }, Qt::QueuedConnection);
}

}  // namespace Xmpp
