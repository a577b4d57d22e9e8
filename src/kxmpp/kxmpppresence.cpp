/*
 * Converts presence stanzas between XML and the fields of an implicitly shared private object.
 * parse() first reads type, show, status and priority, then walks the children: known namespaces
 * fill fields, simple children already read are dropped, and the rest go to the stanza's extension
 * list. toXml() writes the fields in a fixed order, with the extensions last, and leaves out
 * optional parts that are empty or at their default. Two text tables serve both directions and are
 * tied by position to the enums in the header.
 */
#include "kxmpp/kxmpppresence.h"

#include "kxmpp/kxmppchildelements.h"
#include "kxmpp/kxmppstanzanamespaces.h"
#include "kxmpp/kxmppxmlwriting.h"

#include <QDomElement>
#include <QSharedData>
#include <QXmlStreamWriter>

using KXmppXmlWriting::indexOfText;
using KXmppXmlWriting::textAt;
using KXmppXmlWriting::warnInvalidText;
using KXmppXmlWriting::writeOptionalAttribute;
using KXmppXmlWriting::writeOptionalTextElement;

namespace {

// Indexed by KXmppPresence::Type, so the order must match the enum: parse() casts the found index
// straight to the type. "unavailable" is at index 2, which is Unavailable; a missing attribute
// reads as "" and gives index 1, Available.
const char *const typeTexts[] = {"error", "", "unavailable", "subscribe", "subscribed",
                                 "unsubscribe", "unsubscribed", "probe"};
// Indexed by AvailableStatusType in the same way: "xa" is at index 2, which is XA, and a missing
// element reads as "" and gives Online.
const char *const showTexts[] = {"", "away", "xa", "dnd", "chat", "invisible"};
// Children read into fields (or by the stanza base) and never kept.
const char *const consumedTags[] = {"addresses", "error", "show", "status", "priority"};

// Absent, malformed and overflowing numbers all become 0: "5" gives 5, while "", "abc" and
// "99999999999" give 0.
int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// Copies of a presence share one such object until one of them is changed. The initialisers
// describe a plain "available" presence, so a new object needs no further setup.
class KXmppPresencePrivate : public QSharedData
{
public:
    KXmppPresence::AvailableStatusType show = KXmppPresence::Online;
    int priority = 0;
    QString statusText;
    KXmppPresence::Type type = KXmppPresence::Available;
    // Raw bytes; the hexadecimal form exists only in the XML.
    QByteArray photoHash;
    KXmppPresence::VCardUpdateType vCardUpdateType = KXmppPresence::VCardUpdateNone;
    QString capabilityHash;
    QString capabilityNode;
    // Raw bytes as well, in base64 only in the XML.
    QByteArray capabilityVer;
    QStringList capabilityExt;
    KXmppMucItem mucItem;
    QString mucPassword;
    QList<int> mucStatusCodes;
    bool mucSupported = false;
    // Set by parse() alone; there is no setter, so filling in a room item by hand does not turn it
    // on.
    bool mucUser = false;
};

KXmppPresence::KXmppPresence()
    : d(new KXmppPresencePrivate)
{
}

// Defaulted here and not in the header, because QSharedDataPointer needs the complete private
// class to copy or destroy it.
KXmppPresence::KXmppPresence(const KXmppPresence &other) = default;
KXmppPresence &KXmppPresence::operator=(const KXmppPresence &other) = default;
KXmppPresence::~KXmppPresence() = default;

// The getters are const and read the shared object in place. The setters reach d through a
// non-const pointer, which detaches first, so a change never shows in other copies of the
// presence.
KXmppPresence::AvailableStatusType KXmppPresence::availableStatusType() const { return d->show; }
void KXmppPresence::setAvailableStatusType(AvailableStatusType type) { d->show = type; }
int KXmppPresence::priority() const { return d->priority; }
void KXmppPresence::setPriority(int priority) { d->priority = priority; }
QString KXmppPresence::statusText() const { return d->statusText; }
void KXmppPresence::setStatusText(const QString &text) { d->statusText = text; }
KXmppPresence::Type KXmppPresence::type() const { return d->type; }
void KXmppPresence::setType(Type type) { d->type = type; }
QByteArray KXmppPresence::photoHash() const { return d->photoHash; }
void KXmppPresence::setPhotoHash(const QByteArray &hash) { d->photoHash = hash; }
KXmppPresence::VCardUpdateType KXmppPresence::vCardUpdateType() const { return d->vCardUpdateType; }
void KXmppPresence::setVCardUpdateType(VCardUpdateType type) { d->vCardUpdateType = type; }
QString KXmppPresence::capabilityHash() const { return d->capabilityHash; }
void KXmppPresence::setCapabilityHash(const QString &hash) { d->capabilityHash = hash; }
QString KXmppPresence::capabilityNode() const { return d->capabilityNode; }
void KXmppPresence::setCapabilityNode(const QString &node) { d->capabilityNode = node; }
QByteArray KXmppPresence::capabilityVer() const { return d->capabilityVer; }
void KXmppPresence::setCapabilityVer(const QByteArray &ver) { d->capabilityVer = ver; }
QStringList KXmppPresence::capabilityExt() const { return d->capabilityExt; }
void KXmppPresence::setCapabilityExt(const QStringList &ext) { d->capabilityExt = ext; }
KXmppMucItem KXmppPresence::mucItem() const { return d->mucItem; }
void KXmppPresence::setMucItem(const KXmppMucItem &item) { d->mucItem = item; }
QString KXmppPresence::mucPassword() const { return d->mucPassword; }
void KXmppPresence::setMucPassword(const QString &password) { d->mucPassword = password; }
QList<int> KXmppPresence::mucStatusCodes() const { return d->mucStatusCodes; }
void KXmppPresence::setMucStatusCodes(const QList<int> &codes) { d->mucStatusCodes = codes; }
bool KXmppPresence::isMucSupported() const { return d->mucSupported; }
bool KXmppPresence::isMucUserPresence() const { return d->mucUser; }
void KXmppPresence::setMucSupported(bool supported) { d->mucSupported = supported; }

void KXmppPresence::parse(const QDomElement &element)
{
    const KXmppChildElements children(element);
    parseCommon(element, children);

    const QString typeText = element.attribute(QStringLiteral("type"));
    // A text outside the table is reported and the type keeps its earlier value, which is
    // Available in a new object. The cast below is reached only with an index inside the table.
    const int type = indexOfText(typeTexts, typeText);
    if (type >= 0)
        d->type = Type(type);
    else
        warnInvalidText("presence type", typeText);
    const QString showText = children.first(QLatin1String("show")).text();
    const int show = indexOfText(showTexts, showText);
    if (show >= 0)
        d->show = AvailableStatusType(show);
    else
        warnInvalidText("presence show", showText);
    d->statusText = children.first(QLatin1String("status")).text();
    // A missing element has empty text and so gives priority 0, matching toXml(), which omits a
    // zero.
    d->priority = decimalOrZero(children.first(QLatin1String("priority")).text());
    // Reset first, so that a stanza without the avatar element reports VCardUpdateNone.
    d->vCardUpdateType = VCardUpdateNone;

    KXmppElementList retained;
    // Namespaces are tested before tags, because several of these payloads share the tag "x" and
    // differ only in namespace. An "x" of any other namespace falls through to the last branch and
    // is retained.
    for (const KXmppChildElements::Child &entry : children) {
        const QDomElement &child = entry.element;
        const QString ns = child.namespaceURI();
        if (ns == QLatin1String(ns_muc)) {
            d->mucSupported = true;
            d->mucPassword = child.firstChildElement(QStringLiteral("password")).text();
        } else if (ns == QLatin1String(ns_muc_user)) {
            d->mucUser = true;
            d->mucItem.parse(child.firstChildElement(QStringLiteral("item")));
            // The list is replaced, not extended, so codes from an earlier parse do not mix with
            // these.
            d->mucStatusCodes.clear();
            // These "status" elements are nested in the room payload and carry numeric codes; they
            // are unrelated to the presence's own "status" text read above.
            for (QDomElement status = child.firstChildElement(QStringLiteral("status")); !status.isNull();
                 status = status.nextSiblingElement(QStringLiteral("status")))
                d->mucStatusCodes.append(decimalOrZero(status.attribute(QStringLiteral("code"))));
        } else if (ns == QLatin1String(ns_vcard_update)) {
            const QDomElement photo = child.firstChildElement(QStringLiteral("photo"));
            // Three cases are told apart: no "photo" means the sender is not ready to say, an
            // empty "photo" means there is no avatar, and a filled one carries its hash. The text
            // "0AFF" becomes the two bytes 0a and ff.
            if (!photo.isNull()) {
                d->photoHash = QByteArray::fromHex(photo.text().toLatin1());
                d->vCardUpdateType = d->photoHash.isEmpty() ? VCardUpdateNoPhoto : VCardUpdateValidPhoto;
            } else {
                d->photoHash.clear();
                d->vCardUpdateType = VCardUpdateNotReady;
            }
        } else if (entry.tag == QLatin1String("c") && ns == QLatin1String(ns_caps)) {
            d->capabilityNode = child.attribute(QStringLiteral("node"));
            d->capabilityVer = QByteArray::fromBase64(child.attribute(QStringLiteral("ver")).toLatin1());
            d->capabilityHash = child.attribute(QStringLiteral("hash"));
            // Empty parts are skipped, so a missing attribute gives an empty list and not a list
            // with one empty string.
            d->capabilityExt = child.attribute(QStringLiteral("ext")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } else if (indexOfText(consumedTags, entry.tag) < 0) {
            retained.append(KXmppElement(child));
        }
    }
    setExtensions(retained);
}

// Attributes have to be written before any child or text, since QXmlStreamWriter accepts them only
// directly after a start element. The same holds for each nested element below.
void KXmppPresence::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("presence"));
    writeOptionalAttribute(writer, QStringLiteral("xml:lang"), lang());
    writeOptionalAttribute(writer, QStringLiteral("id"), id());
    writeOptionalAttribute(writer, QStringLiteral("to"), to());
    writeOptionalAttribute(writer, QStringLiteral("from"), from());
    // Available maps to the empty text, so the attribute is left out; Online does the same for
    // "show".
    writeOptionalAttribute(writer, QStringLiteral("type"), textAt(typeTexts, d->type));

