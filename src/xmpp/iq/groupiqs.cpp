#include "xmpp/iq/groupiqs.h"

#include "xmpp/model/addressing.h"
#include "xmpp/model/group.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/peerstore.h"

#include <QDomElement>
#include <QJsonDocument>
#include <QXmlStreamWriter>

namespace Xmpp {

namespace {

const QString mucroomPath = QStringLiteral("/protocol/xmpp/iq/mucroom");
const QString mucroomElement = QStringLiteral("mucroom");

QJsonArray textArray(const QStringList &texts) { return QJsonArray::fromStringList(texts); }

QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

GroupJsonIq::GroupJsonIq(Type type, const QString &element, const QString &path)
    : ProtoBufBaseIQ(type)
{
    // The organisation answers on the server's own address.
    setTo(serverDomain());
    setElementName(element);
    setElementNamespace(customNamespace(path));
}

void GroupJsonIq::setRequest(const QJsonObject &object)
{
    setRequestText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void GroupJsonIq::setRequest(const QJsonArray &array)
{
    setRequestText(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

GroupCreateIq::GroupCreateIq(const QString &name, const QStringList &members, const QString &subject,
                             const QString &note, bool memberHide)
    : GroupJsonIq(Set, QStringLiteral("create"), mucroomPath)
    , m_name(name)
    , m_note(note)
{
    const QJsonObject description{
        {QStringLiteral("avatarUrl"), QString()},
        {QStringLiteral("only_audio"), flag(false)},
        {QStringLiteral("security"), QStringLiteral("security_group")},
        {QStringLiteral("only_owner_voice"), flag(false)},
        {QStringLiteral("news"), QString()},
        {QStringLiteral("memberHide"), flag(memberHide)},
    };
    setRequest(QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("reason"), QString()},
        {QStringLiteral("members"), textArray(members)},
        {QStringLiteral("isPublic"), flag(false)},
        {QStringLiteral("description"), description},
    });
}

GroupLeaveIq::GroupLeaveIq(const QString &group)
    : GroupJsonIq(Set, QStringLiteral("quit"), mucroomPath + QStringLiteral("#quit"))
{
    setRequest(QJsonObject{{QStringLiteral("name"), group}});
}

GroupDisbandIq::GroupDisbandIq(const QString &group)
    : GroupJsonIq(Set, QStringLiteral("roomdestroy"), mucroomPath + QStringLiteral("#roomdestroy"))
{
    setRequest(QJsonObject{{QStringLiteral("name"), group}});
}

GroupInviteMembersIq::GroupInviteMembersIq(const QString &group, const QStringList &members)
    : GroupJsonIq(Set, QStringLiteral("invitemember"), mucroomPath + QStringLiteral("#invitemember"))
{
    setRequest(QJsonObject{{QStringLiteral("name"), group}, {QStringLiteral("members"), textArray(members)}});
}

GroupKickMembersIq::GroupKickMembersIq(const QString &group, const QStringList &members)
    : GroupJsonIq(Set, QStringLiteral("kickmember"), mucroomPath + QStringLiteral("#kickmember"))
{
    setRequest(
        QJsonObject{{QStringLiteral("name"), group}, {QStringLiteral("membersToRemove"), textArray(members)}});
}

GroupTranserIq::GroupTranserIq(const QString &group, const QString &newOwner)
    : GroupJsonIq(Set, mucroomElement, QStringLiteral("/protocol/xmpp/iq/mucroomownerchange"))
{
    setRequest(QJsonObject{{QStringLiteral("mucroom"), group}, {QStringLiteral("owner"), newOwner}});
}

GroupJoinApplicationIq::GroupJoinApplicationIq(const QString &group, const QString &reason)
    : GroupJsonIq(Set, mucroomElement, mucroomPath + QStringLiteral("#sub"))
{
    setRequest(QJsonObject{{QStringLiteral("mucroomname"), group}, {QStringLiteral("reason"), reason}});
}

GroupJoinReplyIq::GroupJoinReplyIq(const QMap<QString, QString> &record, const QString &reply)
    : GroupJsonIq(Set, mucroomElement, mucroomPath + QStringLiteral("#reply"))
{
    QJsonArray entries;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        entries.append(QJsonObject{{QStringLiteral("mucroomname"), it.key()},
                                   {QStringLiteral("requester"), it.value()},
                                   {QStringLiteral("reply"), reply}});
    setRequest(entries);
}

GroupJoinAcceptIq::GroupJoinAcceptIq(const QMap<QString, QString> &record)
    : GroupJoinReplyIq(record, QStringLiteral("allow"))
{
}

GroupJoinRejectIq::GroupJoinRejectIq(const QMap<QString, QString> &record)
    : GroupJoinReplyIq(record, QStringLiteral("reject"))
{
}

GroupApplicationRecordsIq::GroupApplicationRecordsIq()
    : GroupJsonIq(Get, mucroomElement, mucroomPath + QStringLiteral("#request_new"))
{
}

void GroupApplicationRecordsIq::parseElementFromChild(const QDomElement &element)
{
    GroupJsonIq::parseElementFromChild(element);
    if (type() != Result)
        return;
    XmppPeerStorage *store = XmppPeerStorage::instance();
    m_records = readApplicationRecords(resultText().toUtf8(),
                                       [store](const QString &group) { return store->group(group) != nullptr; });
    const QString me = Session::currentUsername();
    for (auto it = m_records.sentGroups.constBegin(); it != m_records.sentGroups.constEnd(); ++it) {
        // An application can still be listed after the user joined another
        // way (an invitation): the group's own record then came with the
        // group sync, and the application's short description, without
        // members, managers or switches, would wipe it.
        const Group *held = store->group(it.key());
        if (held && !me.isEmpty() && held->hasMember(me))
            continue;
        Group record(it.key());
        record.setNickname(it.value().value(QLatin1String("name")).toString());
        record.setOwner(it.value().value(QLatin1String("owner")).toString());
        record.setAvatar(it.value().value(QLatin1String("avatarUrl")).toString());
        store->addGroup(record, false);
    }
}

SetPushState::SetPushState(const QString &address, bool on)
    : GroupJsonIq(Set, QStringLiteral("pushstatus"), QStringLiteral("/protocol/xmpp/iq/userprop#pushstatus"))
{
    setRequest(QJsonObject{{QStringLiteral("jid"), address},
                           {QStringLiteral("pushstatus"), on ? QStringLiteral("open") : QStringLiteral("close")}});
}

joinAllGroupIq::joinAllGroupIq()
    : XmppIq(Get)
{
    setTo(serverDomain());
}

void joinAllGroupIq::parseElementFromChild(const QDomElement &element)
{
    XmppIq::parseElementFromChild(element);
    m_answeredWithResult = type() == Result;
}

void joinAllGroupIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("joinallmucroom"));
    writer->writeDefaultNamespace(customNamespace(QStringLiteral("/protocol/xmpp/iq/joinallmucroom")));
    writer->writeEndElement();
}

GroupMessageStatusIq::GroupMessageStatusIq(const QString &group, const QString &messageId)
    : XmppIq(Get)
    , m_group(group)
    , m_messageId(messageId)
{
    setTo(serverDomain());
}

namespace {

QStringList memberList(const QDomElement &list)
{
    QStringList members;
    for (QDomElement member = list.firstChildElement(QStringLiteral("member")); !member.isNull();
         member = member.nextSiblingElement(QStringLiteral("member")))
        members << member.text().trimmed();
    return members;
}

}  // namespace

void GroupMessageStatusIq::parseElementFromChild(const QDomElement &element)
{
    XmppIq::parseElementFromChild(element);
    m_unread.clear();
    m_read.clear();
    if (type() != Result)
        return;
    const QDomElement answer = element.firstChildElement(QStringLiteral("mucmessagestatus"));
    m_unread = memberList(answer.firstChildElement(QStringLiteral("unread")));
    m_read = memberList(answer.firstChildElement(QStringLiteral("read")));
}

void GroupMessageStatusIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("mucmessagestatus"));
    writer->writeDefaultNamespace(customNamespace(QStringLiteral("/protocol/xmpp/iq/mucmessagestatus")));
    writer->writeTextElement(QStringLiteral("mucroom"), m_group);
    writer->writeTextElement(QStringLiteral("messageid"), m_messageId);
    writer->writeEndElement();
}

}  // namespace Xmpp
