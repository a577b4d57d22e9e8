#include "xmpp/model/ctrlmessage.h"

#include "core/logs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/sessioncontext.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace Xmpp {

CtrlMessage::CtrlMessage() { setPropType(kTypeCtrl); }

CtrlMessage::CtrlMessage(const QSharedPointer<ChatMessage> &received) : CtrlMessage()
{
    setFrom(received->from());
    setTo(received->to());
    setWith(received->with());
    setCtrlMsgType(received->ctrlMsgType());
    setMsgId(received->msgId());
    setBody(received->body());
    setTimestamp(received->timestamp());
}

void CtrlMessage::stampNow(bool withTime)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (withTime)
        setTime(now.toString(Qt::TextDate));
    setTimestamp(QString::number(now.toMSecsSinceEpoch()));
}

void CtrlMessage::setJsonBody(const QJsonObject &object)
{
    setBody(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QJsonObject CtrlMessage::jsonBody() const { return QJsonDocument::fromJson(body().toUtf8()).object(); }

QString CtrlMessage::fromUser() const { return jidUserPart(from().section(QLatin1Char('/'), 0, 0)); }

bool CtrlMessage::fromOwnAccount() const
{
    const QString me = Session::currentUsername();
    return !me.isEmpty() && from().section(QLatin1Char('/'), 0, 0) == bareJidOf(me);
}

bool CtrlMessage::fromService(const QString &service) const
{
    return !serverDomain().isEmpty() && from().section(QLatin1Char('/'), 0, 0) == serviceAddress(service);
}

void CtrlMessage::refuse(const QString &reason)
{
    m_accepted = false;
    m_peer.clear();
    m_sender.clear();
    m_messageIds.clear();
    LOG_WARNING(QStringLiteral("control message %1 (%2) from %3 refused: %4")
                    .arg(msgId(), ctrlMsgType(), from(), reason));
}

QStringList jsonStrings(const QJsonValue &array)
{
    QStringList texts;
    for (const QJsonValue &value : array.toArray())
        texts.append(value.toVariant().toString());
    return texts;
}

}  // namespace Xmpp
