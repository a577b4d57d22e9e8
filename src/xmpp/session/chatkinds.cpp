#include "xmpp/session/chatkinds.h"

#include "xmpp/session/xmppmanager.h"

#include "core/logs.h"
#include "core/text_checks.h"

#include <QStringList>

namespace Xmpp {

namespace {

const QString kFixedCustomerService = QStringLiteral("customerservice");

}  // namespace

bool isBotPeerName(const QString &name)
{
    return name.startsWith(QLatin1String("bot_"));
}

bool isChannelPeerName(const QString &name)
{
    return !name.isEmpty() && !App::isUserIdString(name) && !App::isUserIdPairString(name) && !isBotPeerName(name)
           && name != kFixedCustomerService;
}

int uploadTokenChatType(const QString &receiver)
{
    if (App::isUserIdString(receiver))
        return SchemaSingleChat;
    if (App::isUserIdPairString(receiver))
        return SchemaGroupChat;
    if (!receiver.isEmpty() && receiver == XmppManager::customerServiceName())
        return SchemaSingleChat;
    if (isBotPeerName(receiver))
        return SchemaBotChat;
    if (isChannelPeerName(receiver))
        return SchemaChannelChat;
    return -1;
}

int seaweedChatType(const QString &peer)
{
    if (isBotPeerName(peer))
        return SchemaBotChat;
    if (isChannelPeerName(peer) && peer != XmppManager::customerServiceName())
        return SchemaChannelChat;
    return SchemaSingleChat;
}

QString sessionPeerName(const QString &sessionId)
{
    const QStringList parts = sessionId.split(QLatin1Char('_'));
    if (parts.size() == 2)
        return parts[1] == kFixedCustomerService ? XmppManager::customerServiceName() : parts[1];
    if (parts.size() == 3)
        return parts[1] + QLatin1Char('_') + parts[2];
    return QString();
}

QString ownSessionPeerName(const QString &sessionId)
{
    const QString me = XmppManager::currentUsername();
    if (me.isEmpty() || !sessionId.startsWith(me + QLatin1Char('_'))) {
        LOG_WARNING(QStringLiteral("session notice for %1 ignored: not a session of this account").arg(sessionId));
        return QString();
    }
    return sessionPeerName(sessionId);
}

}  // namespace Xmpp
