/*
 * Checks an XML element handle by building small trees, changing them, and comparing both the
 * getters and the written text. Trees come either from parsed text, through a fixture that also
 * writes elements back to a string, or from default-constructed elements filled by setters.
 * Handles refer to shared nodes, so the later cases check what an append, a removal or the end of
 * another handle does to a node still held elsewhere.
 */
#include "kxmpp/kxmppelement.h"
#include "xml_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(KXmppElement, ReadsNamespaceOnlyWhereItChanges)
{
    XmlFixture xml;
    const KXmppElement x(xml.parse(QStringLiteral(
        "<message xmlns='jabber:client'><x xmlns='jabber:x:data' type='form'>"
        "<field var='a'>one<value>1</value>two</field></x></message>")).firstChildElement());

    EXPECT_EQ(x.tagName(), QStringLiteral("x"));
    EXPECT_EQ(x.attribute(QStringLiteral("xmlns")), QStringLiteral("jabber:x:data"));
    const KXmppElement field = x.firstChildElement(QStringLiteral("field"));
    // The field inherits jabber:x:data from x, so no xmlns is recorded on it and none is repeated
    // in the output below.
    EXPECT_FALSE(field.attributes().contains(QStringLiteral("xmlns")));
    // Text around a child is joined; the child keeps its place in the list.
    EXPECT_EQ(field.value(), QStringLiteral("onetwo"));
    EXPECT_EQ(field.firstChildElement().value(), QStringLiteral("1"));
    // Joined text is written ahead of the children: one, value, two comes back as onetwo, then
    // value. A round trip therefore does not keep the position of text in mixed content.
    EXPECT_EQ(XmlFixture::write(x),
              QStringLiteral("<x xmlns=\"jabber:x:data\" type=\"form\"><field var=\"a\">onetwo<value>1</value>"
                             "</field></x>"));
}

TEST(KXmppElement, PrefixedAttributesKeepTheirNamespace)
{
    XmlFixture xml;
    const KXmppElement x(xml.parse(QStringLiteral(
        "<message xmlns='jabber:client'><x xmlns='urn:a' xmlns:f='urn:f' xml:lang='en' f:k='1' plain='p'>"
        "<f:y f:z='2'/></x></message>")).firstChildElement());
    const QString written = XmlFixture::write(x);
    // The prefix of f:y is replaced by a default xmlns of urn:f, but xmlns:f is declared on y as
    // well, because a default namespace does not apply to attributes and f:z needs the prefix.
    EXPECT_EQ(written, QStringLiteral("<x xmlns=\"urn:a\" xmlns:f=\"urn:f\" f:k=\"1\" plain=\"p\" xml:lang=\"en\">"
                                      "<y xmlns=\"urn:f\" xmlns:f=\"urn:f\" f:z=\"2\"/></x>"));

    // Read again, every attribute is where it was.
    const QDomElement again = xml.parse(written);
    ASSERT_FALSE(again.isNull());
    // Lookup by namespace and local name fails if a prefix lost its binding, which a comparison of
    // the text alone might not make plain.
    EXPECT_EQ(again.attributeNS(QStringLiteral("http://www.w3.org/XML/1998/namespace"), QStringLiteral("lang")),
              QStringLiteral("en"));
    EXPECT_EQ(again.attributeNS(QStringLiteral("urn:f"), QStringLiteral("k")), QStringLiteral("1"));
    EXPECT_EQ(again.attribute(QStringLiteral("plain")), QStringLiteral("p"));
    const QDomElement y = again.firstChildElement();
    EXPECT_EQ(y.namespaceURI(), QStringLiteral("urn:f"));
    EXPECT_EQ(y.attributeNS(QStringLiteral("urn:f"), QStringLiteral("z")), QStringLiteral("2"));
}

TEST(KXmppElement, WritesXmlnsFirstAndDropsOtherEmptyAttributes)
{
    KXmppElement element;
    element.setTagName(QStringLiteral("item"));
    element.setAttribute(QStringLiteral("b"), QStringLiteral("2"));
    element.setAttribute(QStringLiteral("a"), QString());
    element.setAttribute(QStringLiteral("xmlns"), QString());
    element.setAttribute(QStringLiteral("c"), QStringLiteral("<&\""));
    // An empty xmlns is kept because it cancels an inherited default namespace; the empty a
    // carries nothing and is left out. The xmlns leads although b was set before it.
    EXPECT_EQ(XmlFixture::write(element), QStringLiteral("<item xmlns=\"\" b=\"2\" c=\"&lt;&amp;&quot;\"/>"));
}

