#pragma once

#include "xmpp/model/ackmessage.h"

#include <memory>
#include <vector>

namespace Xmpp {

// Server receipts written out together: each is its own stanza on the wire,
// as if sent one after the other, but the stream writes, logs and flushes
// them once. A burst of received messages would otherwise cost a write and
// a traffic-log line of its own per receipt.
class AckBatch : public KXmppStanza
{
public:
    void append(std::unique_ptr<AckMessage> ack) { m_acks.push_back(std::move(ack)); }
    const std::vector<std::unique_ptr<AckMessage>> &acks() const { return m_acks; }

    // Each receipt in turn, in the order appended.
    void toXml(QXmlStreamWriter *writer) const override;

private:
    std::vector<std::unique_ptr<AckMessage>> m_acks;
};

}  // namespace Xmpp
