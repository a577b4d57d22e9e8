/*
 * Checks the IQ family, stanza errors and stream features by setting or parsing values and
 * comparing fields and exact XML text. Error tables are walked by enum number, and each condition
 * also goes out through the writer and back through the reader. Tests that compare whole IQs set
 * the id or read it from XML, because a new IQ otherwise takes the next number from a shared
 * counter. The payload classes are covered through the same base writer, which puts attributes
 * first, then the payload, then the error.
 */
#include "kxmpp/kxmppbindiq.h"
#include "kxmpp/kxmppiq.h"
#include "kxmpp/kxmppnonsaslauthiq.h"
#include "kxmpp/kxmppsessioniq.h"
#include "kxmpp/kxmppstreamfeatures.h"
#include "xml_fixture.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

using Error = KXmppStanza::Error;

TEST(KXmppStanzaError, TypeAndConditionTables)
{
    // The position is the numeric enum value, so the order of this list and of the conditions
    // below must follow the enums.
    const QStringList types = {"cancel", "continue", "modify", "auth", "wait"};
    for (int i = 0; i < types.size(); ++i) {
        EXPECT_EQ(Error::typeToString(Error::Type(i)), types.at(i));
        EXPECT_EQ(Error::typeFromString(types.at(i)), Error::Type(i));
    }
    const QStringList conditions = {
        "bad-request", "conflict", "feature-not-implemented", "forbidden", "gone", "internal-server-error",
        "item-not-found", "jid-malformed", "not-acceptable", "not-allowed", "not-authorized",
        "payment-required", "recipient-unavailable", "redirect", "registration-required",
        "remote-server-not-found", "remote-server-timeout", "resource-constraint", "service-unavailable",
        "subscription-required", "undefined-condition", "unexpected-request"};
    // Guards the list length, since the last check of this test uses 22 as the first number past
    // the valid range 0 to 21.
    ASSERT_EQ(conditions.size(), 22);
    XmlFixture xml;
    for (int i = 0; i < conditions.size(); ++i) {
        EXPECT_EQ(Error::conditionToString(Error::Condition(i)), conditions.at(i));
        // The type stays Wait throughout, so a failure points to the condition. The round trip
        // also shows that the written element name and namespace are the ones the reader accepts.
        Error error(Error::Wait, Error::Condition(i));
        Error reread;
        reread.parse(xml.parse(XmlFixture::write(error)));
        EXPECT_EQ(reread.condition(), Error::Condition(i)) << qPrintable(conditions.at(i));
        EXPECT_EQ(reread.type(), Error::Wait);
    }
    // Lookups are case-sensitive, and an unknown text gives the "No" value instead of failing.
    EXPECT_EQ(Error::typeFromString(QStringLiteral("Cancel")), Error::NoType);
    EXPECT_EQ(Error::conditionFromString(QStringLiteral("Conflict")), Error::NoCondition);
    EXPECT_EQ(Error::typeToString(Error::NoType), QString());
    EXPECT_EQ(Error::conditionToString(Error::Condition(22)), QString());
}

