/*
 * Supplies both sides of a chat's history for the tests: the XML of a message as the server would
 * store it, and messages filed directly in the client's store. The row lookup gives a mark in the
 * server's record of requests, after which newer ones can be picked out.
 */
#include "server_history.h"

#include "devserver/org_rig.h"

#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"

#include <QJsonArray>
#include <QXmlStreamWriter>

QString historyTemplate(const QString &to, const QString &chatType, const QString &destroy, const QString &text)
{
    Xmpp::ChatMessage message = textMessage(to, chatType, QStringLiteral("template"), text);
    message.setSecurity(QStringLiteral("plain"));
    message.setWith(to);
    message.setImMsgType(QStringLiteral("text"));
    message.setTimestamp(QStringLiteral("1"));
    if (!destroy.isEmpty())
        message.setDestroy(destroy);
    QString xml;
    QXmlStreamWriter writer(&xml);
    message.toXml(&writer);
    return xml;
}

Xmpp::Message *holdMessage(const QString &peer, const QString &id, quint64 seqNo, qint64 time)
{
    auto *message = new Xmpp::Message(id);
    // An underscore in the peer marks a group: "u1_2" gets sender u1002 and GroupChat, while
    // "u1003" is its own sender in a SingleChat.
    const bool group = peer.contains(QLatin1Char('_'));
    message->setWith(peer);
    message->setSrc(group ? QStringLiteral("u1002") : peer);
    message->setChatType(group ? Xmpp::Message::GroupChat : Xmpp::Message::SingleChat);
    message->setDir(Xmpp::Message::Recv);
    message->setType(Xmpp::Message::Text);
    message->setState(Xmpp::Message::Success);
    // Any negative time selects the default, so seqNo 5 gives "1005".
    message->setTimestamp(QString::number(time < 0 ? qint64(1000 + seqNo) : time));
    message->setSeqNo(seqNo);
    message->setLocalUpdateTime(0);
    Xmpp::XmppMessageStorage::instance()->addMessage(peer, message);
    return message;
}

int lastReceivedRow(DevServer &server)
{
    // Starts at 0, which is also the answer for an empty table.
    int last = 0;
    for (const QJsonValue &row : server.rows(QStringLiteral("received")))
        last = qMax(last, row.toObject().value("n").toInt());
    return last;
}
