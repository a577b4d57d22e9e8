#pragma once

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>

class QDomElement;
class QThread;

namespace Xmpp {

class ChatMessage;

// Parses and decrypts received chat elements on the worker thread; each
// element crosses as its UTF-8 text and comes back as a parsed message,
// in arrival order.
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
    void submitText(const QByteArray &elementText) { emit handleChatElementString(elementText); }

    // The parse of one element's text; an unreadable text gives an empty
    // message. Any thread.
    static QSharedPointer<ChatMessage> parseElementText(const QByteArray &text);

signals:
    void handleChatElementString(const QByteArray &eleString);
    void receiveChatMessage(const QSharedPointer<Xmpp::ChatMessage> &out);

private slots:
    void onHandleChatElementString(const QByteArray &eleString);
};

}  // namespace Xmpp
