#pragma once

#include "kxmpp/kxmppmessage.h"

class QDomElement;

namespace Xmpp {

// The server receipt: incoming, the server's acknowledgement of a stanza it
// accepted; outgoing, the client's acknowledgement of an item the server
// pushed, sent to the receipt service:
//   <message id=".." to="serverreceipts.<domain>"><received xmlns=".." id=".."/></message>
class AckMessage : public KXmppMessage
{
public:
    AckMessage() = default;

    // The element has a child element named "received".
    static bool isServerReceipt(const QDomElement &element);

    QString receiptId() const { return m_receiptId; }
    void setReceiptId(const QString &id) { m_receiptId = id; }
    QString receiptTimestamp() const { return m_receiptTimestamp; }

    // The common stanza attributes and the id and timestamp of "received".
    void parse(const QDomElement &element) override;
    // A stanza without an id is written with a fresh UUID (not kept).
    void toXml(QXmlStreamWriter *writer) const override;

private:
    QString m_receiptId;
    QString m_receiptTimestamp;
};

}  // namespace Xmpp
