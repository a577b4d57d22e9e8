/*
 * Reads the server's stream features into modes and lists, and writes them back in the same form.
 * parse() and toXml() use matching pairs of helpers: a disabled mode or an empty list is left out
 * when writing, and its absence reads back as that same value. A feature counts only if its name
 * and its namespace both match, so one in an unexpected namespace is treated as not offered.
 */
#include "kxmpp/kxmppstreamfeatures.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

KXmppStreamFeatures::Mode readMode(const QDomElement &features, const QString &tag, const char *ns)
{
    // Only the first child of that name is looked at. If there is none, the null element's empty
    // namespace differs from ns, so absence gives Disabled without a check of its own. A bind with
    // a "required" child gives Required, one without it Enabled.
    const QDomElement feature = features.firstChildElement(tag);
    if (feature.namespaceURI() != QLatin1String(ns))
        return KXmppStreamFeatures::Disabled;
    return feature.firstChildElement(QStringLiteral("required")).isNull() ? KXmppStreamFeatures::Enabled
                                                                          : KXmppStreamFeatures::Required;
}

QStringList readList(const QDomElement &features, const QString &tag, const char *ns, const QString &item)
{
    QStringList list;
    const QDomElement holder = features.firstChildElement(tag);
    if (holder.namespaceURI() != QLatin1String(ns))
        return list;
    // Entries keep their document order; duplicates and empty texts stay in.
    for (QDomElement child = holder.firstChildElement(item); !child.isNull(); child = child.nextSiblingElement(item))
        list.append(child.text());
    return list;
}

void writeMode(QXmlStreamWriter *writer, KXmppStreamFeatures::Mode mode, const QString &tag, const char *ns)
{
    if (mode == KXmppStreamFeatures::Disabled)
        return;
    writer->writeStartElement(tag);
    // Written as a plain attribute, so the element needs no prefix and its unprefixed children
    // fall in the same namespace.
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns));
    if (mode == KXmppStreamFeatures::Required)
        writer->writeEmptyElement(QStringLiteral("required"));
    writer->writeEndElement();
}

void writeList(QXmlStreamWriter *writer, const QStringList &list, const QString &tag, const char *ns,
               const QString &item)
{
    if (list.isEmpty())
        return;
    writer->writeStartElement(tag);
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns));
    for (const QString &entry : list)
        writer->writeTextElement(item, entry);
    writer->writeEndElement();
}

} // namespace

bool KXmppStreamFeatures::isStreamFeatures(const QDomElement &element)
{
    return element.namespaceURI() == QLatin1String(ns_stream) && element.tagName() == QLatin1String("features");
}

void KXmppStreamFeatures::parse(const QDomElement &element)
{
    // The modes are replaced, while the two lists below are added to.
    m_bindMode = readMode(element, QStringLiteral("bind"), ns_bind);
    m_sessionMode = readMode(element, QStringLiteral("session"), ns_session);
    m_nonSaslAuthMode = readMode(element, QStringLiteral("auth"), ns_auth_feature);
    m_tlsMode = readMode(element, QStringLiteral("starttls"), ns_tls);
    m_compressionMethods += readList(element, QStringLiteral("compression"), ns_compress_feature,
                                     QStringLiteral("method"));
    m_authMechanisms += readList(element, QStringLiteral("mechanisms"), ns_sasl, QStringLiteral("mechanism"));
}

void KXmppStreamFeatures::toXml(QXmlStreamWriter *writer) const
{
    // The prefix is not declared here; it relies on the enclosing stream element.
    writer->writeStartElement(QStringLiteral("stream:features"));
    writeMode(writer, m_bindMode, QStringLiteral("bind"), ns_bind);
    writeMode(writer, m_sessionMode, QStringLiteral("session"), ns_session);
    writeMode(writer, m_nonSaslAuthMode, QStringLiteral("auth"), ns_auth_feature);
    writeMode(writer, m_tlsMode, QStringLiteral("starttls"), ns_tls);
    writeList(writer, m_compressionMethods, QStringLiteral("compression"), ns_compress_feature,
              QStringLiteral("method"));
    writeList(writer, m_authMechanisms, QStringLiteral("mechanisms"), ns_sasl, QStringLiteral("mechanism"));
    writer->writeEndElement();
}
