/*
 * Builds and recognises pings: the constructor fixes the type to get, and isPingIq() and the
 * writer share one namespace constant, so a ping written here is also recognised here.
 */
#include "kxmpp/kxmpppingiq.h"

#include "kxmpp/kxmpputils.h"

#include "kxmpp/kxmppxmlwriting.h"

#include <QDomElement>

namespace {
const char ns_ping[] = "urn:xmpp:ping";
}

KXmppPingIq::KXmppPingIq()
    : KXmppIq(KXmppIq::Get)
{
}

bool KXmppPingIq::isPingIq(const QDomElement &element)
{
    return element.attribute(QStringLiteral("type")) == QLatin1String("get")
        && !KXmppUtils::childElement(element, QStringLiteral("ping"), ns_ping).isNull();
}

void KXmppPingIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    KXmppXmlWriting::writeEmptyNamespaced(writer, QStringLiteral("ping"), ns_ping);
}
