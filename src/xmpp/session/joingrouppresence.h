#pragma once

#include "kxmpp/kxmpppresence.h"

#include <QString>

namespace Xmpp {

// The available presence that enters a group's room as nick and asks for
// the room's history since a point in time (a text the caller formatted).
class JoinGroupPresence : public KXmppPresence
{
public:
    JoinGroupPresence(const QString &room, const QString &nick, const QString &since);
};

}  // namespace Xmpp
