/*
 * Turns a message element into typed fields and writes the fields back as XML. Parsing looks up
 * the known children by tag and checks namespaces where they matter; children it does not consume
 * go into the extension list, which is written back after the known elements. The fields sit in
 * one implicitly shared private object that the accessors read and change. The text tables serve
 * both directions and are indexed by the enums of the header, so a table and its enum must keep
 * the same order.
 */
#include "kxmpp/kxmppmessage.h"

#include "kxmpp/kxmppchildelements.h"
#include "kxmpp/kxmppstanzanamespaces.h"
#include "kxmpp/kxmpputils.h"
#include "kxmpp/kxmppxmlwriting.h"

#include <QDomElement>
#include <QSharedData>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using KXmppXmlWriting::indexOfText;
using KXmppXmlWriting::textAt;
using KXmppXmlWriting::warnInvalidText;
using KXmppXmlWriting::writeEmptyNamespaced;
using KXmppXmlWriting::writeOptionalAttribute;
using KXmppXmlWriting::writeOptionalTextElement;

namespace {

// Indexed by Type, so "error" is 0 and "headline" is 4. There is no empty entry: a missing
// attribute is not found here, and parse turns it into Normal.
const char *const typeTexts[] = {"error", "normal", "chat", "groupchat", "headline"};
// Index 0 (no state, no marker) has no element.
const char *const stateTexts[] = {"", "active", "inactive", "gone", "composing", "paused"};
// "received" is also the tag of a delivery receipt, so the tag alone never identifies a marker;
// parse and isConsumed check the namespace too.
const char *const markerTexts[] = {"", "received", "displayed", "acknowledged"};

// The pattern has no zone mark, so a stamp must be in UTC before it is formatted: 5 January 2024,
// 13:04:05 UTC becomes 20240105T13:04:05.
const QString legacyStampFormat = QStringLiteral("yyyyMMddThh:mm:ss");

// Children this class consumes whatever their namespace.
const char *const consumedAnyNamespace[] = {
    "body", "subject", "thread", "html", "request", "delay", "attention", "addresses",
    "active", "inactive", "gone", "composing", "paused", "markable",
};

// Tells parse which children to leave out of the extension list. A tag that parse starts to read
// must be added here as well, or the child would be both read into a field and kept as an
// extension, and toXml would write it twice.
bool isConsumed(const QString &tag, const QString &ns)
{
    if (indexOfText(consumedAnyNamespace, tag) >= 0)
        return true;
    // Two extensions share this tag, so both namespaces count as consumed; a "received" child in
    // any other namespace stays an extension.
    if (tag == QLatin1String("received") && (ns == QLatin1String(ns_receipts) || ns == QLatin1String(ns_chat_markers)))
        return true;
    return (tag == QLatin1String("displayed") || tag == QLatin1String("acknowledged"))
           && ns == QLatin1String(ns_chat_markers);
}

// Accepts the null element that a failed lookup gives and answers false, so callers need no check
// of their own.
bool hasNamespace(const QDomElement &element, const char *ns)
{
    return !element.isNull() && element.namespaceURI() == QLatin1String(ns);
}

// Gives the content of the body element as text without its own tags, the form that html() returns
// and copyMarkup takes back.
QString innerXhtml(const QDomElement &body)
{
    QString markup;
    QTextStream stream(&markup);
    body.save(stream, 0);
    stream.flush();
    // Cutting after the first closing bracket drops the opening body tag together with whatever
    // attributes it has.
    markup = markup.mid(markup.indexOf(QLatin1Char('>')) + 1);
    // Removes the default XHTML declaration wherever it was serialized, not just on the body;
    // toXml declares it again on the body it writes.
    markup.remove(QStringLiteral(" xmlns=\"http://www.w3.org/1999/xhtml\""));
    markup.remove(QStringLiteral("</body>"));
    return markup.trimmed();
}

// A document needs exactly one root, while the markup may be plain text or several sibling
// elements. The wrapper supplies that root for both the check and the copy, so the two read the
// same input.
QString wrappedMarkup(const QString &markup)
{
    return QStringLiteral("<body>") + markup + QStringLiteral("</body>");
}

// One element holding the markup, with nothing before or after it.
bool isWellFormedMarkup(const QString &markup)
{
    // Markup that closes the wrapper early, to put an element beside it, leaves content after the
    // root, which the reader reports as an error.
    QXmlStreamReader reader(wrappedMarkup(markup));
    reader.setNamespaceProcessing(false);
    // The loop ends at the end of the document or at the first error; hasError then tells the two
    // apart.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// Copies the tokens of well-formed markup into the writer.
void copyMarkup(QXmlStreamWriter *writer, const QString &markup)
{
    QXmlStreamReader reader(wrappedMarkup(markup));
    reader.setNamespaceProcessing(false);
    reader.readNextStartElement(); // the wrapper
    // Counts the open elements inside the wrapper. For one paragraph with text, its start makes
    // the depth 1 and its end finds 1, writes the end tag and leaves 0; the next end finds 0, so
    // it is the wrapper's and is not written.
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            // Namespace processing is off, so prefixes are carried over as part of the qualified
            // name and need not be resolved.
            writer->writeStartElement(reader.qualifiedName().toString());
            const QXmlStreamNamespaceDeclarations declarations = reader.namespaceDeclarations();
            for (const QXmlStreamNamespaceDeclaration &declaration : declarations) {
                const QString prefix = declaration.prefix().toString();
                writer->writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                                       declaration.namespaceUri().toString());
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                writer->writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth-- == 0)
                return; // the wrapper's end
            writer->writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // The reader hands out unescaped text and the writer escapes it again, so a literal
            // "&" or "<" cannot turn into markup.
            writer->writeCharacters(reader.text().toString());
            break;
        default:
            break;
        }
    }
}

} // namespace

