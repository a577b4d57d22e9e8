#pragma once

#include <QList>
#include <QMap>
#include <QString>

class QDomElement;
class QXmlStreamWriter;

// A small XML element tree held apart from any DOM document. Stanzas keep the
// children they do not understand in it and write them back unchanged.
//
// Each KXmppElement is a handle on a shared, reference-counted node: copies
// share the node, and a child listed in its parent's children holds one count
// for that. A node is freed when its last handle or parent link goes away.
// A new element has no node until it is first changed, since stanzas hold
// many that never are: copies taken before that do not see the change, and
// it cannot be appended as a child.
class KXmppElement
{
public:
    // A null element: empty tag name, writes nothing.
    KXmppElement();
    // Copies the DOM element and its sub-tree. Stores "xmlns" only where the
    // namespace differs from the parent DOM node's. A prefixed attribute keeps
    // its prefix ("xml:lang"), and any prefix other than xml its "xmlns:"
    // declaration on the same element.
    explicit KXmppElement(const QDomElement &element);
    KXmppElement(const KXmppElement &other);
    KXmppElement &operator=(const KXmppElement &other);
    ~KXmppElement();

    bool isNull() const;

    QString tagName() const;
    void setTagName(const QString &tagName);

    QString value() const;
    void setValue(const QString &value);

    // Attributes ordered by name; "xmlns" is one of them when the element
    // declares its own namespace.
    QMap<QString, QString> attributes() const;
    QString attribute(const QString &name) const;
    void setAttribute(const QString &name, const QString &value);

    // Moves child under this element (a child of another parent leaves that
    // parent). Refused, returning false, when child is this element or one of
    // its ancestors, since that would make the tree a cycle, and for a new
    // element never changed.
    bool appendChild(const KXmppElement &child);
    // Detaches child when this element is its parent; the child lives on as
    // long as a handle refers to it.
    void removeChild(const KXmppElement &child);

    // The first child with the tag name (any child for an empty name), or a
    // null element.
    KXmppElement firstChildElement(const QString &name = QString()) const;
    // The next sibling with the tag name (any for an empty name), or a null
    // element; a root has no siblings.
    KXmppElement nextSiblingElement(const QString &name = QString()) const;
    int childCount() const;

    // Writes "xmlns" first, then the "xmlns:" declarations, then the other
    // attributes in name order (empty ones left out), the text and the
    // children.
    void toXml(QXmlStreamWriter *writer) const;

    // True when both handles share one node.
    bool sharesNodeWith(const KXmppElement &other) const;

private:
    struct Node;
    explicit KXmppElement(Node *node);
    // The node, made for a new element.
    Node &changed();

    Node *m_node;
};

using KXmppElementList = QList<KXmppElement>;