    writeOptionalTextElement(writer, QStringLiteral("show"), textAt(showTexts, d->show));
    writeOptionalTextElement(writer, QStringLiteral("status"), d->statusText);
    // Zero is the protocol's default priority, so it need not be sent. Negative values are
    // written.
    if (d->priority != 0)
        writer->writeTextElement(QStringLiteral("priority"), QString::number(d->priority));

    error().toXml(writer);

    if (d->mucSupported) {
        writer->writeStartElement(QStringLiteral("x"));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_muc));
        writeOptionalTextElement(writer, QStringLiteral("password"), d->mucPassword);
        writer->writeEndElement();
    }

    // Decided by the content and not by mucUser. Either part is enough: status codes without an
    // item still produce the element.
    if (!d->mucItem.isNull() || !d->mucStatusCodes.isEmpty()) {
        writer->writeStartElement(QStringLiteral("x"));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_muc_user));
        if (!d->mucItem.isNull())
            d->mucItem.toXml(writer);
        for (int code : qAsConst(d->mucStatusCodes)) {
            writer->writeStartElement(QStringLiteral("status"));
            writer->writeAttribute(QStringLiteral("code"), QString::number(code));
            writer->writeEndElement();
        }
        writer->writeEndElement();
    }

    // VCardUpdateNotReady matches neither inner branch and yields an "x" without children, which
    // parse() reads back as the same state.
    if (d->vCardUpdateType != VCardUpdateNone) {
        writer->writeStartElement(QStringLiteral("x"));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_vcard_update));
        if (d->vCardUpdateType == VCardUpdateNoPhoto)
            writer->writeEmptyElement(QStringLiteral("photo"));
        else if (d->vCardUpdateType == VCardUpdateValidPhoto)
            writer->writeTextElement(QStringLiteral("photo"), QString::fromLatin1(d->photoHash.toHex()));
        writer->writeEndElement();
    }

    // The protocol requires all three attributes, so an incomplete set is not sent at all.
    if (!d->capabilityNode.isEmpty() && !d->capabilityVer.isEmpty() && !d->capabilityHash.isEmpty()) {
        writer->writeStartElement(QStringLiteral("c"));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_caps));
        writer->writeAttribute(QStringLiteral("hash"), d->capabilityHash);
        writer->writeAttribute(QStringLiteral("node"), d->capabilityNode);
        writer->writeAttribute(QStringLiteral("ver"), QString::fromLatin1(d->capabilityVer.toBase64()));
        writer->writeEndElement();
    }

    extensionsToXml(writer);
    writer->writeEndElement();
}
