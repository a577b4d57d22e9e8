#include "xmpp/iq/xmpptrackingextension.h"

#include "kxmpp/kxmppclient.h"

namespace Xmpp {

XmppTrackingExtension::XmppTrackingExtension(QObject *parent)
    : KXmppClientExtension(parent),
      m_tracker([this](const KXmppStanza &stanza) { return client() && client()->sendPacket(stanza); })
{
}

XmppTrackingExtension::~XmppTrackingExtension() = default;

void XmppTrackingExtension::setClient(KXmppClient *client)
{
    KXmppClientExtension::setClient(client);
    setPaused(client->state() != KXmppClient::ConnectedState);
    connect(client, &KXmppClient::connected, this, [this] { setPaused(false); });
    connect(client, &KXmppClient::disconnected, this, [this] { setPaused(true); });
}

}  // namespace Xmpp
