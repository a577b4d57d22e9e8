#include "xmpp/session/sessionaddresses.h"

#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"


namespace Xmpp {

namespace {

QString serviceJid(const QString &name, const char *service, const QString &domain)
{
    if (!isAddressablePeerName(name))
        return QString();
    return name + QLatin1Char('@') + QLatin1String(service) + QLatin1Char('.') + domain;
}

}  // namespace

bool isAddressablePeerName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('@') || c == QLatin1Char('/') || c.isSpace())
            return false;
    }
    return true;
}

QString botJid(const QString &name, const QString &domain) { return serviceJid(name, "bot", domain); }

QString channelJid(const QString &name, const QString &domain) { return serviceJid(name, "channel", domain); }

QString groupRoomJid(const QString &name, const QString &domain) { return serviceJid(name, "conference", domain); }

QString dotJoin(const QString &first, const QString &second)
{
    return isAddressablePeerName(first) ? first + QLatin1Char('.') + second : QString();
}

QString appServerUrl(const QString &path)
{
    const XmppServerInfo *server = XmppServerInfo::instance();
    QString url = QStringLiteral("https://") + server->appServerIp;
    if (server->appServerHttpPort != 0)
        url += QStringLiteral(":%1").arg(server->appServerHttpPort);
    return url + path;
}

}  // namespace Xmpp
