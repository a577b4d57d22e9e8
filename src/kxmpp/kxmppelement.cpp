#include "kxmpp/kxmppelement.h"

#include "kxmpp/kxmppstanzanamespaces.h"

#include <QAtomicInt>
#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

QString parentNamespace(const QDomElement &element)
{
    return element.parentNode().namespaceURI();
}

// A namespace-aware DOM names a prefixed attribute by its local part alone.
// Written back that way it would lose its namespace ("xml:lang" would become
// "lang"), so it keeps its prefix, and the prefix its declaration on this
// element (the xml prefix is bound everywhere and is never declared).
QString attributeName(const QDomAttr &attribute, QMap<QString, QString> *attributes)
{
    const QString prefix = attribute.prefix();
    const QString ns = attribute.namespaceURI();
    if (prefix.isEmpty() || ns.isEmpty())
        return attribute.name();
    if (ns != QLatin1String(ns_xml))
        attributes->insert(QStringLiteral("xmlns:") + prefix, ns);
    return prefix + QLatin1Char(':') + attribute.localName();
}

} // namespace

struct KXmppElement::Node
{
    QAtomicInt ref{1};
    Node *parent = nullptr;
    QMap<QString, QString> attributes;
    QList<Node *> children;
    QString tagName;
    QString value;

    ~Node()
    {
        for (Node *child : qAsConst(children)) {
            child->parent = nullptr;
            release(child);
        }
    }

    // A fresh node for the DOM element and its sub-tree. Every received
    // stanza's unknown children pass through here, so the children are
    // linked to the new parent directly and each learns its parent's
    // namespace from the walk instead of asking the DOM again.
    static Node *fromDom(const QDomElement &element, const QString &parentNs)
    {
        Node *node = new Node;
        node->tagName = element.tagName();
        const QString ns = element.namespaceURI();
        if (!ns.isEmpty() && ns != parentNs)
            node->attributes.insert(QStringLiteral("xmlns"), ns);
        if (element.hasAttributes()) {
            const QDomNamedNodeMap attributes = element.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomAttr attribute = attributes.item(i).toAttr();
                node->attributes.insert(attributeName(attribute, &node->attributes), attribute.value());
            }
        }
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isElement()) {
                Node *built = fromDom(child.toElement(), ns);
                built->parent = node;
                node->children.append(built);
            } else if (child.isText()) {
                node->value += child.toText().data();
            }
        }
        return node;
    }

    static void release(Node *node)
    {
        if (!node->ref.deref())
            delete node;
    }

    bool isSelfOrAncestorOf(const Node *other) const
    {
        for (const Node *n = other; n; n = n->parent) {
            if (n == this)
                return true;
        }
        return false;
    }
};

KXmppElement::KXmppElement()
    : m_node(nullptr)
{
}

KXmppElement::KXmppElement(Node *node)
    : m_node(node)
{
    m_node->ref.ref();
}

KXmppElement::Node &KXmppElement::changed()
{
    if (!m_node)
        m_node = new Node;
    return *m_node;
}

KXmppElement::KXmppElement(const QDomElement &element)
    : m_node(element.isNull() ? nullptr : Node::fromDom(element, parentNamespace(element)))
{
}

KXmppElement::KXmppElement(const KXmppElement &other)
    : m_node(other.m_node)
{
    if (m_node)
        m_node->ref.ref();
}

KXmppElement &KXmppElement::operator=(const KXmppElement &other)
{
    if (other.m_node != m_node) {
        if (other.m_node)
            other.m_node->ref.ref();
        if (m_node)
            Node::release(m_node);
        m_node = other.m_node;
    }
    return *this;
}

KXmppElement::~KXmppElement()
{
    if (m_node)
        Node::release(m_node);
}

bool KXmppElement::isNull() const
{
    return !m_node || m_node->tagName.isEmpty();
}

QString KXmppElement::tagName() const
{
    return m_node ? m_node->tagName : QString();
}

void KXmppElement::setTagName(const QString &tagName)
{
    changed().tagName = tagName;
}

QString KXmppElement::value() const
{
    return m_node ? m_node->value : QString();
}

void KXmppElement::setValue(const QString &value)
{
    changed().value = value;
}

QMap<QString, QString> KXmppElement::attributes() const
{
    return m_node ? m_node->attributes : QMap<QString, QString>();
}

QString KXmppElement::attribute(const QString &name) const
{
    return m_node ? m_node->attributes.value(name) : QString();
}

void KXmppElement::setAttribute(const QString &name, const QString &value)
{
    changed().attributes.insert(name, value);
}

bool KXmppElement::appendChild(const KXmppElement &child)
{
    Node *node = child.m_node;
    if (!node)
        return false;
    changed();
    if (node->parent == m_node)
        return true;
    if (node->isSelfOrAncestorOf(m_node))
        return false;
    if (node->parent)
        node->parent->children.removeAll(node);
    else
        node->ref.ref();
    node->parent = m_node;
    m_node->children.append(node);
    return true;
}

void KXmppElement::removeChild(const KXmppElement &child)
{
    Node *node = child.m_node;
    if (!node || !m_node || node->parent != m_node)
        return;
    m_node->children.removeAll(node);
    node->parent = nullptr;
    Node::release(node);
}

KXmppElement KXmppElement::firstChildElement(const QString &name) const
{
    if (!m_node)
        return KXmppElement();
    for (Node *child : qAsConst(m_node->children)) {
        if (name.isEmpty() || child->tagName == name)
            return KXmppElement(child);
    }
    return KXmppElement();
}

KXmppElement KXmppElement::nextSiblingElement(const QString &name) const
{
    const Node *parent = m_node ? m_node->parent : nullptr;
    if (!parent)
        return KXmppElement();
    const int index = parent->children.indexOf(m_node);
    for (int i = index + 1; i < parent->children.size(); ++i) {
        Node *sibling = parent->children.at(i);
        if (name.isEmpty() || sibling->tagName == name)
            return KXmppElement(sibling);
    }
    return KXmppElement();
}

int KXmppElement::childCount() const
{
    return m_node ? m_node->children.size() : 0;
}

void KXmppElement::toXml(QXmlStreamWriter *writer) const
{
    if (isNull())
        return;
    writer->writeStartElement(m_node->tagName);
    const QString xmlns = QStringLiteral("xmlns");
    const auto ns = m_node->attributes.constFind(xmlns);
    if (ns != m_node->attributes.constEnd())
        writer->writeAttribute(xmlns, ns.value());
    // Prefix declarations next: some readers resolve a prefix only when its
    // declaration comes before the attribute that uses it.
    const QString declaration = QStringLiteral("xmlns:");
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = m_node->attributes.constBegin(); it != m_node->attributes.constEnd(); ++it) {
            if (it.key() == xmlns || it.value().isEmpty() || it.key().startsWith(declaration) != (pass == 0))
                continue;
            writer->writeAttribute(it.key(), it.value());
        }
    }
    if (!m_node->value.isEmpty())
        writer->writeCharacters(m_node->value);
    for (Node *child : qAsConst(m_node->children))
        KXmppElement(child).toXml(writer);
    writer->writeEndElement();
}

bool KXmppElement::sharesNodeWith(const KXmppElement &other) const
{
    return m_node && m_node == other.m_node;
}
