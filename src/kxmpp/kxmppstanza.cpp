#include "kxmpp/kxmppstanza.h"

#include "kxmpp/kxmppchildelements.h"
#include "kxmpp/kxmppstanzanamespaces.h"
#include "kxmpp/kxmppxmlwriting.h"

#include <QDomElement>
#include <QSharedData>
#include <QXmlStreamWriter>


namespace {

const char *const errorTypeTexts[] = {"cancel", "continue", "modify", "auth", "wait"};

const char *const conditionTexts[] = {
    "bad-request",
    "conflict",
    "feature-not-implemented",
    "forbidden",
    "gone",
    "internal-server-error",
    "item-not-found",
    "jid-malformed",
    "not-acceptable",
    "not-allowed",
    "not-authorized",
    "payment-required",
    "recipient-unavailable",
    "redirect",
    "registration-required",
    "remote-server-not-found",
    "remote-server-timeout",
    "resource-constraint",
    "service-unavailable",
    "subscription-required",
    "undefined-condition",
    "unexpected-request",
};

quint32 stanzaIdCounter = 0;

} // namespace

using KXmppXmlWriting::indexOfText;
using KXmppXmlWriting::textAt;
using KXmppXmlWriting::warnInvalidText;

class KXmppStanzaPrivate : public QSharedData
{
public:
    QString to;
    QString from;
    QString id;
    QString lang;
    KXmppStanza::Error error;
    KXmppElementList extensions;
    KXmppExtendedAddressList extendedAddresses;
};

KXmppStanza::Error::Error(Type type, Condition condition, const QString &text)
    : m_type(type)
    , m_condition(condition)
    , m_text(text)
{
}

QString KXmppStanza::Error::typeToString(Type type)
{
    return textAt(errorTypeTexts, type);
}

KXmppStanza::Error::Type KXmppStanza::Error::typeFromString(const QString &text)
{
    return Type(indexOfText(errorTypeTexts, text));
}

QString KXmppStanza::Error::conditionToString(Condition condition)
{
    return textAt(conditionTexts, condition);
}

KXmppStanza::Error::Condition KXmppStanza::Error::conditionFromString(const QString &text)
{
    return Condition(indexOfText(conditionTexts, text));
}

void KXmppStanza::Error::parse(const QDomElement &errorElement)
{
    bool ok = false;
    const int code = errorElement.attribute(QStringLiteral("code")).toInt(&ok);
    m_code = ok ? code : 0;
    const QString typeText = errorElement.attribute(QStringLiteral("type"));
    m_type = typeFromString(typeText);
    if (m_type == NoType && !typeText.isEmpty())
        warnInvalidText("stanza error type", typeText);

    QString conditionText;
    for (QDomElement child = errorElement.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("text"))
            m_text = child.text();
        else if (child.namespaceURI() == QLatin1String(ns_stanza))
            conditionText = child.tagName();
    }
    m_condition = conditionFromString(conditionText);
    if (m_condition == NoCondition && !conditionText.isEmpty())
        warnInvalidText("stanza error condition", conditionText);
}

void KXmppStanza::Error::toXml(QXmlStreamWriter *writer) const
{
    const QString typeText = typeToString(m_type);
    const QString conditionText = conditionToString(m_condition);
    if (typeText.isEmpty() && conditionText.isEmpty())
        return;

    writer->writeStartElement(QStringLiteral("error"));
    if (!typeText.isEmpty())
        writer->writeAttribute(QStringLiteral("type"), typeText);
    if (m_code > 0)
        writer->writeAttribute(QStringLiteral("code"), QString::number(m_code));
    if (!conditionText.isEmpty()) {
        writer->writeStartElement(conditionText);
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_stanza));
        writer->writeEndElement();
    }
    if (!m_text.isEmpty()) {
        writer->writeStartElement(QStringLiteral("text"));
        writer->writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("en"));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_stanza));
        writer->writeCharacters(m_text);
        writer->writeEndElement();
    }
    writer->writeEndElement();
}

