#pragma once

#include "kxmpp/kxmppdataform.h"
#include "kxmpp/kxmppdiscoveryidentity.h"
#include "kxmpp/kxmppiq.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// A XEP-0030 discovery query or answer: identities, features and an
// optional extended-information form (disco#info), or items (disco#items).
class KXmppDiscoveryIq : public KXmppIq
{
public:
    using Identity = KXmppDiscoveryIdentity;

    class Item
    {
    public:
        QString jid() const { return m_jid; }
        void setJid(const QString &jid) { m_jid = jid; }
        QString name() const { return m_name; }
        void setName(const QString &name) { m_name = name; }
        QString node() const { return m_node; }
        void setNode(const QString &node) { m_node = node; }

    private:
        QString m_jid;
        QString m_name;
        QString m_node;
    };

    enum QueryType {
        InfoQuery = 0,
        ItemsQuery,
    };

    using KXmppIq::KXmppIq;

    static bool isDiscoveryIq(const QDomElement &element);

    QStringList features() const { return m_features; }
    void setFeatures(const QStringList &features) { m_features = features; }
    QList<Identity> identities() const { return m_identities; }
    void setIdentities(const QList<Identity> &identities) { m_identities = identities; }
    QList<Item> items() const { return m_items; }
    void setItems(const QList<Item> &items) { m_items = items; }
    KXmppDataForm form() const { return m_form; }
    void setForm(const KXmppDataForm &form) { m_form = form; }
    QString queryNode() const { return m_queryNode; }
    void setQueryNode(const QString &node) { m_queryNode = node; }
    QueryType queryType() const { return m_queryType; }
    void setQueryType(QueryType type) { m_queryType = type; }

    // The raw 20-byte SHA-1 of the XEP-0115 verification text.
    QByteArray verificationString() const;

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QStringList m_features;
    QList<Identity> m_identities;
    QList<Item> m_items;
    KXmppDataForm m_form;
    QString m_queryNode;
    QueryType m_queryType = InfoQuery;
};
