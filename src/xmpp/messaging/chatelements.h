#pragma once

class QDomElement;
class QString;

namespace Xmpp {

// A chat element goes to the worker: a message of type chat, groupchat or
// error with a stanza id.
bool isChatElement(const QDomElement &element);
// The chat types a received message may have; others are dropped.
bool isKnownChatType(const QString &chatType);

}  // namespace Xmpp
