#pragma once

#include <QString>

class QDomElement;
class QXmlStreamWriter;

// One room occupant of XEP-0045: affiliation, role, JID and nickname, with
// the actor and reason of a change.
class KXmppMucItem
{
public:
    enum Affiliation {
        UnspecifiedAffiliation = 0,
        OutcastAffiliation,
        NoAffiliation,
        MemberAffiliation,
        AdminAffiliation,
        OwnerAffiliation,
    };

    enum Role {
        UnspecifiedRole = 0,
        NoRole,
        VisitorRole,
        ParticipantRole,
        ModeratorRole,
    };

    // Exact match; any other text gives the unspecified value, and the
    // unspecified or an unknown value gives the empty text.
    static Affiliation affiliationFromString(const QString &text);
    static QString affiliationToString(Affiliation affiliation);
    static Role roleFromString(const QString &text);
    static QString roleToString(Role role);

    QString actor() const { return m_actor; }
    void setActor(const QString &actor) { m_actor = actor; }
    Affiliation affiliation() const { return m_affiliation; }
    void setAffiliation(Affiliation affiliation) { m_affiliation = affiliation; }
    QString jid() const { return m_jid; }
    void setJid(const QString &jid) { m_jid = jid; }
    QString nick() const { return m_nick; }
    void setNick(const QString &nick) { m_nick = nick; }
    QString reason() const { return m_reason; }
    void setReason(const QString &reason) { m_reason = reason; }
    Role role() const { return m_role; }
    void setRole(Role role) { m_role = role; }

    bool isNull() const;

    // Reads the "item" element itself; affiliation and role case-insensitively.
    void parse(const QDomElement &item);
    // Always writes "item", also for a null item.
    void toXml(QXmlStreamWriter *writer) const;

private:
    QString m_actor;
    Affiliation m_affiliation = UnspecifiedAffiliation;
    QString m_jid;
    QString m_nick;
    QString m_reason;
    Role m_role = UnspecifiedRole;
};
