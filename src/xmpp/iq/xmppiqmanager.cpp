#include "xmpp/iq/xmppiqmanager.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmpputils.h"

#include <QDomElement>

namespace Xmpp {

XmppIqManager::XmppIqManager(QObject *parent)
    : XmppTrackingExtension(parent)
{
}

XmppIqManager::~XmppIqManager() = default;

bool XmppIqManager::send(KXmppIq *iq, int timeoutSeconds, int retries, const XmppIqReceiver &receiver,
                         bool *registered)
{
    std::unique_ptr<KXmppStanza> owned(iq);
    return tracker().send(std::move(owned), timeoutSeconds, retries, [receiver](int result, KXmppStanza &stanza) {
        if (receiver)
            (*receiver)(result, static_cast<const KXmppIq &>(stanza));
    }, registered);
}

bool XmppIqManager::handleStanza(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("iq"))
        return false;
    const QString type = element.attribute(QStringLiteral("type"));
    if (type != QLatin1String("result") && type != QLatin1String("error"))
        return false;
    const QString id = element.attribute(QStringLiteral("id"));
    auto *request = static_cast<KXmppIq *>(tracker().waiting(id));
    if (!request || !answersRequest(element, *request))
        return false;
    request->parse(element);
    tracker().finish(id, type == QLatin1String("result") ? XmppResultSuccess : XmppResultError);
    return true;
}

bool XmppIqManager::answersRequest(const QDomElement &element, const KXmppIq &request) const
{
    // Only the addressee answers: anyone else who guessed the id would
    // otherwise end the request with a reply of its choosing.
    const QString from = element.attribute(QStringLiteral("from"));
    const KXmppConfiguration &config = client()->configuration();
    const bool toOwnAccount = request.to().isEmpty() || KXmppUtils::sameJid(request.to(), config.jidBare());
    if (!toOwnAccount)
        return KXmppUtils::sameJid(from, request.to());
    return from.isEmpty() || KXmppUtils::sameJid(from, config.domain()) || KXmppUtils::sameJid(from, config.jidBare())
        || KXmppUtils::sameJid(from, config.jid());
}

}  // namespace Xmpp
