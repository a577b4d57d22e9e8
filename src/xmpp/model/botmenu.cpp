#include "xmpp/model/botmenu.h"

#include "core/logs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace Xmpp {

QList<BotMenuButton> readBotMenu(const QString &json)
{
    QList<BotMenuButton> buttons;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    for (const QJsonValue &value : document.array()) {
        const QJsonObject item = value.toObject();
        const QJsonValue type = item.value(QStringLiteral("type"));
        if (!type.isDouble() || (type.toDouble() != BotMenuButton::Address && type.toDouble() != BotMenuButton::Text))
            continue;
        BotMenuButton button;
        button.name = item.value(QStringLiteral("name")).toString();
        button.content = item.value(QStringLiteral("content")).toString();
        button.kind = type.toDouble() == BotMenuButton::Text ? BotMenuButton::Text : BotMenuButton::Address;
        buttons << button;
    }
    return buttons;
}

BotMenuLink botMenuLink(const QString &content)
{
    static const QRegularExpression hasScheme(QStringLiteral("^[a-zA-Z]+://"));
    BotMenuLink link;
    link.url = hasScheme.match(content).hasMatch() ? content : QStringLiteral("http://") + content;
    const QString scheme = link.url.section(QLatin1Char(':'), 0, 0).toLower();
    const QUrl parsed(link.url, QUrl::StrictMode);
    if (scheme == QLatin1String(kOwnLinkScheme)) {
        link.target = BotMenuLink::Internal;
    } else if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && parsed.isValid()
               && !parsed.host().isEmpty()) {
        link.target = BotMenuLink::Web;
    } else {
        LOG_WARNING(QStringLiteral("bot menu address refused: scheme \"%1\" is not opened").arg(scheme.left(32)));
        link.target = BotMenuLink::Refused;
        link.url.clear();
    }
    return link;
}

}  // namespace Xmpp
