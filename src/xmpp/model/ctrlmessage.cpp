/*
 * Shared groundwork of the control stanzas: copying a received stanza, stamping the time, reading
 * and writing the JSON body, and deciding whether the sender may say what the stanza says.
 * Acceptance works on m_peer and m_messageIds, so these must be filled before acceptForPeer or
 * keepWrittenBy is called. A refusal empties them and is final, as nothing sets m_accepted back to
 * true. A foreign message id is dropped on its own and does not refuse the stanza.
 */
#include "xmpp/model/ctrlmessage.h"

#include "core/log_text.h"
#include "core/logs.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/message.h"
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
    // One clock reading serves both fields, so the text and the milliseconds name the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    if (withTime)
        setTime(now.toString(Qt::TextDate));
    setTimestamp(QString::number(now.toMSecsSinceEpoch()));
}

void CtrlMessage::setJsonBody(const QJsonObject &object)
{
    setBody(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// A body that is not JSON, or holds an array at its top, gives an empty object.
QJsonObject CtrlMessage::jsonBody() const { return QJsonDocument::fromJson(body().toUtf8()).object(); }

QString CtrlMessage::fromUser() const { return userAtServer(from()); }

bool CtrlMessage::fromOwnAccount() const
{
    const QString me = Session::currentUsername();
    // fromUser() is empty for a sender that is no user; without the first test it would equal an
    // empty account name before sign-in.
    return !me.isEmpty() && fromUser() == me;
}

bool CtrlMessage::fromService(const QString &service) const
{
    // While the domain is unknown no sender counts as a service.
    return !serverDomain().isEmpty() && bareJid(from()) == serviceAddress(service);
}

void CtrlMessage::refuse(const QString &reason)
{
    m_accepted = false;
    m_peer.clear();
    m_sender.clear();
    m_messageIds.clear();
    LOG_WARNING(QStringLiteral("control message %1 (%2) from %3 refused: %4")
                    .arg(Logs::peerText(msgId()), Logs::peerText(ctrlMsgType()), Logs::peerText(from()), reason));
}

void CtrlMessage::acceptForPeer()
{
    // An earlier refusal has already logged its reason and emptied the members.
    if (!m_accepted)
        return;
    if (m_peer.isEmpty()) {
        refuse(QStringLiteral("the sender is no peer of this account"));
        return;
    }
    keepIdsWhose(QStringLiteral("with"), m_peer, QStringLiteral("of another conversation"));
}

void CtrlMessage::keepWrittenBy(const QString &author)
{
    keepIdsWhose(QStringLiteral("src"), author, QStringLiteral("written by another"));
}

void CtrlMessage::keepIdsWhose(const QString &property, const QString &value, const QString &otherwise)
{
    QStringList kept;
    for (const QString &id : qAsConst(m_messageIds)) {
        const QVariant stored = Message::valueByIDAndValueName(id, property, false);
        // An id with no stored value is kept, since nothing speaks against it. With the peer "u1",
        // ids stored with "u1" or not stored stay, and one stored with "u2" goes.
        if (stored.isValid() && stored.toString() != value) {
            LOG_WARNING(QStringLiteral("control message %1 (%2) from %3 names message %4 %5, ignored")
                            .arg(Logs::peerText(msgId()), Logs::peerText(ctrlMsgType()), Logs::peerText(from()),
                                 Logs::peerText(id), otherwise));
            continue;
        }
        kept.append(id);
    }
    m_messageIds = kept;
}

QStringList jsonStrings(const QJsonValue &array)
{
    QStringList texts;
    // Going through QVariant also turns numbers into text: ["a", 5] gives "a" and "5", where
    // QJsonValue::toString() would give an empty text for 5. A value that is no array gives an
    // empty list.
    for (const QJsonValue &value : array.toArray())
        texts.append(value.toVariant().toString());
    return texts;
}

}  // namespace Xmpp
