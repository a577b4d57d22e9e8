#pragma once

#include "xmpp/model/message.h"

#include <QString>
#include <QStringList>

namespace Xmpp {
class XmppMessageStorage;
}  // namespace Xmpp

// The store side of the receipts, burns and deletions the server reports:
// which stored messages a report may touch and how a receipt changes one.
// A report names a peer; only messages of that peer's conversation are
// touched, so that a peer cannot reach another chat's messages by naming
// their ids. GUI thread.

// What a receipt did to the stored message.
struct ReceiptOutcome {
    enum class Message { Applied, Missing, OtherConversation };
    Message message = Message::Missing;
    // The read state is the receipt's now (it may have been already).
    bool readStateApplied = false;
    // A read receipt marked the message's media as read.
    bool mediaMarkedRead = false;
};

// A sent message's read state only rises and a received one's only falls;
// any receipt makes the message Success. A read receipt also marks its media
// read. Setters of a stored message write its entries.
ReceiptOutcome applyReceiptToStore(Xmpp::XmppMessageStorage& store, const QString& peerName,
                                   const QString& messageId, Xmpp::Message::ReadStatus state);

// The ids of the list whose stored message is in the peer's conversation,
// in list order.
QStringList messagesOfConversation(Xmpp::XmppMessageStorage& store, const QString& peerName,
                                   const QStringList& messageIds);