// The data behind KXmppMessage. QSharedDataPointer lets copies of a message share one object and
// detaches it on the first non-const access, so changing a copy leaves the source as it was.
class KXmppMessagePrivate : public QSharedData
{
public:
    // The type of a message built locally. A parsed message without a type attribute becomes
    // Normal instead.
    KXmppMessage::Type type = KXmppMessage::Chat;
    // A null stamp means no delay information, and toXml then writes neither delay form.
    QDateTime stamp;
    KXmppMessage::StampType stampType = KXmppMessage::DelayedDelivery;
    KXmppMessage::State state = KXmppMessage::None;
    bool attentionRequested = false;
    QString body;
    QString subject;
    // Kept apart from the text, because an empty subject element and no subject element mean
    // different things.
    bool hasSubject = false;
    QString thread;
    QString html;
    QString receiptId;
    bool receiptRequested = false;
    QString mucInvitationJid;
    QString mucInvitationPassword;
    QString mucInvitationReason;
    bool markable = false;
    KXmppMessage::Marker marker = KXmppMessage::NoMarker;
    QString markedId;
    QString markedThread;
};

KXmppMessage::KXmppMessage(const QString &from, const QString &to, const QString &body, const QString &thread)
    : KXmppStanza(from, to)
    , d(new KXmppMessagePrivate)
{
    d->body = body;
    d->thread = thread;
}

// Defaulted here and not in the header, because QSharedDataPointer needs the complete private
// class to copy or delete it.
KXmppMessage::KXmppMessage(const KXmppMessage &other) = default;
KXmppMessage &KXmppMessage::operator=(const KXmppMessage &other) = default;
KXmppMessage::~KXmppMessage() = default;

KXmppMessage::Type KXmppMessage::type() const { return d->type; }
void KXmppMessage::setType(Type type) { d->type = type; }
QDateTime KXmppMessage::stamp() const { return d->stamp; }
void KXmppMessage::setStamp(const QDateTime &stamp) { d->stamp = stamp; }
KXmppMessage::StampType KXmppMessage::stampType() const { return d->stampType; }
void KXmppMessage::setStampType(StampType stampType) { d->stampType = stampType; }
KXmppMessage::State KXmppMessage::state() const { return d->state; }
void KXmppMessage::setState(State state) { d->state = state; }
bool KXmppMessage::isAttentionRequested() const { return d->attentionRequested; }
void KXmppMessage::setAttentionRequested(bool requested) { d->attentionRequested = requested; }
QString KXmppMessage::body() const { return d->body; }
void KXmppMessage::setBody(const QString &body) { d->body = body; }
QString KXmppMessage::subject() const { return d->subject; }
void KXmppMessage::setSubject(const QString &subject)
{
    d->subject = subject;
    d->hasSubject = true;
}
bool KXmppMessage::hasSubject() const { return d->hasSubject; }
QString KXmppMessage::thread() const { return d->thread; }
void KXmppMessage::setThread(const QString &thread) { d->thread = thread; }
QString KXmppMessage::html() const { return d->html; }
void KXmppMessage::setHtml(const QString &html) { d->html = html; }
QString KXmppMessage::receiptId() const { return d->receiptId; }
// A non-empty id alone makes toXml write a "received" element; an empty one turns it off.
void KXmppMessage::setReceiptId(const QString &id) { d->receiptId = id; }
bool KXmppMessage::isReceiptRequested() const { return d->receiptRequested; }
void KXmppMessage::setReceiptRequested(bool requested) { d->receiptRequested = requested; }
QString KXmppMessage::mucInvitationJid() const { return d->mucInvitationJid; }
void KXmppMessage::setMucInvitationJid(const QString &jid) { d->mucInvitationJid = jid; }
QString KXmppMessage::mucInvitationPassword() const { return d->mucInvitationPassword; }
// Sent only along with an invitation JID, as is the reason.
void KXmppMessage::setMucInvitationPassword(const QString &password) { d->mucInvitationPassword = password; }
QString KXmppMessage::mucInvitationReason() const { return d->mucInvitationReason; }
void KXmppMessage::setMucInvitationReason(const QString &reason) { d->mucInvitationReason = reason; }
bool KXmppMessage::isMarkable() const { return d->markable; }
void KXmppMessage::setMarkable(bool markable) { d->markable = markable; }
KXmppMessage::Marker KXmppMessage::marker() const { return d->marker; }
QString KXmppMessage::markedId() const { return d->markedId; }
QString KXmppMessage::markedThread() const { return d->markedThread; }

