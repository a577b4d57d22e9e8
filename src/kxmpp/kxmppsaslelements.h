#pragma once

#include "kxmpp/kxmppstanza.h"

#include <QByteArray>

// The SASL elements of RFC 6120 section 6 in the SASL namespace. Values are
// raw bytes; on the wire they are base64 text. The stanza fields are unused.
// "success" has no class: the negotiation knows it by its tag.

// An element whose text is a base64 value.
class KXmppSaslValueElement : public KXmppStanza
{
public:
    QByteArray value() const { return m_value; }
    void setValue(const QByteArray &value) { m_value = value; }

    void parse(const QDomElement &element) override;
    // An empty value writes no text at all.
    void toXml(QXmlStreamWriter *writer) const override;

protected:
    KXmppSaslValueElement(const char *tag, const QByteArray &value);
    // Attributes written after "xmlns".
    virtual void writeAttributes(QXmlStreamWriter *writer) const;

private:
    const char *m_tag;
    QByteArray m_value;
};

class KXmppSaslAuth : public KXmppSaslValueElement
{
public:
    explicit KXmppSaslAuth(const QString &mechanism = QString(), const QByteArray &value = QByteArray());

    QString mechanism() const { return m_mechanism; }
    void setMechanism(const QString &mechanism) { m_mechanism = mechanism; }

    void parse(const QDomElement &element) override;

protected:
    // "mechanism" is always written, also when empty.
    void writeAttributes(QXmlStreamWriter *writer) const override;

private:
    QString m_mechanism;
};

class KXmppSaslChallenge : public KXmppSaslValueElement
{
public:
    explicit KXmppSaslChallenge(const QByteArray &value = QByteArray());
};

class KXmppSaslResponse : public KXmppSaslValueElement
{
public:
    explicit KXmppSaslResponse(const QByteArray &value = QByteArray());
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
