#pragma once

class HistoryItemBase;

namespace Xmpp {
class Message;
}  // namespace Xmpp

// The attention row of a stored message, without a parent; null for a null
// or burn-after-reading message and for a kind the panel does not show.
HistoryItemBase* createAttentionNode(Xmpp::Message* message);
