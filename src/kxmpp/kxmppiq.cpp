/*
 * Implements the common frame of an IQ stanza: its type, its generated id and the order in which
 * its parts are read and written. parse() and toXml() fix that sequence and call the two virtual
 * element methods for the payload; the base versions of these keep the child elements as
 * extensions and write the extensions out.
 */
#include "kxmpp/kxmppiq.h"

#include "kxmpp/kxmppxmlwriting.h"

#include <QDomElement>
#include <QSharedData>
#include <QXmlStreamWriter>

namespace {

// Indexed by KXmppIq::Type, so the order must follow the enum: Error is 0 and Result is 3.
const char *const iqTypeTexts[] = {"error", "get", "set", "result"};

} // namespace

using KXmppXmlWriting::writeOptionalAttribute;

class KXmppIqPrivate : public QSharedData
{
public:
    KXmppIq::Type type = KXmppIq::Get;
};

KXmppIq::KXmppIq(Type type)
    : d(new KXmppIqPrivate)
{
    d->type = type;
    generateAndSetNextId();
}

KXmppIq::KXmppIq(const KXmppIq &other) = default;
KXmppIq &KXmppIq::operator=(const KXmppIq &other) = default;
KXmppIq::~KXmppIq() = default;

KXmppIq::Type KXmppIq::type() const { return d->type; }
void KXmppIq::setType(Type type) { d->type = type; }

QString KXmppIq::typeToString(Type type)
{
    // Keeps a number cast to Type from indexing outside the table.
    if (type < Error || type > Result)
        return QString();
    return QString::fromLatin1(iqTypeTexts[type]);
}

void KXmppIq::parse(const QDomElement &element)
{
    KXmppStanza::parse(element);
    const QString typeText = element.attribute(QStringLiteral("type"));
    // Matching is exact: "result" stops at i = 3 and becomes Result, while "Result" matches
    // nothing.
    for (int i = Error; i <= Result; ++i) {
        if (typeText == QLatin1String(iqTypeTexts[i])) {
            d->type = Type(i);
            break;
        }
    }
    // Comes last, so that an override can already rely on type() and the common part.
    parseElementFromChild(element);
}

void KXmppIq::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("iq"));
    writeOptionalAttribute(writer, QStringLiteral("id"), id());
    writeOptionalAttribute(writer, QStringLiteral("to"), to());
    writeOptionalAttribute(writer, QStringLiteral("from"), from());
    writeOptionalAttribute(writer, QStringLiteral("type"), typeToString(d->type));
    toXmlElementFromChild(writer);
    error().toXml(writer);
    writer->writeEndElement();
}

void KXmppIq::parseElementFromChild(const QDomElement &element)
{
    KXmppElementList extensions;
    // Walks elements only, so text and comments between them are not kept.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        extensions.append(KXmppElement(child));
    setExtensions(extensions);
}

void KXmppIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    extensionElementsToXml(writer);
}