KXmppStanza::KXmppStanza(const QString &from, const QString &to)
    : d(new KXmppStanzaPrivate)
{
    d->from = from;
    d->to = to;
}

KXmppStanza::KXmppStanza(const KXmppStanza &other) = default;
KXmppStanza &KXmppStanza::operator=(const KXmppStanza &other) = default;
KXmppStanza::~KXmppStanza() = default;

QString KXmppStanza::to() const { return d->to; }
void KXmppStanza::setTo(const QString &to) { d->to = to; }
QString KXmppStanza::from() const { return d->from; }
void KXmppStanza::setFrom(const QString &from) { d->from = from; }
QString KXmppStanza::id() const { return d->id; }
void KXmppStanza::setId(const QString &id) { d->id = id; }
QString KXmppStanza::lang() const { return d->lang; }
void KXmppStanza::setLang(const QString &lang) { d->lang = lang; }
KXmppStanza::Error KXmppStanza::error() const { return d->error; }
void KXmppStanza::setError(const Error &error) { d->error = error; }
KXmppElementList KXmppStanza::extensions() const { return d->extensions; }
void KXmppStanza::setExtensions(const KXmppElementList &extensions) { d->extensions = extensions; }
KXmppExtendedAddressList KXmppStanza::extendedAddresses() const { return d->extendedAddresses; }
void KXmppStanza::setExtendedAddresses(const KXmppExtendedAddressList &addresses) { d->extendedAddresses = addresses; }

void KXmppStanza::parse(const QDomElement &element)
{
    parseCommon(element, KXmppChildElements(element));
}

void KXmppStanza::parseCommon(const QDomElement &element, const KXmppChildElements &children)
{
    d->from = element.attribute(QStringLiteral("from"));
    d->to = element.attribute(QStringLiteral("to"));
    d->id = element.attribute(QStringLiteral("id"));
    // Namespace-aware documents keep xml:lang under the xml namespace; plain
    // ones keep it under its prefixed name.
    static const QString xmlNamespace = QString::fromLatin1(ns_xml);
    d->lang = element.attributeNS(xmlNamespace, QStringLiteral("lang"),
                                  element.attribute(QStringLiteral("xml:lang"),
                                                    element.attribute(QStringLiteral("lang"))));

    const QDomElement errorElement = children.first(QLatin1String("error"));
    if (!errorElement.isNull())
        d->error.parse(errorElement);

    KXmppExtendedAddressList addresses;
    const QDomElement block = children.first(QLatin1String("addresses"));
    for (QDomElement child = block.firstChildElement(QStringLiteral("address")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("address"))) {
        KXmppExtendedAddress address;
        address.parse(child);
        if (address.isValid())
            addresses.append(address);
    }
    d->extendedAddresses.append(addresses);
}

void KXmppStanza::extensionsToXml(QXmlStreamWriter *writer) const
{
    if (!d->extendedAddresses.isEmpty()) {
        writer->writeStartElement(QStringLiteral("addresses"));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_extended_addressing));
        for (const KXmppExtendedAddress &address : qAsConst(d->extendedAddresses))
            address.toXml(writer);
        writer->writeEndElement();
    }
    extensionElementsToXml(writer);
}

void KXmppStanza::extensionElementsToXml(QXmlStreamWriter *writer) const
{
    const bool errorWritten = d->error.type() != Error::NoType || d->error.condition() != Error::NoCondition;
    for (const KXmppElement &extension : qAsConst(d->extensions)) {
        if (errorWritten && extension.tagName() == QLatin1String("error"))
            continue;
        extension.toXml(writer);
    }
}

void KXmppStanza::generateAndSetNextId()
{
    ++stanzaIdCounter;
    setId(QStringLiteral("kxmpp") + QString::number(stanzaIdCounter));
}
