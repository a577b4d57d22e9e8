#pragma once

#include <QString>

namespace Xmpp {

// A peer name that may stand in front of "@" in an address: not empty, and
// no "@", "/" or white space, which would point the stanza elsewhere.
bool isAddressablePeerName(const QString &name);

// The server-side addresses of a bot, a channel and a group's room, and two
// names joined by a dot; empty for a name that is not addressable.
QString botJid(const QString &name, const QString &domain);
QString channelJid(const QString &name, const QString &domain);
QString groupRoomJid(const QString &name, const QString &domain);
QString dotJoin(const QString &first, const QString &second);

// An HTTPS address on the application server of the server information:
// the HTTP port follows the host unless it is 0.
QString appServerUrl(const QString &path);

}  // namespace Xmpp
