#pragma once

#include "kxmpp/kxmppiq.h"

#include <QByteArray>

// Legacy authentication query (XEP-0078, "jabber:iq:auth"). It carries a
// password or its digest: never log its payload unmasked.
class KXmppNonSASLAuthIq : public KXmppIq
{
public:
    using KXmppIq::KXmppIq;

    // The first "query" child is in the "jabber:iq:auth" namespace.
    static bool isNonSASLAuthIq(const QDomElement &element);

    QString username() const { return m_username; }
    void setUsername(const QString &username) { m_username = username; }
    // The 20-byte SHA-1 digest (raw bytes).
    QByteArray digest() const { return m_digest; }
    void setDigest(const QByteArray &digest) { m_digest = digest; }
    // digest = SHA-1(stream id followed by the password, both UTF-8).
    void setDigest(const QString &streamId, const QString &password);
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    QString resource() const { return m_resource; }
    void setResource(const QString &resource) { m_resource = resource; }

protected:
    void parseElementFromChild(const QDomElement &element) override;
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override;

private:
    QString m_username;
    QByteArray m_digest;
    QString m_password;
    QString m_resource;
};