TEST(KXmppElement, NullNeighboursWriteNothing)
{
    KXmppElement root;
    root.setTagName(QStringLiteral("root"));
    EXPECT_TRUE(root.nextSiblingElement().isNull());
    EXPECT_TRUE(root.firstChildElement().isNull());
    EXPECT_EQ(XmlFixture::write(root.firstChildElement()), QString());
}

TEST(KXmppElement, SiblingsByName)
{
    XmlFixture xml;
    const KXmppElement list(xml.parse(QStringLiteral("<l><a n='1'/><b/><a n='2'/></l>")));
    const KXmppElement first = list.firstChildElement(QStringLiteral("a"));
    EXPECT_EQ(first.nextSiblingElement().tagName(), QStringLiteral("b"));
    // The search by name passes over b, which the unnamed call above stops at.
    EXPECT_EQ(first.nextSiblingElement(QStringLiteral("a")).attribute(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_TRUE(first.nextSiblingElement(QStringLiteral("a")).nextSiblingElement().isNull());
}

TEST(KXmppElement, AppendMovesAndNeverDuplicates)
{
    KXmppElement first, second, child;
    first.setTagName(QStringLiteral("first"));
    second.setTagName(QStringLiteral("second"));
    child.setTagName(QStringLiteral("child"));

    EXPECT_TRUE(first.appendChild(child));
    // Appending to the current parent again succeeds, yet the count stays 1.
    EXPECT_TRUE(first.appendChild(child));
    EXPECT_EQ(first.childCount(), 1);

    EXPECT_TRUE(second.appendChild(child));
    EXPECT_EQ(first.childCount(), 0);
    EXPECT_EQ(second.childCount(), 1);
    EXPECT_TRUE(second.firstChildElement().sharesNodeWith(child));

    // A removed child lives on through its handle.
    second.removeChild(child);
    EXPECT_EQ(second.childCount(), 0);
    EXPECT_EQ(child.tagName(), QStringLiteral("child"));
    EXPECT_TRUE(child.nextSiblingElement().isNull());
    first.removeChild(child); // not its parent: nothing happens
}

TEST(KXmppElement, NewElementIsItsOwnOnceChanged)
{
    KXmppElement parent, untouched;
    parent.setTagName(QStringLiteral("parent"));
    // A default-constructed element is null until a setter gives it a node, so there is nothing to
    // append.
    EXPECT_FALSE(parent.appendChild(untouched));
    EXPECT_EQ(parent.childCount(), 0);
    // Two null elements do not count as sharing a node.
    EXPECT_FALSE(untouched.sharesNodeWith(KXmppElement()));

    // This copy is taken while the element is still null, so the node created by the next setter
    // belongs to untouched alone.
    const KXmppElement before = untouched;
    untouched.setTagName(QStringLiteral("child"));
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(parent.appendChild(untouched));
    EXPECT_EQ(XmlFixture::write(parent), QStringLiteral("<parent><child/></parent>"));
    // Removing a null handle must not take out the real child.
    parent.removeChild(before);
    EXPECT_EQ(parent.childCount(), 1);
}

TEST(KXmppElement, RefusesToAppendIntoItsOwnSubtree)
{
    KXmppElement root, middle, leaf;
    root.setTagName(QStringLiteral("root"));
    middle.setTagName(QStringLiteral("middle"));
    leaf.setTagName(QStringLiteral("leaf"));
    ASSERT_TRUE(root.appendChild(middle));
    ASSERT_TRUE(middle.appendChild(leaf));

    // Each of these appends would close a loop: to the root, to itself, to the direct parent. As
    // an append also moves, the written tree proves that a refused one has not detached anything
    // first.
    EXPECT_FALSE(leaf.appendChild(root));
    EXPECT_FALSE(middle.appendChild(middle));
    EXPECT_FALSE(leaf.appendChild(middle));
    EXPECT_EQ(XmlFixture::write(root), QStringLiteral("<root><middle><leaf/></middle></root>"));
}

TEST(KXmppElement, ChildOutlivesDroppedParentHandles)
{
    // Declared outside the block so that it outlives both the fixture and the tree handle, leaving
    // it as the one handle to c.
    KXmppElement kept;
    {
        XmlFixture xml;
        const KXmppElement tree(xml.parse(QStringLiteral("<a><b><c>text</c></b></a>")));
        kept = tree.firstChildElement().firstChildElement();
    }
    EXPECT_EQ(kept.value(), QStringLiteral("text"));
    EXPECT_TRUE(kept.nextSiblingElement().isNull());
}

} // namespace
