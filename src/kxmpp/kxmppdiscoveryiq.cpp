#include "kxmpp/kxmppdiscoveryiq.h"

#include "kxmpp/kxmpputils.h"

#include "kxmpp/kxmppxmlwriting.h"

#include <QCryptographicHash>
#include <QDomElement>
#include <QMap>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <algorithm>

namespace {

const char ns_info[] = "http://jabber.org/protocol/disco#info";
const char ns_items[] = "http://jabber.org/protocol/disco#items";
const char ns_data[] = "jabber:x:data";

bool identityLess(const KXmppDiscoveryIdentity &a, const KXmppDiscoveryIdentity &b)
{
    if (a.category() != b.category())
        return a.category() < b.category();
    if (a.type() != b.type())
        return a.type() < b.type();
    if (a.language() != b.language())
        return a.language() < b.language();
    return a.name() < b.name();
}

QString formText(const KXmppDataForm &form)
{
    QMap<QString, KXmppDataForm::Field> fields;
    const QList<KXmppDataForm::Field> all = form.fields();
    for (const KXmppDataForm::Field &field : all)
        fields.insert(field.key(), field);
    const QString formType = QStringLiteral("FORM_TYPE");
    if (!fields.contains(formType)) {
        qWarning("KXmppDiscoveryIq form does not contain FORM_TYPE");
        return QString();
    }
    QString text = fields.take(formType).value().toString() + QLatin1Char('<');
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        text += it.key() + QLatin1Char('<');
        const QVariant value = it.value().value();
        if (value.canConvert<QStringList>() && value.type() != QVariant::String && value.type() != QVariant::Bool) {
            QStringList values = value.toStringList();
            std::sort(values.begin(), values.end());
            text += values.join(QLatin1Char('<'));
        } else {
            text += value.toString();
        }
        text += QLatin1Char('<');
    }
    return text;
}

QDomElement discoveryQuery(const QDomElement &element)
{
    const QDomElement info = KXmppUtils::childElement(element, QStringLiteral("query"), ns_info);
    return info.isNull() ? KXmppUtils::childElement(element, QStringLiteral("query"), ns_items) : info;
}

} // namespace

bool KXmppDiscoveryIq::isDiscoveryIq(const QDomElement &element)
{
    return !discoveryQuery(element).isNull();
}

QByteArray KXmppDiscoveryIq::verificationString() const
{
    QList<Identity> identities = m_identities;
    std::sort(identities.begin(), identities.end(), identityLess);
    QStringList features = m_features;
    std::sort(features.begin(), features.end());
    features.erase(std::unique(features.begin(), features.end()), features.end());

    QString text;
    for (const Identity &identity : qAsConst(identities))
        text += QStringLiteral("%1/%2/%3/%4<").arg(identity.category(), identity.type(), identity.language(),
                                                   identity.name());
    for (const QString &feature : qAsConst(features))
        text += feature + QLatin1Char('<');
    if (!m_form.isNull())
        text += formText(m_form);
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

void KXmppDiscoveryIq::parseElementFromChild(const QDomElement &element)
{
    const QDomElement query = discoveryQuery(element);
    m_queryNode = query.attribute(QStringLiteral("node"));
    m_queryType = query.namespaceURI() == QLatin1String(ns_items) ? ItemsQuery : InfoQuery;
    for (QDomElement child = query.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("feature")) {
            m_features.append(child.attribute(QStringLiteral("var")));
        } else if (tag == QLatin1String("identity")) {
            Identity identity;
            identity.setLanguage(child.attribute(QStringLiteral("xml:lang")));
            identity.setCategory(child.attribute(QStringLiteral("category")));
            identity.setName(child.attribute(QStringLiteral("name")));
            identity.setType(child.attribute(QStringLiteral("type")));
            const QDomNamedNodeMap attributes = child.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode attribute = attributes.item(i);
                if (attribute.nodeName() == QLatin1String("xml:lang")) {
                    identity.setLanguage(attribute.nodeValue());
                    break;
                }
            }
            m_identities.append(identity);
        } else if (tag == QLatin1String("item")) {
            Item item;
            item.setJid(child.attribute(QStringLiteral("jid")));
            item.setName(child.attribute(QStringLiteral("name")));
            item.setNode(child.attribute(QStringLiteral("node")));
            m_items.append(item);
        } else if (tag == QLatin1String("x") && child.namespaceURI() == QLatin1String(ns_data)) {
            m_form.parse(child);
        }
    }
}

void KXmppDiscoveryIq::toXmlElementFromChild(QXmlStreamWriter *writer) const
{
    using namespace KXmppXmlWriting;
    writer->writeStartElement(QStringLiteral("query"));
    writer->writeAttribute(QStringLiteral("xmlns"),
                           QLatin1String(m_queryType == ItemsQuery ? ns_items : ns_info));
    writeOptionalAttribute(writer, QStringLiteral("node"), m_queryNode);
    if (m_queryType == ItemsQuery) {
        for (const Item &item : m_items) {
            writer->writeStartElement(QStringLiteral("item"));
            writeOptionalAttribute(writer, QStringLiteral("jid"), item.jid());
            writeOptionalAttribute(writer, QStringLiteral("name"), item.name());
            writeOptionalAttribute(writer, QStringLiteral("node"), item.node());
            writer->writeEndElement();
        }
    } else {
        for (const Identity &identity : m_identities) {
            writer->writeStartElement(QStringLiteral("identity"));
            writeOptionalAttribute(writer, QStringLiteral("xml:lang"), identity.language());
            writeOptionalAttribute(writer, QStringLiteral("category"), identity.category());
            writeOptionalAttribute(writer, QStringLiteral("name"), identity.name());
            writeOptionalAttribute(writer, QStringLiteral("type"), identity.type());
            writer->writeEndElement();
        }
        for (const QString &feature : m_features) {
            writer->writeStartElement(QStringLiteral("feature"));
            writeOptionalAttribute(writer, QStringLiteral("var"), feature);
            writer->writeEndElement();
        }
    }
    m_form.toXml(writer);
    writer->writeEndElement();
}
