#pragma once

#include "xmpp/model/message.h"

#include <QString>

#include <memory>

namespace Xmpp {

class ChatMessage;

// A message of the group's own chat.
bool isMessageOfGroup(const Message &message, const QString &group);

// A new message of the group made from a stanza the server keeps for it (a
// record of its attention or pinned pages); the user's own one was sent and
// delivered. Null when the stanza does not read or is of another chat, and
// then nothing of it stays stored: members pick their message ids, and what
// the parse wrote would come back later as the held message of that id.
std::unique_ptr<Message> groupMessageFromPage(ChatMessage &stanza, const QString &group);

}  // namespace Xmpp
