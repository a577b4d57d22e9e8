#pragma once

#include "support/dev_server.h"

#include <QDomDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// What the organisation stored and received, read back through its control
// requests: the form of its stored history and the requests it was sent.

// A plain text chat message as a peer's client sends it, the form of the
// server's stored history.
QString historyTemplate(const QString &to, const QString &chatType);

// The newest row of the "received" table; 0 for none.
int lastReceivedRow(DevServer &server);

// The requests of one element name (with "req" payloads) received after
// row n, each with its IQ id.
template <typename Request>
QList<QPair<QString, Request>> requestsAfter(DevServer &server, int n, const QString &element)
{
    QList<QPair<QString, Request>> found;
    for (const QJsonValue &row : server.rows(QStringLiteral("received"))) {
        const QJsonObject fields = row.toObject();
        if (fields.value("n").toInt() <= n)
            continue;
        QDomDocument stanza;
        if (!stanza.setContent(fields.value("stanza").toString(), true))
            continue;
        const QDomElement query = stanza.documentElement().firstChildElement(element);
        if (query.isNull())
            continue;
        const QByteArray bytes = QByteArray::fromBase64(query.firstChildElement("req").text().toLatin1());
        Request request;
        if (request.ParseFromArray(bytes.constData(), bytes.size()))
            found.append({stanza.documentElement().attribute("id"), request});
    }
    return found;
}