// Replaces all three values together, so omitted arguments clear the id and thread of an earlier
// marker.
void KXmppMessage::setMarker(Marker marker, const QString &markedId, const QString &markedThread)
{
    d->marker = marker;
    d->markedId = markedId;
    d->markedThread = markedThread;
}

// Body, subject, thread, type, receipt and attention fields are overwritten on each call. State,
// markup, stamp, marker, markable flag and invitation change only when a matching child is found,
// so parse into a fresh message to get just what the element holds.
void KXmppMessage::parse(const QDomElement &element)
{
    const KXmppChildElements children(element);
    // Must stay ahead of the receipt handling, which falls back on id().
    parseCommon(element, children);
    const auto first = [&children](const char *tag) { return children.first(QLatin1String(tag)); };

    const QString typeText = element.attribute(QStringLiteral("type"));
    const int type = indexOfText(typeTexts, typeText);
    // A missing or unknown type counts as Normal, but only an unknown one is worth a warning.
    d->type = type < 0 ? Normal : Type(type);
    if (type < 0 && !typeText.isEmpty())
        warnInvalidText("message type", typeText);

    d->body = first("body").text();
    const QDomElement subject = first("subject");
    d->subject = subject.text();
    d->hasSubject = !subject.isNull();
    d->thread = first("thread").text();

    // Starts at 1 to skip the empty entry. The search follows the enum and not the document: with
    // both "composing" and "active" present, Active wins.
    for (int state = Active; state <= Paused; ++state) {
        if (hasNamespace(first(stateTexts[state]), ns_chat_states)) {
            d->state = State(state);
            break;
        }
    }

    // Both the outer and the inner element must be in their own XHTML namespaces before any markup
    // is taken.
    const QDomElement html = first("html");
    if (hasNamespace(html, ns_xhtml_im)) {
        const QDomElement body = html.firstChildElement(QStringLiteral("body"));
        if (hasNamespace(body, ns_xhtml))
            d->html = innerXhtml(body);
    }

    const QDomElement received = first("received");
    if (hasNamespace(received, ns_receipts)) {
        d->receiptId = received.attribute(QStringLiteral("id"));
        // Older receipts echoed the id of the stanza itself.
        if (d->receiptId.isEmpty())
            d->receiptId = id();
    } else {
        d->receiptId.clear();
    }

    d->receiptRequested = hasNamespace(first("request"), ns_receipts);

    // Read before the loop over the children, so the current form takes precedence over the legacy
    // one wherever they stand in the element.
    const QDomElement delay = first("delay");
    if (hasNamespace(delay, ns_delay)) {
        d->stamp = KXmppUtils::datetimeFromString(delay.attribute(QStringLiteral("stamp")));
        d->stampType = DelayedDelivery;
    }

    d->attentionRequested = hasNamespace(first("attention"), ns_attention);

    if (!first("markable").isNull())
        d->markable = true;

    for (int marker = Received; marker <= Acknowledged; ++marker) {
        const QDomElement child = first(markerTexts[marker]);
        if (hasNamespace(child, ns_chat_markers)) {
            d->marker = Marker(marker);
            d->markedId = child.attribute(QStringLiteral("id"));
            d->markedThread = child.attribute(QStringLiteral("thread"));
            break;
        }
    }

    // The second pass handles "x", a tag that several extensions share and that only the namespace
    // tells apart, and collects what no field took.
    KXmppElementList retained;
    for (const KXmppChildElements::Child &child : children) {
        const QString ns = child.element.namespaceURI();
        const bool isX = child.tag == QLatin1String("x");
        if (isX && ns == QLatin1String(ns_legacy_delay)) {
            // A stamp that is already set is kept. The legacy element is still consumed then, so
            // it does not come back as an extension.
            if (d->stamp.isNull()) {
                d->stamp = KXmppUtils::utcFromDigitPattern(child.element.attribute(QStringLiteral("stamp")),
                                                           legacyStampFormat);
                d->stampType = LegacyDelayedDelivery;
            }
        } else if (isX && ns == QLatin1String(ns_conference)) {
            // With several invitations in one message, each overwrites the one before and the last
            // remains.
            d->mucInvitationJid = child.element.attribute(QStringLiteral("jid"));
            d->mucInvitationPassword = child.element.attribute(QStringLiteral("password"));
            d->mucInvitationReason = child.element.attribute(QStringLiteral("reason"));
        } else if (isX || !isConsumed(child.tag, ns)) {
            retained.append(KXmppElement(child.element));
        }
    }
    setExtensions(retained);
}

