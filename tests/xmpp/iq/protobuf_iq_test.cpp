/*
 * Checks the base IQ class through its XML alone, with no server or tracker. One helper writes a
 * stanza to a string and the other parses a string into a fresh IQ, so the tests can compare exact
 * text in both directions. The namespace base is shared state, which the writing test changes and
 * puts back.
 */
#include "xmpp/iq/xmppiq.h"

#include "xmpp/model/addressing.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

QString xmlOf(const KXmppStanza &stanza)
{
    QString text;
    QXmlStreamWriter writer(&text);
    stanza.toXml(&writer);
    return text;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; malformed XML
// therefore fails the test, yet a null element still goes to parse.
Xmpp::ProtoBufBaseIQ parsed(const QString &xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml));
    Xmpp::ProtoBufBaseIQ iq;
    iq.parse(document.documentElement());
    return iq;
}

TEST(ProtoBufBaseIq, WritesTheRequestUnderTheNamespaceOfTheDeploymentBase)
{
    // Has to come before customNamespace below, which joins the current base and the path into the
    // namespace expected in the XML.
    Xmpp::setCustomNamespaceBase(QStringLiteral("http://im.example.org"));
    Xmpp::ProtoBufBaseIQ iq(KXmppIq::Set);
    iq.setId(QStringLiteral("q1"));
    iq.setTo(QStringLiteral("tarno.test"));
    iq.setElementName(QStringLiteral("sessionmessage"));
    iq.setElementNamespace(Xmpp::customNamespace(QStringLiteral("/protocol/xmpp/iq/sessionmessage")));
    iq.setRequestText(QStringLiteral("CgV1MTAwMQ=="));
    EXPECT_EQ(xmlOf(iq), QStringLiteral("<iq id=\"q1\" to=\"tarno.test\" type=\"set\">"
                                        "<sessionmessage xmlns=\"http://im.example.org/protocol/xmpp/iq/sessionmessage\">"
                                        "<req>CgV1MTAwMQ==</req></sessionmessage></iq>"));
    // Only EXPECT checks come before this line, so a mismatch cannot skip the reset.
    Xmpp::setCustomNamespaceBase(QStringLiteral("http://im.tarnovelix.com"));
}

TEST(ProtoBufBaseIq, KeepsTheResultTextOfAResultOnly)
{
    struct Row
    {
        const char *xml;
        const char *resultText;
    };
    // The outer blanks are trimmed after the pieces are joined: " C", "A", "E" and "= " give
    // "CAE=", and the comment adds nothing.
    const Row rows[] = {
        {"<iq type='result' id='a'><x xmlns='n'><result> CAE= </result></x></iq>", "CAE="},
        // The payload may follow a stanza error the server copied in.
        {"<iq type='result' id='a'><error type='cancel'/><x><result>CAI=</result></x></iq>", "CAI="},
        {"<iq type='error' id='a'><x><result>CAE=</result></x><error type='cancel'/></iq>", ""},
        // A text in several pieces reads whole, that of the result's children too.
        {"<iq type='result' id='a'><x><result>CA<![CDATA[E=]]></result></x></iq>", "CAE="},
        {"<iq type='result' id='a'><x><result> C<b>A<c>E</c></b>= <!--n--></result></x></iq>", "CAE="},
        {"<iq type='result' id='a'><x><result><b>CAE=</b></result></x></iq>", "CAE="},
        {"<iq type='result' id='a'><x><result/></x></iq>", ""},
        {"<iq type='result' id='a'><x><other>CAE=</other></x></iq>", ""},
        {"<iq type='result' id='a'/>", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(parsed(QString::fromLatin1(row.xml)).resultText(), QString::fromLatin1(row.resultText)) << row.xml;
}

}  // namespace
