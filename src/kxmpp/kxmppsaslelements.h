#pragma once

#include "kxmpp/kxmppstanza.h"

#include <QByteArray>

// The SASL elements of RFC 6120 section 6 in the SASL namespace. Values are
// raw bytes; on the wire they are base64 text. The stanza fields are unused.
// "success" has no class: the negotiation knows it by its tag.

class KXmppSaslAuth : public KXmppStanza
{
public:
    explicit KXmppSaslAuth(const QString &mechanism = QString(), const QByteArray &value = QByteArray());

    QString mechanism() const { return m_mechanism; }
    void setMechanism(const QString &mechanism) { m_mechanism = mechanism; }
    QByteArray value() const { return m_value; }
    void setValue(const QByteArray &value) { m_value = value; }

    void parse(const QDomElement &element) override;
    // "mechanism" is always written; an empty value writes no text.
    void toXml(QXmlStreamWriter *writer) const override;

private:
    QString m_mechanism;
    QByteArray m_value;
};

class KXmppSaslChallenge : public KXmppStanza
{
public:
    explicit KXmppSaslChallenge(const QByteArray &value = QByteArray());

    QByteArray value() const { return m_value; }
    void setValue(const QByteArray &value) { m_value = value; }

    void parse(const QDomElement &element) override;
    void toXml(QXmlStreamWriter *writer) const override;

private:
    QByteArray m_value;
};

class KXmppSaslResponse : public KXmppStanza
{
public:
    explicit KXmppSaslResponse(const QByteArray &value = QByteArray());

    QByteArray value() const { return m_value; }
    void setValue(const QByteArray &value) { m_value = value; }

    void parse(const QDomElement &element) override;
    void toXml(QXmlStreamWriter *writer) const override;

private:
    QByteArray m_value;
};

class KXmppSaslFailure : public KXmppStanza
{
public:
    explicit KXmppSaslFailure(const QString &condition = QString());

    // The tag of the failure's first child, e.g. "not-authorized".
    QString condition() const { return m_condition; }
    void setCondition(const QString &condition) { m_condition = condition; }

    void parse(const QDomElement &element) override;
    void toXml(QXmlStreamWriter *writer) const override;

private:
    QString m_condition;
};
