#include "kxmpp/kxmppdombuilder.h"

#include <QHash>

#include <algorithm>

KXmppDomBuilder::KXmppDomBuilder()
{
    startDocument(true);
}

void KXmppDomBuilder::startDocument(bool forgetNames)
{
    m_document = QDomImplementation().createDocument(QString(), QString(), QDomDocumentType());
    if (forgetNames) {
        m_names.fill(SharedName());
        m_nameCount = 0;
    }
}

QString KXmppDomBuilder::sharedName(std::string_view text)
{
    if (text.empty())
        return QString();
    const std::size_t mask = m_names.size() - 1;
    for (std::size_t slot = qHashBits(text.data(), text.size()) & mask;; slot = (slot + 1) & mask) {
        SharedName &name = m_names[slot];
        if (name.text.isNull()) {
            if (m_nameCount == maxNames)
                return KXmppXmlTokenizer::toString(text);
            ++m_nameCount;
            name.utf8 = std::string(text);
            name.text = KXmppXmlTokenizer::toString(text);
            return name.text;
        }
        if (text == name.utf8)
            return name.text;
    }
}

QDomElement KXmppDomBuilder::createElement(const KXmppXmlTokenizer::Tag &tag, const QDomElement &parent)
{
    // An element taken out of its parent's namespace keeps the empty one
    // rather than none, so that writers undeclare the parent's for it; one
    // whose ancestors are in no namespace either has none, as a document
    // without any namespace reads.
    static const QString noNamespace = QLatin1String("");
    const bool undeclares = !parent.isNull() && !parent.namespaceURI().isNull();
    const QString elementNs = !tag.namespaceUri.empty() ? sharedName(tag.namespaceUri)
        : undeclares                                    ? noNamespace
                                                        : QString();
    QDomElement element = m_document.createElementNS(elementNs, sharedName(tag.qualifiedName));
    // Attributes in no namespace are set by the plain call: it skips
    // splitting the name and a scan of the attributes set so far, and leaves
    // them without a prefix, so the DOM writes them back by their name alone.
    // Beside a prefixed attribute of the same local name it would overwrite
    // that one, so such an element takes the namespace-aware call throughout.
    const bool allPlain = std::all_of(tag.attributes.begin(), tag.attributes.end(),
                                      [](const KXmppXmlTokenizer::Attribute &a) { return a.namespaceUri.empty(); });
    for (const KXmppXmlTokenizer::Attribute &attribute : tag.attributes) {
        if (allPlain)
            element.setAttribute(sharedName(attribute.qualifiedName), KXmppXmlTokenizer::toString(attribute.value));
        else
            element.setAttributeNS(sharedName(attribute.namespaceUri), sharedName(attribute.qualifiedName),
                                   KXmppXmlTokenizer::toString(attribute.value));
    }
    return element;
}

QDomText KXmppDomBuilder::createText(std::string_view text)
{
    return m_document.createTextNode(KXmppXmlTokenizer::toString(text));
}
