/*
 * Supplies the defaults of an extension: no features, no identities, and a client pointer that is
 * null until setClient stores it, which neither takes ownership nor connects any signal.
 */
#include "kxmpp/kxmppclientextension.h"

#include "kxmpp/kxmppdiscoveryidentity.h"

KXmppClientExtension::KXmppClientExtension(QObject *parent)
    : KXmppLoggable(parent)
{
}

KXmppClientExtension::~KXmppClientExtension() = default;

QStringList KXmppClientExtension::discoveryFeatures() const
{
    return QStringList();
}

QList<KXmppDiscoveryIdentity> KXmppClientExtension::discoveryIdentities() const
{
    return QList<KXmppDiscoveryIdentity>();
}

void KXmppClientExtension::setClient(KXmppClient *client)
{
    m_client = client;
}

KXmppClient *KXmppClientExtension::client() const
{
    return m_client;
}
