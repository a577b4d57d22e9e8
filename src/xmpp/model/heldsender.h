#pragma once

#include <QString>

// Whether a stanza that carries the id of a held message comes from where
// that message was written. A peer chooses its message's id, so a second
// stanza with a held id may come from someone else, and its copy must not
// touch the held message.
namespace Xmpp {

class ChatMessage;
class Message;

// The address is the signed-in account's own (any of its devices).
bool isOwnAddress(const QString &from);
// The stanza comes from the held message's sender (and, in a group, its
// room).
bool isFromHeldSender(const ChatMessage &stanza, const Message &held);

}  // namespace Xmpp
