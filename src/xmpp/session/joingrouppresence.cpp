/*
 * Builds the presence that enters a multi-user chat room, with a history element inside the MUC
 * extension that limits the replayed messages to those since the given time.
 */
#include "xmpp/session/joingrouppresence.h"

#include "kxmpp/kxmppelement.h"

namespace Xmpp {

JoinGroupPresence::JoinGroupPresence(const QString &room, const QString &nick, const QString &since)
{
    setType(KXmppPresence::Available);
    // In MUC the resource part of the address is the nickname wanted in the room.
    setTo(room + QLatin1Char('/') + nick);
    KXmppElement history;
    history.setTagName(QStringLiteral("history"));
    history.setAttribute(QStringLiteral("since"), since);
    KXmppElement muc;
    muc.setTagName(QStringLiteral("x"));
    muc.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://jabber.org/protocol/muc"));
    muc.appendChild(history);
    setExtensions({muc});
}

}  // namespace Xmpp
