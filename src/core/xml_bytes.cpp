// An element's UTF-8 text, as QDomNode::save gives it without indentation
// but with each namespace declared before its first use. save() asks the stream's codec about every character it
// writes, which made the text form of a received chat stanza cost more than
// parsing it; here the text is written in one pass and encoded once.
#include "core/path_helpers.h"

#include <QDomElement>
#include <QSet>

namespace App {

namespace {

enum class Context { Text, Attribute };

void appendEscaped(QString& out, const QString& text, Context context) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += context == Context::Attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '\r':
            out += QLatin1String("&#xd;");
            break;
        case '\n':
            out += context == Context::Attribute ? QLatin1String("&#xa;") : QLatin1String("\n");
            break;
        case '\t':
            out += context == Context::Attribute ? QLatin1String("&#x9;") : QLatin1String("\t");
            break;
        default:
            out += c;
        }
    }
}

void appendAttribute(QString& out, const QString& name, const QString& value) {
    out += QLatin1Char(' ');
    out += name;
    out += QLatin1String("=\"");
    appendEscaped(out, value, Context::Attribute);
    out += QLatin1Char('"');
}

void appendNode(QString& out, const QDomNode& node);

// A node read with namespaces holds its prefix apart from its local name.
QString qualifiedName(const QDomNode& node) {
    const QString prefix = node.prefix();
    if (node.namespaceURI().isNull() || prefix.isEmpty()) {
        return node.nodeName();
    }
    return prefix + QLatin1Char(':') + node.localName();
}

void appendElement(QString& out, const QDomElement& element) {
    const QString name = qualifiedName(element);
    out += QLatin1Char('<');
    out += name;
    const QString ns = element.namespaceURI();
    const QString prefix = element.prefix();
    if (!ns.isNull()) {
        appendAttribute(out, prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix, ns);
    }
    // Declarations go before the attributes that use them: a reader that
    // takes a tag's attributes in order finds each prefix bound.
    const QDomNamedNodeMap attributes = element.attributes();
    QSet<QString> declared;
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        const QString attributePrefix = attribute.prefix();
        if (!attribute.namespaceURI().isNull() && !attributePrefix.isEmpty() && attributePrefix != prefix &&
            !declared.contains(attributePrefix)) {
            declared.insert(attributePrefix);
            appendAttribute(out, QStringLiteral("xmlns:") + attributePrefix, attribute.namespaceURI());
        }
    }
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        appendAttribute(out, qualifiedName(attribute), attribute.value());
    }
    if (!element.hasChildNodes()) {
        out += QLatin1String("/>");
        return;
    }
    out += QLatin1Char('>');
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        appendNode(out, child);
    }
    out += QLatin1String("</");
    out += name;
    out += QLatin1Char('>');
}

void appendNode(QString& out, const QDomNode& node) {
    switch (node.nodeType()) {
    case QDomNode::ElementNode:
        appendElement(out, node.toElement());
        break;
    case QDomNode::TextNode:
        appendEscaped(out, node.nodeValue(), Context::Text);
        break;
    case QDomNode::CDATASectionNode:
        out += QLatin1String("<![CDATA[");
        out += QString(node.nodeValue()).replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
        out += QLatin1String("]]>");
        break;
    case QDomNode::CommentNode:
        out += QLatin1String("<!--");
        out += node.nodeValue();
        out += QLatin1String("-->");
        break;
    case QDomNode::ProcessingInstructionNode:
        out += QLatin1String("<?");
        out += node.nodeName();
        out += QLatin1Char(' ');
        out += node.nodeValue();
        out += QLatin1String("?>");
        break;
    case QDomNode::EntityReferenceNode:
        out += QLatin1Char('&');
        out += node.nodeName();
        out += QLatin1Char(';');
        break;
    default:
        break;
    }
}

}  // namespace

QByteArray xmlBytes(const QDomElement& element) {
    if (element.isNull()) {
        return QByteArray();
    }
    QString text;
    appendElement(text, element);
    return text.toUtf8();
}

}  // namespace App
