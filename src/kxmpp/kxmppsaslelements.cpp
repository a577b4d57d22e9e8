#include "kxmpp/kxmppsaslelements.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <QDomElement>
#include <QXmlStreamWriter>

KXmppSaslValueElement::KXmppSaslValueElement(const char *tag, const QByteArray &value)
    : m_tag(tag)
    , m_value(value)
{
}

void KXmppSaslValueElement::parse(const QDomElement &element)
{
    m_value = QByteArray::fromBase64(element.text().toLatin1());
}

void KXmppSaslValueElement::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QLatin1String(m_tag));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_sasl));
    writeAttributes(writer);
    if (!m_value.isEmpty())
        writer->writeCharacters(QString::fromLatin1(m_value.toBase64()));
    writer->writeEndElement();
}

void KXmppSaslValueElement::writeAttributes(QXmlStreamWriter *writer) const
{
    Q_UNUSED(writer)
}

KXmppSaslAuth::KXmppSaslAuth(const QString &mechanism, const QByteArray &value)
    : KXmppSaslValueElement("auth", value)
    , m_mechanism(mechanism)
{
}

void KXmppSaslAuth::parse(const QDomElement &element)
{
    KXmppSaslValueElement::parse(element);
    m_mechanism = element.attribute(QStringLiteral("mechanism"));
}

void KXmppSaslAuth::writeAttributes(QXmlStreamWriter *writer) const
{
    writer->writeAttribute(QStringLiteral("mechanism"), m_mechanism);
}

KXmppSaslChallenge::KXmppSaslChallenge(const QByteArray &value)
    : KXmppSaslValueElement("challenge", value)
{
}

KXmppSaslResponse::KXmppSaslResponse(const QByteArray &value)
    : KXmppSaslValueElement("response", value)
{
}

KXmppSaslFailure::KXmppSaslFailure(const QString &condition)
    : m_condition(condition)
{
}

void KXmppSaslFailure::parse(const QDomElement &element)
{
    m_condition = element.firstChildElement().tagName();
}

void KXmppSaslFailure::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("failure"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_sasl));
    if (!m_condition.isEmpty())
        writer->writeEmptyElement(m_condition);
    writer->writeEndElement();
}
