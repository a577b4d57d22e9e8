#include "xmpp/session/sessionaddresses.h"

#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"

#include <QStringList>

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

QString sessionPeerName(const QString &sessionId)
{
    const QStringList parts = sessionId.split(QLatin1Char('_'));
    if (parts.size() == 2) {
        if (parts[1] == QLatin1String("customerservice"))
            return XmppManager::customerServiceName();
        return parts[1];
    }
    if (parts.size() == 3)
        return parts[1] + QLatin1Char('_') + parts[2];
    return QString();
}

}  // namespace Xmpp
