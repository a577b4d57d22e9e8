/*
 * Writes held receipts back to back, with no enclosing element.
 */
#include "xmpp/model/ackbatch.h"

namespace Xmpp {

void AckBatch::toXml(QXmlStreamWriter *writer) const
{
    for (const std::unique_ptr<AckMessage> &ack : m_acks)
        ack->toXml(writer);
}

}  // namespace Xmpp
