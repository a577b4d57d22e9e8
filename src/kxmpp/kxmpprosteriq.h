/*
 * Declares the roster query and its contact items as plain values. The same IQ class serves to
 * request the roster, to receive it and to send changes: items come in through parsing or
 * addItem() and go out through the protected writer that the IQ base calls.
 */
#pragma once

#include "kxmpp/kxmppiq.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

// The roster IQ of RFC 6121 ("jabber:iq:roster"): a list of contact items.
class KXmppRosterIq : public KXmppIq
{
public:
    class Item
    {
    public:
        // Both equals From and To combined (1 + 2 = 3). None is a state the server reports,
        // whereas NotSet means that no state was given.
        enum SubscriptionType {
            None = 0,
            From = 1,
            To = 2,
            Both = 3,
            Remove = 4,
            NotSet = 8,
        };

        QString bareJid() const { return m_bareJid; }
        void setBareJid(const QString &bareJid) { m_bareJid = bareJid; }
        SubscriptionType subscriptionType() const { return m_type; }
        void setSubscriptionType(SubscriptionType type) { m_type = type; }
        QString name() const { return m_name; }
        void setName(const QString &name) { m_name = name; }
        // The "ask" attribute.
        QString subscriptionStatus() const { return m_subscriptionStatus; }
        void setSubscriptionStatus(const QString &status) { m_subscriptionStatus = status; }
        QSet<QString> groups() const { return m_groups; }
        void setGroups(const QSet<QString> &groups) { m_groups = groups; }

        // Unknown values and texts are reported as Qt warnings; an unknown
        // text leaves the type unchanged.
        QString getTypeStr() const;
        void setTypeFromStr(QStringView text);

        void parse(const QDomElement &element);
        void toXml(QXmlStreamWriter *writer) const;

    private:
        QString m_bareJid;
        // Starts as NotSet and not None, so an item for adding or renaming does not claim a state.
        SubscriptionType m_type = NotSet;
        QString m_name;
        QString m_subscriptionStatus;
        // A set, so a group named twice in the XML is kept once.
        QSet<QString> m_groups;
    };

    using KXmppIq::KXmppIq;

    static bool isRosterIq(const QDomElement &element);

    QList<Item> items() const { return m_items; }
    // Appends without looking for duplicates; two items with the same address both stay in the
    // list.
    void addItem(const Item &item) { m_items.append(item); }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QList<Item> m_items;
};
