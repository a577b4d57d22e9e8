/*
 * Reads a stanza of a group's record page into a new Message, checks that it belongs to that group
 * and marks the account's own messages as sent.
 */
#include "xmpp/model/grouppagemessage.h"

#include "xmpp/model/chatmessage.h"
#include "xmpp/model/sessioncontext.h"

namespace Xmpp {

bool isMessageOfGroup(const Message &message, const QString &group)
{
    return message.chatType() == Message::GroupChat && message.with() == group;
}

std::unique_ptr<Message> groupMessageFromPage(ChatMessage &stanza, const QString &group)
{
    auto message = std::make_unique<Message>(stanza.msgId());
    if (!message->parse(&stanza))
        return nullptr;
    if (!isMessageOfGroup(*message, group)) {
        message->removeAllProperties();
        return nullptr;
    }
    // Comes after the group check, so only a message that is kept is changed.
    if (message->src() == Session::currentUsername()) {
        message->setDir(Message::Send);
        message->setState(Message::Success);
    }
    return message;
}

}  // namespace Xmpp
