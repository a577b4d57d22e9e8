/*
 * Holds one address entry and converts it between a DOM element and XML. Copies share one private
 * object until one of them is written to: setters and parse() reach it through the non-const
 * pointer, which detaches first, while the getters and toXml() are const and leave it shared.
 */
#include "kxmpp/kxmppextendedaddress.h"

#include <QDomElement>
#include <QSharedData>
#include <QXmlStreamWriter>

class KXmppExtendedAddressPrivate : public QSharedData
{
public:
    bool delivered = false;
    QString description;
    QString jid;
    QString type;
};

KXmppExtendedAddress::KXmppExtendedAddress()
    : d(new KXmppExtendedAddressPrivate)
{
}

// Defaulted here and not in the header because QSharedDataPointer needs the complete private class
// to copy and delete it.
KXmppExtendedAddress::KXmppExtendedAddress(const KXmppExtendedAddress &other) = default;
KXmppExtendedAddress &KXmppExtendedAddress::operator=(const KXmppExtendedAddress &other) = default;
KXmppExtendedAddress::~KXmppExtendedAddress() = default;

bool KXmppExtendedAddress::isDelivered() const { return d->delivered; }
void KXmppExtendedAddress::setDelivered(bool delivered) { d->delivered = delivered; }
QString KXmppExtendedAddress::description() const { return d->description; }
void KXmppExtendedAddress::setDescription(const QString &description) { d->description = description; }
QString KXmppExtendedAddress::jid() const { return d->jid; }
void KXmppExtendedAddress::setJid(const QString &jid) { d->jid = jid; }
QString KXmppExtendedAddress::type() const { return d->type; }
void KXmppExtendedAddress::setType(const QString &type) { d->type = type; }

bool KXmppExtendedAddress::isValid() const
{
    return !d->jid.isEmpty() && !d->type.isEmpty();
}

void KXmppExtendedAddress::parse(const QDomElement &element)
{
    // Only the exact text "true" counts; a missing attribute, "1" or "TRUE" reads as false.
    d->delivered = element.attribute(QStringLiteral("delivered")) == QLatin1String("true");
    // Missing attributes give empty strings, so a reused object keeps nothing of its former
    // values.
    d->description = element.attribute(QStringLiteral("desc"));
    d->jid = element.attribute(QStringLiteral("jid"));
    d->type = element.attribute(QStringLiteral("type"));
}

void KXmppExtendedAddress::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("address"));
    // Left out when false, since parse() takes a missing attribute as false.
    if (d->delivered)
        writer->writeAttribute(QStringLiteral("delivered"), QStringLiteral("true"));
    if (!d->description.isEmpty())
        writer->writeAttribute(QStringLiteral("desc"), d->description);
    writer->writeAttribute(QStringLiteral("jid"), d->jid);
    writer->writeAttribute(QStringLiteral("type"), d->type);
    writer->writeEndElement();
}
