/*
 * Reads and writes the legacy login query and computes its password digest. The digest is held as
 * raw bytes and becomes hex text only in the XML, so both directions convert it.
 */
#include "kxmpp/kxmppnonsaslauthiq.h"

#include "kxmpp/kxmpputils.h"

#include "kxmpp/kxmppstanzanamespaces.h"
#include "kxmpp/kxmppxmlwriting.h"

#include <QCryptographicHash>
#include <QDomElement>
#include <QXmlStreamWriter>

using KXmppXmlWriting::writeOptionalTextElement;

bool KXmppNonSASLAuthIq::isNonSASLAuthIq(const QDomElement &element)
{
    return !KXmppUtils::childElement(element, QStringLiteral("query"), ns_auth).isNull();
}

// The order matters: id "ab" with password "cd" hashes "abcd". The id must belong to the current
// stream, or the server computes another digest.
void KXmppNonSASLAuthIq::setDigest(const QString &streamId, const QString &password)
{
    m_digest = QCryptographicHash::hash(streamId.toUtf8() + password.toUtf8(), QCryptographicHash::Sha1);
}

void KXmppNonSASLAuthIq::parseElementFromChild(const QDomElement &element)
{
    // Without a matching query this is a null element, and all four fields end up empty.
    const QDomElement query = KXmppUtils::childElement(element, QStringLiteral("query"), ns_auth);
    m_username = query.firstChildElement(QStringLiteral("username")).text();
    m_password = query.firstChildElement(QStringLiteral("password")).text();
    m_resource = query.firstChildElement(QStringLiteral("resource")).text();
    m_digest = QByteArray::fromHex(query.firstChildElement(QStringLiteral("digest")).text().toLatin1());
}

void KXmppNonSASLAuthIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("query"));
    writer->writeAttribute(QStringLiteral("xmlns"), QLatin1String(ns_auth));
    writeOptionalTextElement(writer, QStringLiteral("username"), m_username);
    // The 20 raw bytes become 40 lower-case hex digits.
    writeOptionalTextElement(writer, QStringLiteral("digest"), QString::fromLatin1(m_digest.toHex()));
    writeOptionalTextElement(writer, QStringLiteral("password"), m_password);
    writeOptionalTextElement(writer, QStringLiteral("resource"), m_resource);
    writer->writeEndElement();
}
