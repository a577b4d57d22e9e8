#pragma once

class QString;

namespace Xmpp {

class ChatMessage;

// Whether a received "translate_atten_msg" speaks for its sender: the
// messages it names (its message id and the id in its body) that are stored
// belong to the chat it comes from and are the sender's own, or, in a group,
// the sender is the group's owner or a manager; the message of its message id
// must be stored. The chat it comes from: the sending user, another device's
// conversation, or the room it is relayed from. Sets peer to that chat; false,
// with a log line, for any other stanza.
bool attentionTranslationAccepted(const ChatMessage &msg, QString *peer);

}  // namespace Xmpp
