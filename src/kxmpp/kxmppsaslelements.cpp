#include "kxmpp/kxmppsaslelements.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

QByteArray decodedText(const QDomElement &element)
{
    return QByteArray::fromBase64(element.text().toLatin1());
}

void writeValueElement(QXmlStreamWriter *writer, const QString &tag, const QByteArray &value)
{
    writer->writeStartElement(tag);
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_sasl));
    if (!value.isEmpty())
        writer->writeCharacters(QString::fromLatin1(value.toBase64()));
    writer->writeEndElement();
}

} // namespace

KXmppSaslAuth::KXmppSaslAuth(const QString &mechanism, const QByteArray &value)
    : m_mechanism(mechanism)
    , m_value(value)
{
}

void KXmppSaslAuth::parse(const QDomElement &element)
{
    m_mechanism = element.attribute(QStringLiteral("mechanism"));
    m_value = decodedText(element);
}

void KXmppSaslAuth::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("auth"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_sasl));
    writer->writeAttribute(QStringLiteral("mechanism"), m_mechanism);
    if (!m_value.isEmpty())
        writer->writeCharacters(QString::fromLatin1(m_value.toBase64()));
    writer->writeEndElement();
}

KXmppSaslChallenge::KXmppSaslChallenge(const QByteArray &value)
    : m_value(value)
{
}

void KXmppSaslChallenge::parse(const QDomElement &element)
{
    m_value = decodedText(element);
}

void KXmppSaslChallenge::toXml(QXmlStreamWriter *writer) const
{
    writeValueElement(writer, QStringLiteral("challenge"), m_value);
}

KXmppSaslResponse::KXmppSaslResponse(const QByteArray &value)
    : m_value(value)
{
}

void KXmppSaslResponse::parse(const QDomElement &element)
{
    m_value = decodedText(element);
}

void KXmppSaslResponse::toXml(QXmlStreamWriter *writer) const
{
    writeValueElement(writer, QStringLiteral("response"), m_value);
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
