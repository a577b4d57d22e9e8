#include "kxmpp/kxmppelementreader.h"
#include "kxmpp/kxmppstreamparser.h"
#include "xml_test_helpers.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QString namespaceOf(const QDomNode &node)
{
    return node.namespaceURI().isNull() ? QStringLiteral("none") : QLatin1Char('\'') + node.namespaceURI() + QLatin1Char('\'');
}

// What a reader of the element asks of each node: kind, names, namespace
// (none apart from empty), attributes by name and namespace, and text.
QString shape(const QDomNode &node)
{
    QString out = QString::number(node.nodeType()) + QLatin1Char(' ') + node.nodeName() + QLatin1Char(' ')
        + node.localName() + QLatin1Char(' ') + node.prefix() + QLatin1Char(' ') + namespaceOf(node) + QLatin1Char(' ')
        + node.nodeValue();
    const QDomNamedNodeMap attributes = node.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr a = attributes.item(i).toAttr();
        out += QStringLiteral(" @%1|%2=%3").arg(a.name(), namespaceOf(a), a.value());
    }
    out += QLatin1Char('[');
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        out += shape(child);
    return out + QLatin1Char(']');
}

QDomElement readByDom(const QByteArray &text, QDomDocument &document)
{
    QXmlStreamReader reader(text);
    document.setContent(&reader, true);
    return document.documentElement();
}

}  // namespace

// Each element reads as the DOM's own reader reads it: the same nodes,
// names, namespaces and attributes, and written back the same.
TEST(ElementReader, ReadsAsTheDomReaderDoes)
{
    const QByteArray texts[] = {
        "<message type='chat' id='a'><body>h\xc3\xa9llo &amp; &lt;b&gt; \xf0\x9f\x98\x80</body></message>",
        "<message xmlns='jabber:client' to='u@x'><body>  two  spaces </body>"
        "<properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property><name>n</name></property>"
        "</properties><x xmlns=''><y/></x></message>",
        "<message>\n  <body>a</body>\n  <thread> </thread>\n</message>",
        "<p:message xmlns:p='jabber:client' p:id='1' id='2'><p:body>t</p:body></p:message>",
        "<message a='x\ty&#10;z' b=\"&quot;'\">a\r\nb&#13;c&#x1F600;</message>",
        "<?xml version='1.0' encoding='UTF-8'?><!-- before --><message><body>c</body></message><!-- after -->\n",
        "\xef\xbb\xbf<message/>",
        "<message xmlns='jabber:client'><body xmlns=''>a<b xmlns='urn:b'><c/></b></body></message>",
    };
    KXmppElementReader reader;
    for (const QByteArray &text : texts) {
        QDomDocument document;
        const QDomElement expected = readByDom(text, document);
        ASSERT_FALSE(expected.isNull()) << text.constData();
        const QDomElement read = reader.read(text);
        ASSERT_FALSE(read.isNull()) << text.constData() << ": " << qPrintable(reader.errorString());
        EXPECT_EQ(shape(read).toStdString(), shape(expected).toStdString()) << text.constData();
        EXPECT_EQ(XmlTest::written(read).toStdString(), XmlTest::written(expected).toStdString()) << text.constData();
        EXPECT_EQ(read.ownerDocument().documentElement(), read);
    }
}

// Where the stream's reading differs, it keeps the meaning: a CDATA section
// is text like any other, written back escaped, and a comment is left out.
TEST(ElementReader, CDataIsReadAsTextAndCommentsAreLeftOut)
{
    KXmppElementReader reader;
    const QDomElement read = reader.read("<message><!-- c --><body><![CDATA[<b>&]]> after</body></message>");
    EXPECT_EQ(read.firstChildElement(QStringLiteral("body")).text(), QStringLiteral("<b>& after"));
    EXPECT_EQ(XmlTest::written(read), QStringLiteral("<message><body>&lt;b>&amp; after</body></message>"));
}

// What the stream refuses, an element read on its own is refused for, and a
// refusal leaves the reader ready for the next text.
TEST(ElementReader, RefusesWhatTheStreamRefuses)
{
    const QByteArray deep = QByteArray("<a>").repeated(KXmppStreamParser::maxDepth + 1);
    QByteArray manyAttributes = "<message";
    for (int i = 0; i <= KXmppStreamParser::maxAttributes; ++i)
        manyAttributes += " a" + QByteArray::number(i) + "='v'";
    manyAttributes += "/>";
    const QByteArray manyElements =
        "<message>" + QByteArray("<x/>").repeated(KXmppStreamParser::maxElementsPerStanza) + "</message>";
    const struct
    {
        QByteArray text;
        const char *reason;
    } cases[] = {
        {"", "no element"},
        {"  \n", "no element"},
        {"not xml", "text before the root element"},
        {"<message><body>", "not complete"},
        {"<message/>text", "text after the root element"},
        {"<message/><message/>", "second root element"},
        {"<message></body>", "does not match"},
        {"<p:message/>", "prefix"},
        {"<message a='1' a='2'/>", "twice"},
        {"<message>\xc3</message>", "UTF-8"},
        {"<!DOCTYPE message [<!ENTITY x 'y'>]><message>&x;</message>", "document type declaration"},
        {"<message>&x;</message>", "entity"},
        {"<message><?pi x?></message>", "processing instruction"},
        {deep + "</a>", "deeper than"},
        {manyAttributes, "attributes"},
        {manyElements, "elements"},
    };
    KXmppElementReader reader;
    for (const auto &c : cases) {
        EXPECT_TRUE(reader.read(c.text).isNull()) << c.text.left(80).constData();
        EXPECT_TRUE(reader.errorString().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << c.text.left(80).constData() << ": " << qPrintable(reader.errorString());
        EXPECT_FALSE(reader.read("<message id='next'/>").isNull()) << c.text.left(80).constData();
    }
    // As on the stream, an element is read once its end tag is.
    for (const QByteArray text : {QByteArray("<message/><"), QByteArray("<message/><!-- open")})
        EXPECT_FALSE(reader.read(text).isNull()) << text.constData();
    const QByteArray deepest = QByteArray("<a>").repeated(KXmppStreamParser::maxDepth)
        + QByteArray("</a>").repeated(KXmppStreamParser::maxDepth);
    EXPECT_FALSE(reader.read(deepest).isNull()) << qPrintable(reader.errorString());
}
