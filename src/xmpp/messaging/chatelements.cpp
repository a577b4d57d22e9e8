#include "xmpp/messaging/chatelements.h"

#include <QDomElement>
#include <QString>

namespace Xmpp {

bool isChatElement(const QDomElement &element)
{
    const QString type = element.attribute(QStringLiteral("type"));
    return (type == QLatin1String("chat") || type == QLatin1String("groupchat") || type == QLatin1String("error"))
           && !element.attribute(QStringLiteral("id")).isEmpty();
}

bool isKnownChatType(const QString &chatType)
{
    return chatType == QLatin1String("single") || chatType == QLatin1String("group")
           || chatType == QLatin1String("channel") || chatType == QLatin1String("bot");
}

}  // namespace Xmpp
