#include "xmpp/messaging/messageworker.h"

#include "core/logs.h"
#include "core/path_helpers.h"
#include "kxmpp/kxmppelementreader.h"
#include "xmpp/model/chatmessage.h"

#include <QDomElement>
#include <QThread>

namespace Xmpp {

namespace {

// The most parsed messages held back for those still to be parsed: as many
// as the GUI thread files in one run.
constexpr int kGatherLimit = 100;

}  // namespace

MessageWorker::MessageWorker(QThread *thread)
{
    moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

void MessageWorker::submit(const QDomElement &element) { submitText(App::xmlBytes(element)); }

void MessageWorker::submitText(const QByteArray &elementText)
{
    QMetaObject::invokeMethod(
        this, [this, elementText, session = handIn()] { keep(parseElementText(elementText), session); },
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

void MessageWorker::submitElement(const PulledElement &element, int serverStatus)
{
    // The call holds the tree until it has run; letting go of it then hands
    // the tree back to its page's thread.
    QMetaObject::invokeMethod(
        this,
        [this, element, serverStatus, session = handIn()] {
            QSharedPointer<ChatMessage> parsed(new ChatMessage);
            parsed->parse(*element);
            parsed->setServerStatus(serverStatus);
            keep(parsed, session);
        },
        Qt::QueuedConnection);
}

quint64 MessageWorker::handIn()
{
    QMutexLocker lock(&m_parsedLock);
    ++m_unparsed;
    return m_sessionsEnded.load();
}

void MessageWorker::keep(const QSharedPointer<ChatMessage> &parsed, quint64 session)
{
    bool announce = false;
    {
        QMutexLocker lock(&m_parsedLock);
        --m_unparsed;
        if (session == m_sessionsEnded.load())
            m_parsed.append(parsed);
        // Whatever this one was, those kept before it may wait for it.
        announce = !m_announced && !m_parsed.isEmpty() && (m_unparsed == 0 || m_parsed.size() >= kGatherLimit);
        m_announced = m_announced || announce;
    }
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
    // The call holds the last references: the messages, made on the worker
    // thread, are freed there.
    QMetaObject::invokeMethod(
        this, [held = std::move(messages)]() mutable { held.clear(); }, Qt::QueuedConnection);
}

}  // namespace Xmpp
