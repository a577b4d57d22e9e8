#include "xmpp/session/pagemessages.h"

#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"

#include <QDomDocument>

namespace Xmpp {

Message *storedPageMessage(const std::string &text)
{
    QDomDocument document;
    if (!document.setContent(QByteArray::fromStdString(text), true))
        return nullptr;
    ChatMessage stanza;
    stanza.parse(document.documentElement());
    const QString uniqueId = stanza.msgId();
    if (uniqueId.isEmpty())
        return nullptr;
    XmppMessageStorage *store = XmppMessageStorage::instance();
    Message *message = store->message(uniqueId);
    if (!message) {
        message = new Message(uniqueId);
        message->parse(&stanza);
        if (XmppManager::isCustomerServicePeer(message->src())) {
            message->setSrc(XmppManager::customerServiceName());
            message->setWith(XmppManager::customerServiceName());
        }
        if (message->src() == XmppManager::currentUsername()) {
            message->setDir(Message::Send);
            message->setState(Message::Success);
        }
    }
    store->insert(uniqueId, message);
    return message;
}

QVector<Message *> storedPageMessages(const google::protobuf::RepeatedPtrField<std::string> &texts)
{
    QVector<Message *> messages;
    messages.reserve(texts.size());
    for (const std::string &text : texts) {
        if (Message *message = storedPageMessage(text))
            messages << message;
    }
    return messages;
}

}  // namespace Xmpp
