#pragma once

#include "xmpp/iq/applicationrecords.h"
#include "xmpp/iq/xmppiq.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// The group requests whose payload is a JSON text in the "req" child of
// their element: creation, leaving, disbanding, invitations, removals, the
// ownership hand-over, join applications and their answers, and the
// request that joins every room of the account.
namespace Xmpp {

// A request of this family: element and namespace path fixed per class, the
// JSON written compactly as the request text.
class GroupJsonIq : public ProtoBufBaseIQ
{
protected:
    GroupJsonIq(Type type, const QString &element, const QString &path);
    void setRequest(const QJsonObject &object);
    void setRequest(const QJsonArray &array);
};

class GroupCreateIq : public GroupJsonIq
{
public:
    // The note stays here and is not sent.
    GroupCreateIq(const QString &name, const QStringList &members, const QString &subject, const QString &note,
                  bool memberHide);

    QString name() const { return m_name; }
    QString note() const { return m_note; }

private:
    QString m_name;
    QString m_note;
};

class GroupLeaveIq : public GroupJsonIq
{
public:
    explicit GroupLeaveIq(const QString &group);
};

class GroupDisbandIq : public GroupJsonIq
{
public:
    explicit GroupDisbandIq(const QString &group);
};

class GroupInviteMembersIq : public GroupJsonIq
{
public:
    GroupInviteMembersIq(const QString &group, const QStringList &members);
};

class GroupKickMembersIq : public GroupJsonIq
{
public:
    GroupKickMembersIq(const QString &group, const QStringList &members);
};

class GroupTranserIq : public GroupJsonIq
{
public:
    GroupTranserIq(const QString &group, const QString &newOwner);
};

class GroupJoinApplicationIq : public GroupJsonIq
{
public:
    GroupJoinApplicationIq(const QString &group, const QString &reason);
};

// The answer to join applications: one entry per group of the record
// (group -> requester).
class GroupJoinReplyIq : public GroupJsonIq
{
protected:
    GroupJoinReplyIq(const QMap<QString, QString> &record, const QString &reply);
};

class GroupJoinAcceptIq : public GroupJoinReplyIq
{
public:
    explicit GroupJoinAcceptIq(const QMap<QString, QString> &record);
};

class GroupJoinRejectIq : public GroupJoinReplyIq
{
public:
    explicit GroupJoinRejectIq(const QMap<QString, QString> &record);
};

// The join applications concerning the user. Reading the answer fills the
// tables and adds the groups of the user's own applications to the peer
// store.
class GroupApplicationRecordsIq : public GroupJsonIq
{
public:
    GroupApplicationRecordsIq();

    const ApplicationRecords &records() const { return m_records; }

protected:
    void parseElementFromChild(const QDomElement &element) override;

private:
    ApplicationRecords m_records;
};

// Push notifications of one chat on or off; the address is the user's bare
// address or the group's room address.
class SetPushState : public GroupJsonIq
{
public:
    SetPushState(const QString &address, bool on);
};

// An empty "joinallmucroom" element; remembers whether the answer it read
// was of type result.
class joinAllGroupIq : public XmppIq
{
public:
    joinAllGroupIq();

    bool answeredWithResult() const { return m_answeredWithResult; }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    bool m_answeredWithResult = false;
};

// Who of a group has read one of its messages: asks with the group and the
// message id as children "mucroom" and "messageid" of "mucmessagestatus";
// the answer lists the members as "member" children of "unread" and "read".
class GroupMessageStatusIq : public XmppIq
{
public:
    GroupMessageStatusIq(const QString &group, const QString &messageId);

    QString group() const { return m_group; }
    QString messageId() const { return m_messageId; }
    QStringList unreadMembers() const { return m_unread; }
    QStringList readMembers() const { return m_read; }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QString m_group;
    QString m_messageId;
    QStringList m_unread;
    QStringList m_read;
};

}  // namespace Xmpp
