#pragma once

#include "support/dev_server.h"

#include <QDomDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

// A chat's history on both sides: the form of the organisation's stored
// messages, what the client holds, and the requests the organisation was
// sent, read back through its control requests.

// A plain text chat message as a peer's client sends it, the form of the
// server's stored history; without a destroy value it is one to burn after
// reading.
QString historyTemplate(const QString &to, const QString &chatType, const QString &destroy = QString(),
                        const QString &text = QStringLiteral("hello"));

namespace Xmpp {
class Message;
}

// A message the client holds, numbered as the server numbered it, filed in
// the message store; its time stamp 1000 + seqNo unless given.
Xmpp::Message *holdMessage(const QString &peer, const QString &id, quint64 seqNo, qint64 time = -1);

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
