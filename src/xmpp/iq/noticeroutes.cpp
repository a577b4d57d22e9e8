/*
 * Tries a pushed stanza against the routes in the order they were added and gives it to the first
 * one whose carrier it holds. For each route, carrierOf looks for the child element or property
 * and reads its text; route then adds the stanza and sender, asks the sender rule, and calls the
 * handler or logs a refusal.
 */
#include "xmpp/iq/noticeroutes.h"

#include "core/logs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/messageproperties.h"

#include "kxmpp/kxmppelement.h"
#include "kxmpp/kxmpputils.h"

namespace Xmpp {

bool fromServerDomain(const PushedNotice &notice)
{
    // Without the check for an empty domain, a notice with no sender would compare equal to it and
    // pass.
    const QString domain = serverDomain();
    return !domain.isEmpty() && notice.from.compare(domain, Qt::CaseInsensitive) == 0;
}

bool fromOneOf(const PushedNotice &notice, const QStringList &bareAddresses)
{
    if (notice.from.isEmpty())
        return false;
    // Cutting the resource lets a listed address match whichever of its clients sent the notice.
    const QString sender = KXmppUtils::jidToBareJid(notice.from);
    for (const QString &address : bareAddresses)
        if (!address.isEmpty() && KXmppUtils::sameJid(sender, address))
            return true;
    return false;
}

void NoticeRoutes::addElement(const QString &stanza, const QString &path, NoticeSenderRule accepts, Handler handle)
{
    m_routes.append({stanza, path, false, std::move(accepts), std::move(handle)});
}

void NoticeRoutes::addProperty(const QString &stanza, const QString &name, NoticeSenderRule accepts, Handler handle)
{
    m_routes.append({stanza, name, true, std::move(accepts), std::move(handle)});
}

bool NoticeRoutes::carrierOf(const Route &route, const QDomElement &stanza,
                             std::optional<MessageProperties> *properties, PushedNotice *notice) const
{
    if (!route.stanza.isEmpty() && stanza.tagName() != route.stanza)
        return false;
    if (!route.property) {
        const QString ns = customNamespace(route.key);
        // Only direct children are looked at, and the first one in the namespace is taken.
        for (QDomElement child = stanza.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            if (child.namespaceURI() == ns) {
                notice->carrier = child;
                notice->text = child.text().trimmed().toLatin1();
                return true;
            }
        return false;
    }
    const QDomElement holder = stanza.firstChildElement(QStringLiteral("properties"));
    if (holder.isNull())
        return false;
    // Read once per stanza, whatever the number of property routes.
    if (!properties->has_value()) {
        // The cache belongs to route and lasts for one stanza; emplace makes the empty object that
        // parse fills.
        properties->emplace();
        (*properties)->parse(KXmppElement(holder));
    }
    const MessageProperty property = (*properties)->property(route.key);
    // A property counts as carried only when it comes back under the name asked for.
    if (property.name() != route.key)
        return false;
    notice->carrier = holder;
    notice->text = property.value().trimmed().toLatin1();
    return true;
}

bool NoticeRoutes::route(const QDomElement &stanza) const
{
    std::optional<MessageProperties> properties;
    for (const Route &route : m_routes) {
        PushedNotice notice;
        if (!carrierOf(route, stanza, &properties, &notice))
            continue;
        notice.stanza = stanza;
        notice.from = stanza.attribute(QStringLiteral("from"));
        if (!route.accepts(notice)) {
            // The sender is the one thing a peer controls here; the payload
            // stays out of the log.
            LOG_WARNING(QStringLiteral("pushed notice %1 from %2 dropped: not an accepted sender")
                            .arg(route.key, notice.from));
            // A refusal ends the search too: a later route for the same carrier is not tried, so a
            // looser rule there cannot let the sender in.
            return true;
        }
        route.handle(notice);
        return true;
    }
    return false;
}

}  // namespace Xmpp
