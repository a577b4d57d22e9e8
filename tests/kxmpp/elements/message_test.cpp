/*
 * Checks how KXmppMessage reads and writes the XMPP message stanza. The round-trip table pairs
 * incoming XML with the XML expected back and a check on the parsed object; the other tests build
 * messages mainly through setters and compare what is written. Known children are written from
 * fields in a fixed order, and unknown ones are kept as extensions that follow them, so a child
 * written from both places would go out twice.
 */
#include "kxmpp/kxmppmessage.h"
#include "xml_fixture.h"

#include <gtest/gtest.h>

namespace {

using RoundTrip = RoundTripCase<KXmppMessage>;

// Stops inside the start tag, after a space, so that each case can add type, and xml:lang where
// needed, and close it. The default namespace is not expected back in the output.
const QString open = QStringLiteral("<message xmlns='jabber:client' id='m1' to='a@d' from='b@d/r' ");

TEST(KXmppMessage, NewMessageIsChatWithoutId)
{
    // The arguments are sender, recipient and body. An empty id leaves the attribute out instead
    // of writing an empty one.
    const KXmppMessage message(QStringLiteral("me@d"), QStringLiteral("you@d"), QStringLiteral("hi"));
    EXPECT_EQ(message.type(), KXmppMessage::Chat);
    EXPECT_TRUE(message.id().isEmpty());
    EXPECT_EQ(XmlFixture::write(message),
              QStringLiteral("<message to=\"you@d\" from=\"me@d\" type=\"chat\"><body>hi</body></message>"));
}

TEST(KXmppMessage, RoundTrips)
{
    // The expected attributes stand in the order the class writes them, up to the value of type.
    // The case with xml:lang spells out its own start, because that attribute goes before id.
    const QString w = QStringLiteral("<message id=\"m1\" to=\"a@d\" from=\"b@d/r\" type=");
    // Rows whose output differs from the input carry the rules. A type of Chat reads as normal,
    // though a new message starts as chat. A receipt without id takes the stanza's m1. A foreign
    // received child is kept, but a foreign chat state is dropped. The current delay beats the
    // legacy one, and 10:20:30.5 at +08:00 comes out as 02:20:30.500Z. An address without type is
    // dropped, and a delivered value of yes does not count as true.
    const RoundTrip cases[] = {
        {"types: missing and wrong case read as normal", open + "type='Chat'><body>x</body></message>",
         w + "\"normal\"><body>x</body></message>",
         [](const KXmppMessage &m) { EXPECT_EQ(m.type(), KXmppMessage::Normal); }},
        {"own children in write order", open + "type='headline' xml:lang='en'><thread>t</thread><body>b</body>"
                                               "<subject>s</subject></message>",
         "<message xml:lang=\"en\" id=\"m1\" to=\"a@d\" from=\"b@d/r\" type=\"headline\"><subject>s</subject>"
         "<body>b</body><thread>t</thread></message>",
         [](const KXmppMessage &m) { EXPECT_EQ(m.lang(), QStringLiteral("en")); }},
        {"receipt with id, request", open + "type='chat'><received xmlns='urn:xmpp:receipts' id='r9'/>"
                                            "<request xmlns='urn:xmpp:receipts'/></message>",
         w + "\"chat\"><received xmlns=\"urn:xmpp:receipts\" id=\"r9\"/><request xmlns=\"urn:xmpp:receipts\"/>"
             "</message>",
         [](const KXmppMessage &m) {
             EXPECT_EQ(m.receiptId(), QStringLiteral("r9"));
             EXPECT_TRUE(m.isReceiptRequested());
         }},
        {"receipt without id echoes the stanza id", open + "type='chat'><received xmlns='urn:xmpp:receipts'/>"
                                                           "</message>",
         w + "\"chat\"><received xmlns=\"urn:xmpp:receipts\" id=\"m1\"/></message>",
         [](const KXmppMessage &m) { EXPECT_EQ(m.receiptId(), QStringLiteral("m1")); }},
        {"received in another namespace is kept", open + "type='chat'><received xmlns='urn:x'/></message>",
         w + "\"chat\"><received xmlns=\"urn:x\"/></message>",
         [](const KXmppMessage &m) { EXPECT_TRUE(m.receiptId().isEmpty()); }},
        {"chat state", open + "type='chat'><composing xmlns='http://jabber.org/protocol/chatstates'/></message>",
         w + "\"chat\"><composing xmlns=\"http://jabber.org/protocol/chatstates\"/></message>",
         [](const KXmppMessage &m) { EXPECT_EQ(m.state(), KXmppMessage::Composing); }},
        {"chat state in a wrong namespace is dropped", open + "type='chat'><paused xmlns='urn:x'/></message>",
         w + "\"chat\"/>", [](const KXmppMessage &m) { EXPECT_EQ(m.state(), KXmppMessage::None); }},
        {"current delay wins over the legacy form",
         open + "type='chat'><x xmlns='jabber:x:delay' stamp='20200101T00:00:00'/>"
                "<delay xmlns='urn:xmpp:delay' stamp='2016-03-01T10:20:30.5+08:00'/></message>",
         w + "\"chat\"><delay xmlns=\"urn:xmpp:delay\" stamp=\"2016-03-01T02:20:30.500Z\"/></message>",
         [](const KXmppMessage &m) { EXPECT_EQ(m.stampType(), KXmppMessage::DelayedDelivery); }},
        {"legacy delay alone", open + "type='chat'><x xmlns='jabber:x:delay' stamp='20240102T03:04:05'/></message>",
         w + "\"chat\"><x xmlns=\"jabber:x:delay\" stamp=\"20240102T03:04:05\"/></message>",
         [](const KXmppMessage &m) {
             // A legacy stamp stays legacy and is written back in the form it came in. It names no
             // zone and is taken as UTC.
             EXPECT_EQ(m.stampType(), KXmppMessage::LegacyDelayedDelivery);
             EXPECT_EQ(m.stamp(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
         }},
        {"markable and marker consumed, written once from the fields",
         open + "type='chat'><markable xmlns='urn:xmpp:chat-markers:0'/>"
                "<displayed xmlns='urn:xmpp:chat-markers:0' id='m0' thread='t'/></message>",
         w + "\"chat\"><markable xmlns=\"urn:xmpp:chat-markers:0\"/><displayed xmlns=\"urn:xmpp:chat-markers:0\" "
             "id=\"m0\" thread=\"t\"/></message>",
         [](const KXmppMessage &m) {
             EXPECT_TRUE(m.isMarkable());
             EXPECT_EQ(m.marker(), KXmppMessage::Displayed);
             EXPECT_EQ(m.markedId(), QStringLiteral("m0"));
             // Both markers were taken into fields; if they stayed here as well, they could be
             // written a second time.
             EXPECT_TRUE(m.extensions().isEmpty());
         }},
        {"attention and invitation", open + "type='normal'><attention xmlns='urn:xmpp:attention:0'/>"
                                            "<x xmlns='jabber:x:conference' jid='room@muc' reason='join'/></message>",
         w + "\"normal\"><attention xmlns=\"urn:xmpp:attention:0\"/><x xmlns=\"jabber:x:conference\" "
             "jid=\"room@muc\" reason=\"join\"/></message>",
         [](const KXmppMessage &m) {
             EXPECT_TRUE(m.isAttentionRequested());
             EXPECT_EQ(m.mucInvitationJid(), QStringLiteral("room@muc"));
         }},
        {"addresses: invalid dropped, valid written jid then type",
         open + "type='chat'><addresses xmlns='http://jabber.org/protocol/address'>"
                "<address jid='x@d' desc=''/><address type='cc' jid='y@d' delivered='true' desc='Y'/>"
                "<address type='to' jid='z@d' delivered='yes'/></addresses></message>",
         w + "\"chat\"><addresses xmlns=\"http://jabber.org/protocol/address\"><address delivered=\"true\" "
             "desc=\"Y\" jid=\"y@d\" type=\"cc\"/><address jid=\"z@d\" type=\"to\"/></addresses></message>",
         [](const KXmppMessage &m) { EXPECT_EQ(m.extendedAddresses().size(), 2); }},
        {"unknown children kept in order after the own ones",
         open + "type='chat'><props xmlns='urn:corp:msg'><p k='1'>v</p></props><body>b</body>"
                "<x xmlns='jabber:x:data' type='form'/></message>",
         w + "\"chat\"><body>b</body><props xmlns=\"urn:corp:msg\"><p k=\"1\">v</p></props>"
             "<x xmlns=\"jabber:x:data\" type=\"form\"/></message>",
         [](const KXmppMessage &m) {
             // A wrong size leaves the lambda at this point, before first is called on a possibly
             // empty list.
             ASSERT_EQ(m.extensions().size(), 2);
             EXPECT_EQ(m.extensions().first().tagName(), QStringLiteral("props"));
         }},
        {"error written once", open + "type='error'><body>b</body><error type='cancel'>"
                                      "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>",
         w + "\"error\"><body>b</body><error type=\"cancel\"><item-not-found "
             "xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error></message>",
         [](const KXmppMessage &m) {
             EXPECT_EQ(m.error().condition(), KXmppStanza::Error::ItemNotFound);
             // Kept for derived readers, but written from the field only.
             ASSERT_EQ(m.extensions().size(), 1);
             EXPECT_EQ(m.extensions().first().tagName(), QStringLiteral("error"));
         }},
        {"xhtml body", open + "type='chat'><html xmlns='http://jabber.org/protocol/xhtml-im'>"
                              "<body xmlns='http://www.w3.org/1999/xhtml'>\n  <p style='a'>Hi <b>there</b> you</p>\n"
                              "</body></html></message>",
         w + "\"chat\"><html xmlns=\"http://jabber.org/protocol/xhtml-im\"><body xmlns=\"http://www.w3.org/1999/"
             "xhtml\"><p style=\"a\">Hi <b>there</b> you</p></body></html></message>",
         [](const KXmppMessage &m) { EXPECT_EQ(m.html(), QStringLiteral("<p style=\"a\">Hi <b>there</b> you</p>")); }},
    };
    for (const RoundTrip &c : cases)
        expectRoundTrip(c);
}

TEST(KXmppMessage, MarkupThatIsNotWellFormedIsNeverSent)
{
    // The third string closes the wrapping body and opens another, so it would balance once placed
    // inside the wrapper; the markup has to be judged by itself. The last one brings its own
    // document type and entity.
    const QString injections[] = {
        QStringLiteral("</body></html></message><message to='victim@d'><body>forged"),
        QStringLiteral("<p>unclosed"),
        QStringLiteral("a</body><body>b"),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e 'boom'>]><p>&e;</p>"),
    };
    for (const QString &html : injections) {
        KXmppMessage message;
        message.setBody(QStringLiteral("b"));
        message.setHtml(html);
        // Refused markup takes the whole html element with it, while the plain body still goes
        // out.
        EXPECT_EQ(XmlFixture::write(message), QStringLiteral("<message type=\"chat\"><body>b</body></message>"))
            << qPrintable(html);
    }

    // Prefixed and default namespace declarations inside the markup must come through as given,
    // with only the quotes changed to double ones.
    KXmppMessage declared;
    declared.setHtml(QStringLiteral("<p xmlns:x='urn:x' x:a='1'><span xmlns='urn:y'>t</span></p>"));
    EXPECT_EQ(XmlFixture::write(declared),
              QStringLiteral("<message type=\"chat\"><html xmlns=\"http://jabber.org/protocol/xhtml-im\"><body "
                             "xmlns=\"http://www.w3.org/1999/xhtml\"><p xmlns:x=\"urn:x\" x:a=\"1\"><span "
                             "xmlns=\"urn:y\">t</span></p></body></html></message>"));

    // Escapes must survive exactly once: a bare quote would end the attribute, a bare less-than
    // sign would open a tag, and a second escaping would change the text the reader sees.
    KXmppMessage escaped;
    escaped.setHtml(QStringLiteral("<p title='&quot;'>1 &lt; 2</p>"));
    EXPECT_EQ(XmlFixture::write(escaped),
              QStringLiteral("<message type=\"chat\"><html xmlns=\"http://jabber.org/protocol/xhtml-im\"><body "
                             "xmlns=\"http://www.w3.org/1999/xhtml\"><p title=\"&quot;\">1 &lt; 2</p></body></html>"
                             "</message>"));
}

TEST(KXmppMessage, WritingRules)
{
    KXmppMessage message;
    // A password without an invitation address writes no invitation at all.
    message.setMucInvitationPassword(QStringLiteral("pw"));
    // No marked id is set, so the marker is written with an empty id attribute. This received
    // element belongs to the chat-markers namespace, not to receipts.
    message.setMarker(KXmppMessage::Received);
    // 3600 seconds is one hour east of UTC, so 07:08:09 is written as 06:08:09Z. With no
    // milliseconds there is no fraction, unlike the .500 in the table above.
    message.setStamp(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::OffsetFromUTC, 3600));
    EXPECT_EQ(XmlFixture::write(message),
              QStringLiteral("<message type=\"chat\"><delay xmlns=\"urn:xmpp:delay\" stamp=\"2020-05-06T06:08:09Z\"/>"
                             "<received xmlns=\"urn:xmpp:chat-markers:0\" id=\"\"/></message>"));

    // A copy must be independent: changing its body may not show in the original.
    KXmppMessage copy = message;
    copy.setBody(QStringLiteral("changed"));
    EXPECT_TRUE(message.body().isEmpty());
}

TEST(KXmppMessage, SettingTheAddressesReplacesThem)
{
    KXmppExtendedAddress to;
    to.setJid(QStringLiteral("x@d"));
    to.setType(QStringLiteral("to"));
    // Starting as a copy, cc keeps the jid x@d and differs only in its type.
    KXmppExtendedAddress cc = to;
    cc.setType(QStringLiteral("cc"));

    XmlFixture xml;
    KXmppMessage message;
    // The parsed address, the pair and the single one would add up to four entries if setting
    // appended. Only the last list is written, so parsed and earlier set addresses are both
    // replaced.
    message.parse(xml.parse(open + "type='chat'><addresses xmlns='http://jabber.org/protocol/address'>"
                                   "<address type='bcc' jid='old@d'/></addresses></message>"));
    message.setExtendedAddresses({to, cc});
    message.setExtendedAddresses({cc});
    EXPECT_EQ(XmlFixture::write(message),
              QStringLiteral("<message id=\"m1\" to=\"a@d\" from=\"b@d/r\" type=\"chat\"><addresses "
                             "xmlns=\"http://jabber.org/protocol/address\"><address jid=\"x@d\" type=\"cc\"/>"
                             "</addresses></message>"));
}

} // namespace
