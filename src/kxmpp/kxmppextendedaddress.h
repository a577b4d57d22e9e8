#pragma once

#include <QList>
#include <QSharedDataPointer>
#include <QString>

class QDomElement;
class QXmlStreamWriter;
class KXmppExtendedAddressPrivate;

// One XEP-0033 "address" of a stanza's "addresses" block. Copy-on-write value.
class KXmppExtendedAddress
{
public:
    KXmppExtendedAddress();
    KXmppExtendedAddress(const KXmppExtendedAddress &other);
    KXmppExtendedAddress &operator=(const KXmppExtendedAddress &other);
    ~KXmppExtendedAddress();

    bool isDelivered() const;
    void setDelivered(bool delivered);
    QString description() const;
    void setDescription(const QString &description);
    QString jid() const;
    void setJid(const QString &jid);
    // "to", "cc", "bcc" or whatever the sender chose.
    QString type() const;
    void setType(const QString &type);

    // Both jid and type are set.
    bool isValid() const;

    void parse(const QDomElement &element);
    void toXml(QXmlStreamWriter *writer) const;

private:
    QSharedDataPointer<KXmppExtendedAddressPrivate> d;
};

using KXmppExtendedAddressList = QList<KXmppExtendedAddress>;
