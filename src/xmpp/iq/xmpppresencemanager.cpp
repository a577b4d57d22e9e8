#include "xmpp/iq/xmpppresencemanager.h"

#include "xmpp/model/ackmessage.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppconfiguration.h"
#include "kxmpp/kxmpppresence.h"
#include "kxmpp/kxmpputils.h"

#include <QDomElement>

namespace Xmpp {

XmppPresenceManager::XmppPresenceManager(QObject *parent)
    : XmppTrackingExtension(parent)
{
}

XmppPresenceManager::~XmppPresenceManager() = default;

bool XmppPresenceManager::send(KXmppPresence *presence, int timeoutSeconds, int retries,
                               const XmppPresenceReceiver &receiver)
{
    std::unique_ptr<KXmppStanza> owned(presence);
    return tracker().send(std::move(owned), timeoutSeconds, retries, [receiver](int result, KXmppStanza &stanza) {
        if (receiver)
            (*receiver)(result, stanza.id());
    });
}

bool XmppPresenceManager::handleStanza(const QDomElement &element)
{
    if (element.tagName() == QLatin1String("presence"))
        return m_notices.route(element);
    if (element.tagName() != QLatin1String("message") || !AckMessage::isServerReceipt(element))
        return false;
    // Only the server's receipt service ends a presence task; a receipt
    // forged by a peer would otherwise stop its resends.
    const QString from = element.attribute(QStringLiteral("from"));
    const QString domain = client()->configuration().domain();
    if (!KXmppUtils::sameJid(from, QStringLiteral("serverreceipts.") + domain) && !KXmppUtils::sameJid(from, domain))
        return false;
    AckMessage receipt;
    receipt.parse(element);
    if (tracker().isWaiting(receipt.receiptId()))
        tracker().finish(receipt.receiptId(), XmppResultSuccess);
    return false;
}

}  // namespace Xmpp
