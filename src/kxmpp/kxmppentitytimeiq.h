#pragma once

#include "kxmpp/kxmppiq.h"

#include <QDateTime>

// The XEP-0202 entity-time IQ ("urn:xmpp:time"). A request carries only the
// empty "time" element; an answer the offset east of UTC and the UTC time.
class KXmppEntityTimeIq : public KXmppIq
{
public:
    using KXmppIq::KXmppIq;

    static bool isEntityTimeIq(const QDomElement &element);

    // Seconds east of UTC.
    int tzo() const { return m_tzo; }
    void setTzo(int tzo) { m_tzo = tzo; }
    QDateTime utc() const { return m_utc; }
    void setUtc(const QDateTime &utc) { m_utc = utc; }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    int m_tzo = 0;
    QDateTime m_utc;
};
