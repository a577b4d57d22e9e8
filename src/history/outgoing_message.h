#pragma once

#include <QString>

namespace Xmpp {
class Message;
}  // namespace Xmpp

// The steps every new outgoing message takes before it is dispatched,
// whatever its kind. GUI thread.
namespace Outgoing {

// Quotes the stored message replyTo (its attachment for the file kinds, else
// its text); an id the store does not hold quotes nothing.
void quoteReplyTarget(Xmpp::Message* message, const QString& replyTo);

// Files the message at the end of the peer's chain in the store, which then
// owns it (also when it takes it into no chain).
void store(const QString& peerName, Xmpp::Message* message);

}  // namespace Outgoing
