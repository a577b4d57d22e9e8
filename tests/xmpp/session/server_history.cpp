#include "server_history.h"

#include "devserver/org_rig.h"

#include <QJsonArray>
#include <QXmlStreamWriter>

QString historyTemplate(const QString &to, const QString &chatType)
{
    Xmpp::ChatMessage message = textMessage(to, chatType, QStringLiteral("template"), QStringLiteral("hello"));
    message.setSecurity(QStringLiteral("plain"));
    message.setWith(to);
    message.setImMsgType(QStringLiteral("text"));
    message.setTimestamp(QStringLiteral("1"));
    QString xml;
    QXmlStreamWriter writer(&xml);
    message.toXml(&writer);
    return xml;
}

int lastReceivedRow(DevServer &server)
{
    int last = 0;
    for (const QJsonValue &row : server.rows(QStringLiteral("received")))
        last = qMax(last, row.toObject().value("n").toInt());
    return last;
}