TEST(KXmppStanzaError, Writing)
{
    struct Case {
        Error::Type type;
        Error::Condition condition;
        int code;
        QString text;
        QString xml;
    };
    const QString ns = QStringLiteral(" xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"");
    // Without a type and a condition nothing is written, even if a code and text are set; either
    // of the two is enough to get an element. Codes 0 and -4 are left out while 503 is written.
    // Text carries xml:lang "en" and follows the condition.
    const Case cases[] = {
        {Error::Cancel, Error::FeatureNotImplemented, 0, {},
         "<error type=\"cancel\"><feature-not-implemented" + ns + "/></error>"},
        {Error::NoType, Error::NoCondition, 503, "text", {}},
        {Error::Cancel, Error::ServiceUnavailable, 503, {},
         "<error type=\"cancel\" code=\"503\"><service-unavailable" + ns + "/></error>"},
        {Error::Modify, Error::NoCondition, -4, "why",
         "<error type=\"modify\"><text xml:lang=\"en\"" + ns + ">why</text></error>"},
        {Error::NoType, Error::Gone, 0, {}, "<error><gone" + ns + "/></error>"},
    };
    for (const Case &c : cases) {
        Error error(c.type, c.condition, c.text);
        error.setCode(c.code);
        EXPECT_EQ(XmlFixture::write(error), c.xml);
    }
}

TEST(KXmppStanzaError, Reading)
{
    struct Case {
        QString xml;
        int code;
        Error::Type type;
        Error::Condition condition;
        QString text;
    };
    // A code that is not a number reads as 0. When several known conditions are present the last
    // one wins, so conflict followed by gone gives Gone. An unknown name in the right namespace
    // leaves the condition unset.
    const Case cases[] = {
        {"<error code='404' type='cancel'><item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
         "<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>gone away</text></error>",
         404, Error::Cancel, Error::ItemNotFound, "gone away"},
        // A condition outside the stanzas namespace is not one; text is taken in any namespace.
        {"<error type='auth'><forbidden xmlns='urn:other'/><text>plain</text></error>", 0, Error::Auth,
         Error::NoCondition, "plain"},
        {"<error code='x' type='Cancel'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
         "<gone xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error>",
         0, Error::NoType, Error::Gone, {}},
        {"<error><made-up xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error>", 0, Error::NoType,
         Error::NoCondition, {}},
    };
    XmlFixture xml;
    for (const Case &c : cases) {
        // A fresh object per case, so a field the reader leaves alone shows its default and not
        // the value of the case before.
        Error error;
        error.parse(xml.parse(c.xml));
        EXPECT_EQ(error.code(), c.code) << qPrintable(c.xml);
        EXPECT_EQ(error.type(), c.type) << qPrintable(c.xml);
        EXPECT_EQ(error.condition(), c.condition) << qPrintable(c.xml);
        EXPECT_EQ(error.text(), c.text) << qPrintable(c.xml);
    }
}

TEST(KXmppIq, IdsCountUpAndCopiesAreIndependent)
{
    KXmppIq first;
    KXmppIq second(KXmppIq::Set);
    ASSERT_TRUE(first.id().startsWith(QStringLiteral("kxmpp")));
    // Skips the five letters of "kxmpp" and compares the numbers. This holds because nothing else
    // takes an id between the two constructions.
    EXPECT_EQ(second.id().mid(5).toUInt(), first.id().mid(5).toUInt() + 1);

    // Changing the copy must not reach the original, which matters if the two share their data
    // until one is modified.
    KXmppIq copy = second;
    copy.setId(QStringLiteral("changed"));
    copy.setType(KXmppIq::Result);
    EXPECT_NE(second.id(), QStringLiteral("changed"));
    EXPECT_EQ(second.type(), KXmppIq::Set);
}

TEST(KXmppIq, WritesAttributesInOrderWithoutLangOrAddresses)
{
    KXmppIq iq(KXmppIq::Set);
    // Replaces the generated id, whose number depends on how many stanzas were made earlier in the
    // process.
    iq.setId(QStringLiteral("i1"));
    EXPECT_EQ(XmlFixture::write(iq), QStringLiteral("<iq id=\"i1\" type=\"set\"/>"));

    iq.setTo(QStringLiteral("a@b"));
    iq.setFrom(QStringLiteral("c@d/r"));
    // The language and the extended addresses are set on purpose and must not appear in the
    // output: an IQ writes neither. The attribute order is also fixed, with "to" ahead of "type"
    // although it was set later.
    iq.setLang(QStringLiteral("en"));
    KXmppExtendedAddress address;
    address.setJid(QStringLiteral("x@y"));
    address.setType(QStringLiteral("to"));
    iq.setExtendedAddresses({address});
    iq.setError(Error(Error::Cancel, Error::Conflict));
    EXPECT_EQ(XmlFixture::write(iq),
              QStringLiteral("<iq id=\"i1\" to=\"a@b\" from=\"c@d/r\" type=\"set\"><error type=\"cancel\">"
                             "<conflict xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></iq>"));
}

TEST(KXmppIq, ReadsTypeExactlyAndKeepsEveryChild)
{
    XmlFixture xml;
    KXmppIq iq;
    iq.parse(xml.parse(QStringLiteral(
        "<iq xmlns='jabber:client' type='SET' id='q7' from='s@d' xml:lang='de'><query xmlns='urn:custom'>"
        "<v>1</v></query><error type='cancel'><gone xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error>"
        "</iq>")));
    // "SET" does not match "set", so the type falls back to Get.
    EXPECT_EQ(iq.type(), KXmppIq::Get);
    EXPECT_EQ(iq.id(), QStringLiteral("q7"));
    EXPECT_EQ(iq.from(), QStringLiteral("s@d"));
    EXPECT_EQ(iq.lang(), QStringLiteral("de"));
    EXPECT_EQ(iq.error().condition(), Error::Gone);
    // The error child is both parsed into error() and kept as an extension, in document order.
    // Code that goes through the extensions must expect to meet it there.
    ASSERT_EQ(iq.extensions().size(), 2);
    EXPECT_EQ(iq.extensions().at(0).attribute(QStringLiteral("xmlns")), QStringLiteral("urn:custom"));
    EXPECT_EQ(iq.extensions().at(1).tagName(), QStringLiteral("error"));

    for (const char *type : {"error", "get", "set", "result"}) {
        KXmppIq typed;
        typed.parse(xml.parse(QStringLiteral("<iq type='%1'/>").arg(QLatin1String(type))));
        EXPECT_EQ(KXmppIq::typeToString(typed.type()), QLatin1String(type));
    }
}

TEST(KXmppIq, RoundTrips)
{
    const QString stanzas = QStringLiteral(" xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"");
    // A parsed error exists twice, as an object and as a kept child, yet it must be written once.
    // An error with no known type or condition has nothing to write as an object, so the kept
    // child preserves "odd" and "made-up". A null check means that just the texts are compared.
    const RoundTripCase<KXmppIq> cases[] = {
        {"error result keeps its payload and one error",
         "<iq xmlns='jabber:client' type='error' id='e1' to='u@d/r' from='d'><query xmlns='urn:custom'/>"
         "<error type='cancel' code='503'><service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
         "<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>down</text></error></iq>",
         "<iq id=\"e1\" to=\"u@d/r\" from=\"d\" type=\"error\"><query xmlns=\"urn:custom\"/><error type=\"cancel\" "
         "code=\"503\"><service-unavailable" + stanzas + "/><text xml:lang=\"en\"" + stanzas + ">down</text></error></iq>",
         [](const KXmppIq &iq) {
             EXPECT_EQ(iq.type(), KXmppIq::Error);
             EXPECT_EQ(iq.error().code(), 503);
             EXPECT_EQ(iq.error().text(), QStringLiteral("down"));
             EXPECT_EQ(iq.extensions().size(), 2);
         }},
        {"error whose type and condition are unknown is kept as it came",
         "<iq type='error' id='e2'><error type='odd'><made-up/></error></iq>",
         "<iq id=\"e2\" type=\"error\"><error type=\"odd\"><made-up/></error></iq>", nullptr},
        {"nested custom payload", "<iq type='set' id='c'><sync xmlns='urn:corp:sync' v='2'><a>1</a><b><c/></b></sync></iq>",
         "<iq id=\"c\" type=\"set\"><sync xmlns=\"urn:corp:sync\" v=\"2\"><a>1</a><b><c/></b></sync></iq>", nullptr},
    };
    for (const auto &c : cases)
        expectRoundTrip(c);

    const RoundTripCase<KXmppSessionIq> session = {
        "session result", "<iq type='result' id='s'><session xmlns='urn:ietf:params:xml:ns:xmpp-session'/></iq>",
        "<iq id=\"s\" type=\"result\"><session xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/></iq>", nullptr};
    expectRoundTrip(session);
    // The error must come after the bind payload in the output, and it has to be read even though
    // the subclass handles its own child.
    const RoundTripCase<KXmppBindIq> bind = {
        "bind result with an error",
        "<iq type='error' id='b'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><resource>r</resource></bind>"
        "<error type='modify'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>",
        "<iq id=\"b\" type=\"error\"><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\"><resource>r</resource></bind>"
        "<error type=\"modify\"><conflict" + stanzas + "/></error></iq>",
        [](const KXmppBindIq &iq) { EXPECT_EQ(iq.error().condition(), Error::Conflict); }};
    expectRoundTrip(bind);
}

TEST(KXmppIq, HugeAttributeValuesSurviveTheRoundTrip)
{
    // 4 * 1024 * 1024 characters, inserted twice because arg() replaces both "%1" markers, so the
    // document exceeds 8 million characters. Neither the parser nor the writer may cut a value
    // short.
    const QString huge(4 * 1024 * 1024, QLatin1Char('a'));
    XmlFixture xml;
    KXmppIq iq;
    iq.parse(xml.parse(QStringLiteral("<iq id='%1' type='result'><q xmlns='urn:x' v='%1'/></iq>").arg(huge)));
    EXPECT_EQ(iq.id(), huge);
    ASSERT_EQ(iq.extensions().size(), 1);
    EXPECT_EQ(iq.extensions().first().attribute(QStringLiteral("v")).size(), huge.size());
    KXmppIq reread;
    EXPECT_EQ(xml.rewrite(iq, &reread), XmlFixture::write(iq));
}

// A custom payload as the system's own IQs write it: an attribute on "iq"
// itself before the first child.
class LangPayloadIq : public KXmppIq
{
protected:
    // Called while the "iq" start tag is still open. The stream writer accepts attributes only
    // until the first child or text, so the language must be written before the data element, and
    // the base class must write no child ahead of this call.
    void toXmlElementFromChild(QXmlStreamWriter *writer) const override
    {
        writer->writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("zh"));
        writer->writeTextElement(QStringLiteral("data"), QStringLiteral("d"));
    }
};

TEST(KXmppIq, PayloadWriterMayAddAttributesToIq)
{
    LangPayloadIq iq;
    iq.setId(QStringLiteral("p"));
    EXPECT_EQ(XmlFixture::write(iq), QStringLiteral("<iq id=\"p\" type=\"get\" xml:lang=\"zh\"><data>d</data></iq>"));
}

TEST(KXmppBindIq, RequestAndResult)
{
    // Setting just the resource gives a bind without a jid element, so unset parts are left out.
    KXmppBindIq request(KXmppIq::Set);
    request.setId(QStringLiteral("b1"));
    request.setResource(QStringLiteral("r"));
    EXPECT_EQ(XmlFixture::write(request),
              QStringLiteral("<iq id=\"b1\" type=\"set\"><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\">"
                             "<resource>r</resource></bind></iq>"));

    XmlFixture xml;
    const QDomElement result = xml.parse(QStringLiteral(
        "<iq xmlns='jabber:client' type='result' id='b1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
        "<jid>u@d/r</jid><resource>r</resource></bind></iq>"));
    // Recognition depends on a bind child in the right namespace, not on the IQ's type or id. A
    // foreign namespace or a missing child is refused below.
    ASSERT_TRUE(KXmppBindIq::isBindIq(result));
    KXmppBindIq bound;
    bound.parse(result);
    EXPECT_EQ(bound.type(), KXmppIq::Result);
    EXPECT_EQ(bound.jid(), QStringLiteral("u@d/r"));
    EXPECT_EQ(bound.resource(), QStringLiteral("r"));
    // The bind child is consumed by the class and not kept as an extension; otherwise it could be
    // written a second time.
    EXPECT_TRUE(bound.extensions().isEmpty());

    EXPECT_FALSE(KXmppBindIq::isBindIq(xml.parse(QStringLiteral("<iq><bind xmlns='urn:other'/></iq>"))));
    EXPECT_FALSE(KXmppBindIq::isBindIq(xml.parse(QStringLiteral("<iq/>"))));
}

TEST(KXmppSessionIq, WritesEmptySession)
{
    KXmppSessionIq session(KXmppIq::Set);
    session.setId(QStringLiteral("s"));
    session.setTo(QStringLiteral("d"));
    EXPECT_EQ(XmlFixture::write(session),
              QStringLiteral("<iq id=\"s\" to=\"d\" type=\"set\">"
                             "<session xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/></iq>"));
}

TEST(KXmppNonSASLAuthIq, DigestAndRoundTrip)
{
    KXmppNonSASLAuthIq auth(KXmppIq::Set);
    // The digest is the raw SHA-1 of the first text directly followed by the second. A null second
    // text adds nothing, so this equals the hash of "abc".
    auth.setDigest(QStringLiteral("abc"), QString());
    EXPECT_EQ(auth.digest(), QCryptographicHash::hash("abc", QCryptographicHash::Sha1));
    auth.setDigest(QStringLiteral("3EE948B0"), QStringLiteral("p\u00e4ss"));
    // The text is hashed as UTF-8, so the one character U+00E4 counts as the two bytes c3 a4.
    // Hashing Latin-1 instead would give another digest.
    EXPECT_EQ(auth.digest(), QCryptographicHash::hash("3EE948B0p\xc3\xa4ss", QCryptographicHash::Sha1));
    auth.setUsername(QStringLiteral("u"));
    auth.setResource(QStringLiteral("r"));
    auth.setId(QStringLiteral("a"));
    // Held as 20 raw bytes but written as 40 hex digits; the reread below must turn them back into
    // the same bytes.
    const QString hex = QString::fromLatin1(auth.digest().toHex());
    EXPECT_EQ(XmlFixture::write(auth),
              "<iq id=\"a\" type=\"set\"><query xmlns=\"jabber:iq:auth\"><username>u</username><digest>" + hex
                  + "</digest><resource>r</resource></query></iq>");

    XmlFixture xml;
    KXmppNonSASLAuthIq reread;
    EXPECT_EQ(xml.rewrite(auth, &reread), XmlFixture::write(auth));
    EXPECT_EQ(reread.digest(), auth.digest());
    EXPECT_TRUE(KXmppNonSASLAuthIq::isNonSASLAuthIq(xml.parse(XmlFixture::write(auth))));
}

TEST(KXmppStreamFeatures, ReadsModesAndListsByNamespace)
{
    XmlFixture xml;
    const QDomElement element = xml.parse(QStringLiteral(
        "<stream:features xmlns:stream='http://etherx.jabber.org/streams' xmlns='jabber:client'>"
        "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>"
        "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
        "<session xmlns='urn:other'/>"
        "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>DRUV-DESKTOP-SIGNATURE-PWD</mechanism>"
        "<mechanism>DRUV-DESKTOP</mechanism></mechanisms>"
        "<compression xmlns='http://jabber.org/features/compress'><method>zlib</method></compression>"
        "</stream:features>"));
    ASSERT_TRUE(KXmppStreamFeatures::isStreamFeatures(element));
    KXmppStreamFeatures features;
    features.parse(element);
    // A starttls with a required child reads as Required, and a plain bind as Enabled. The session
    // element has the right name but a foreign namespace, so it counts as absent.
    EXPECT_EQ(features.tlsMode(), KXmppStreamFeatures::Required);
    EXPECT_EQ(features.bindMode(), KXmppStreamFeatures::Enabled);
    EXPECT_EQ(features.sessionMode(), KXmppStreamFeatures::Disabled);
    EXPECT_EQ(features.nonSaslAuthMode(), KXmppStreamFeatures::Disabled);
    // The order in which the server lists its mechanisms is kept, so a caller can treat it as a
    // preference.
    EXPECT_EQ(features.authMechanisms(), QStringList({"DRUV-DESKTOP-SIGNATURE-PWD", "DRUV-DESKTOP"}));
    EXPECT_EQ(features.compressionMethods(), QStringList({"zlib"}));

    KXmppStreamFeatures wrongNamespaces;
    // Children without the right namespace are ignored even though their names match. parse itself
    // takes this root, which isStreamFeatures refuses, so callers have to test the element first.
    wrongNamespaces.parse(xml.parse(QStringLiteral(
        "<features><starttls xmlns='urn:other'><required/></starttls>"
        "<mechanisms><mechanism>PLAIN</mechanism></mechanisms></features>")));
    EXPECT_EQ(wrongNamespaces.tlsMode(), KXmppStreamFeatures::Disabled);
    EXPECT_TRUE(wrongNamespaces.authMechanisms().isEmpty());
    EXPECT_FALSE(KXmppStreamFeatures::isStreamFeatures(xml.parse(QStringLiteral("<features/>"))));
}

TEST(KXmppStreamFeatures, Writing)
{
    KXmppStreamFeatures features;
    // The "stream" prefix is written without a declaration, so the text relies on an enclosing
    // stream element that declares it. Disabled features add no child.
    EXPECT_EQ(XmlFixture::write(features), QStringLiteral("<stream:features/>"));
    features.setTlsMode(KXmppStreamFeatures::Required);
    features.setSessionMode(KXmppStreamFeatures::Enabled);
    features.setAuthMechanisms({QStringLiteral("DRUV-DESKTOP")});
    // Children come in a fixed order, session before starttls before mechanisms, although TLS was
    // set first. Required adds the inner element, while Enabled leaves the feature empty.
    EXPECT_EQ(XmlFixture::write(features),
              QStringLiteral("<stream:features><session xmlns=\"urn:ietf:params:xml:ns:xmpp-session\"/>"
                             "<starttls xmlns=\"urn:ietf:params:xml:ns:xmpp-tls\"><required/></starttls>"
                             "<mechanisms xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"><mechanism>DRUV-DESKTOP"
                             "</mechanism></mechanisms></stream:features>"));
}

} // namespace