void KXmppMessage::toXml(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("message"));
    writeOptionalAttribute(writer, QStringLiteral("xml:lang"), lang());
    writeOptionalAttribute(writer, QStringLiteral("id"), id());
    writeOptionalAttribute(writer, QStringLiteral("to"), to());
    writeOptionalAttribute(writer, QStringLiteral("from"), from());
    writer->writeAttribute(QStringLiteral("type"), textAt(typeTexts, d->type));

    // The flag decides and not the text, so an empty subject is still written.
    if (d->hasSubject)
        writer->writeTextElement(QStringLiteral("subject"), d->subject);
    writeOptionalTextElement(writer, QStringLiteral("body"), d->body);
    writeOptionalTextElement(writer, QStringLiteral("thread"), d->thread);

    error().toXml(writer);

    // The range check keeps the table index within 1 to 5; None, or a value cast from outside the
    // enum, writes nothing.
    if (d->state > None && d->state <= Paused)
        writeEmptyNamespaced(writer, QLatin1String(stateTexts[d->state]), ns_chat_states);

    if (!d->html.isEmpty()) {
        // Markup that is not well-formed could break the stream or smuggle
        // elements into it, so it is re-emitted token by token or not at all.
        if (isWellFormedMarkup(d->html)) {
            // Nothing of the XHTML part is written before the check has passed, because a stream
            // writer cannot take back an element it has started.
            writer->writeStartElement(QStringLiteral("html"));
            writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_xhtml_im));
            writer->writeStartElement(QStringLiteral("body"));
            writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_xhtml));
            copyMarkup(writer, d->html);
            writer->writeEndElement();
            writer->writeEndElement();
        } else {
            // Only the markup is left out; the plain body is already written and the rest of the
            // message follows.
            qWarning("KXmppMessage: the XHTML body is not well-formed and is not sent");
        }
    }

    if (d->stamp.isValid()) {
        // Both forms are written from the UTC value, whatever time zone the stamp was set in.
        const QDateTime utc = d->stamp.toUTC();
        if (d->stampType == DelayedDelivery) {
            writer->writeStartElement(QStringLiteral("delay"));
            writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_delay));
            writeOptionalAttribute(writer, QStringLiteral("stamp"), KXmppUtils::datetimeToString(utc));
        } else {
            writer->writeStartElement(QStringLiteral("x"));
            writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_legacy_delay));
            writeOptionalAttribute(writer, QStringLiteral("stamp"), utc.toString(legacyStampFormat));
        }
        // Closes whichever of the two elements was opened above.
        writer->writeEndElement();
    }

    if (!d->receiptId.isEmpty()) {
        writer->writeStartElement(QStringLiteral("received"));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_receipts));
        writer->writeAttribute(QStringLiteral("id"), d->receiptId);
        writer->writeEndElement();
    }
    if (d->receiptRequested)
        writeEmptyNamespaced(writer, QStringLiteral("request"), ns_receipts);
    if (d->attentionRequested)
        writeEmptyNamespaced(writer, QStringLiteral("attention"), ns_attention);

    // The JID decides whether there is an invitation at all.
    if (!d->mucInvitationJid.isEmpty()) {
        writer->writeStartElement(QStringLiteral("x"));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_conference));
        writer->writeAttribute(QStringLiteral("jid"), d->mucInvitationJid);
        writeOptionalAttribute(writer, QStringLiteral("password"), d->mucInvitationPassword);
        writeOptionalAttribute(writer, QStringLiteral("reason"), d->mucInvitationReason);
        writer->writeEndElement();
    }

    if (d->markable)
        writeEmptyNamespaced(writer, QStringLiteral("markable"), ns_chat_markers);
    // As with the states, 0 and values beyond the table write nothing. The id is written even when
    // empty, unlike the thread.
    if (d->marker > NoMarker && d->marker <= Acknowledged) {
        writer->writeStartElement(QLatin1String(markerTexts[d->marker]));
        writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_chat_markers));
        writer->writeAttribute(QStringLiteral("id"), d->markedId);
        writeOptionalAttribute(writer, QStringLiteral("thread"), d->markedThread);
        writer->writeEndElement();
    }

    extensionsToXml(writer);
    writer->writeEndElement();
}
