#include "xmpp/messaging/messageworker.h"

#include "core/path_helpers.h"
#include "xmpp/model/chatmessage.h"

#include <QDomDocument>
#include <QXmlStreamReader>
#include <QThread>

namespace Xmpp {

MessageWorker::MessageWorker(QThread *thread)
{
    moveToThread(thread);
    connect(this, &MessageWorker::handleChatElementString, this, &MessageWorker::onHandleChatElementString);
    thread->start(QThread::InheritPriority);
}

void MessageWorker::submit(const QDomElement &element) { emit handleChatElementString(App::xmlBytes(element)); }

QSharedPointer<ChatMessage> MessageWorker::parseElementText(const QByteArray &text)
{
    QSharedPointer<ChatMessage> message(new ChatMessage);
    QDomDocument document;
    // The stream reader builds the tree in a fraction of the time the
    // older SAX reader behind setContent(QByteArray) takes.
    QXmlStreamReader reader(text);
    document.setContent(&reader, true);
    message->parse(document.documentElement());
    return message;
}

void MessageWorker::onHandleChatElementString(const QByteArray &eleString)
{
    const QSharedPointer<ChatMessage> parsed = parseElementText(eleString);
    bool announce = false;
    {
        QMutexLocker lock(&m_parsedLock);
        m_parsed.append(parsed);
        announce = !m_announced;
        m_announced = true;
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

}  // namespace Xmpp
