/*
 * Builds and reads the control messages of calls. For an outgoing message the base constructor
 * sets address, kind and time, and the concrete class then writes the JSON body, because it alone
 * knows the extra members. An incoming message is parsed by the base first, which also compares
 * the caller with the sender; derived constructors that have members of their own ask isAccepted()
 * before reading them.
 */
#include "xmpp/model/voipmessages.h"

#include "xmpp/model/addressing.h"

#include <QJsonArray>

namespace Xmpp {

QString VoipCtrlMessage::callerUserId(const QString &caller)
{
    // The cut at "@" has to come first: in "sip:1001@host:5060" the last colon belongs to the
    // port, and cutting there first would yield "5060". In this order the text becomes "sip:1001",
    // then "1001", and finally "u1001". An empty caller yields "u".
    QString id = caller.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(':'), -1);
    if (!id.startsWith(QLatin1Char('u')))
        id.prepend(QLatin1Char('u'));
    return id;
}

VoipCtrlMessage::VoipCtrlMessage(const QString &kind, const QString &peer, const QString &callId,
                                 const QString &caller, const QStringList &callees)
    : m_callId(callId), m_caller(caller), m_callees(callees)
{
    m_peer = peer;
    setType(Chat);
    setTo(bareJidOf(peer));
    setWith(bareJidOf(peer));
    setCtrlMsgType(kind);
    stampNow(false);
}

VoipCtrlMessage::VoipCtrlMessage(const QSharedPointer<ChatMessage> &received)
    : CtrlMessage(received)
{
    const QJsonObject object = jsonBody();
    m_callId = object.value(QLatin1String("callId")).toString();
    m_caller = object.value(QLatin1String("caller")).toString();
    m_callees = jsonStrings(object.value(QLatin1String("callees")));
    m_peer = jidUserPart(with());
    // Messages from the own account skip the comparison, so their caller may be someone else.
    // Otherwise a message from u1001 passes with caller "1001" or "u1001", while "1002" is refused
    // and its call data emptied; m_peer stays set.
    if (!fromOwnAccount() && (fromUser().isEmpty() || callerUserId(m_caller) != fromUser())) {
        refuse(QStringLiteral("the caller is not the sender"));
        m_callId.clear();
        m_caller.clear();
        m_callees.clear();
    }
}

QJsonObject VoipCtrlMessage::bodyMembers() const
{
    return {{QStringLiteral("callId"), m_callId},
            {QStringLiteral("caller"), m_caller},
            {QStringLiteral("callees"), QJsonArray::fromStringList(m_callees)}};
}

VoipCallMessage::VoipCallMessage(const QString &peer, const QString &callId, const QString &subject,
                                 const QString &caller, const QStringList &callees, bool video,
                                 bool conference)
    : VoipCtrlMessage(QStringLiteral("voip_call"), peer, callId, caller, callees),
      m_subject(subject), m_conference(conference), m_video(video)
{
    QJsonObject object = bodyMembers();
    // These names must match the ones the receiving constructor looks up; a flag missing there
    // reads as false.
    object.insert(QStringLiteral("subject"), subject);
    object.insert(QStringLiteral("conference"), conference);
    object.insert(QStringLiteral("video"), video);
    setJsonBody(object);
}

VoipCallMessage::VoipCallMessage(const QSharedPointer<ChatMessage> &received)
    : VoipCtrlMessage(received)
{
    // A refused message keeps the initial values: empty subject, no conference, no video.
    if (!isAccepted())
        return;
    const QJsonObject object = jsonBody();
    m_subject = object.value(QLatin1String("subject")).toString();
    m_conference = object.value(QLatin1String("conference")).toBool();
    m_video = object.value(QLatin1String("video")).toBool();
}

VoipKickMessage::VoipKickMessage(const QString &peer, const QString &callId, const QString &caller,
                                 const QStringList &callees)
    : VoipCtrlMessage(QStringLiteral("voip_kick"), peer, callId, caller, callees)
{
    setJsonBody(bodyMembers());
}

VoipOutputCtrlMessage::VoipOutputCtrlMessage(const QString &kind, const QString &peer,
                                             const QString &callId, const QString &caller,
                                             const QStringList &callees, bool outputSwitch)
    : VoipCtrlMessage(kind, peer, callId, caller, callees), m_outputSwitch(outputSwitch)
{
    QJsonObject object = bodyMembers();
    object.insert(QStringLiteral("outputswitch"), outputSwitch);
    setJsonBody(object);
}

VoipOutputCtrlMessage::VoipOutputCtrlMessage(const QSharedPointer<ChatMessage> &received)
    : VoipCtrlMessage(received)
{
    if (isAccepted())
        m_outputSwitch = jsonBody().value(QLatin1String("outputswitch")).toBool();
}

}  // namespace Xmpp
