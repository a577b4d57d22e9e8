/*
 * Runs presence XML through the reader and writer and compares both the parsed object and the text
 * that comes back. The round-trip table gives an input, an expected output and a check to the
 * fixture's expectRoundTrip, while two further tests walk enum values by number and compare them
 * with their XML texts. The last test parses malformed stanzas with a collecting Qt message
 * handler installed and compares the warnings with an expected list. That handler is process-wide,
 * so the collector lives just around the parsing it observes.
 */
#include "kxmpp/kxmppmessage.h"
#include "kxmpp/kxmppmucitem.h"
#include "kxmpp/kxmpppresence.h"
#include "xml_fixture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using RoundTrip = RoundTripCase<KXmppPresence>;

// The tag is left open and ends in a space, so a case can append "/>", ">" with children, or
// further attributes such as "type='unavailable'>".
const QString open = QStringLiteral("<presence xmlns='jabber:client' from='r@muc/nick' ");

TEST(KXmppPresence, RoundTrips)
{
    // Expected output starts without the jabber:client namespace and without a type, so a case
    // whose output has a type must add it. Quotes are double here because the stream writer writes
    // them so, whatever the input used.
    const QString w = QStringLiteral("<presence from=\"r@muc/nick\"");
    const RoundTrip cases[] = {
        {"available without type", open + "/>", w + "/>",
         [](const KXmppPresence &p) { EXPECT_EQ(p.type(), KXmppPresence::Available); }},
        {"unknown type and show keep their values; show is dropped",
         open + "type='Unavailable'><show>busy</show></presence>", w + "/>",
         [](const KXmppPresence &p) {
             // Matching is case-sensitive: "Unavailable" is not "unavailable", so the type stays
             // Available, and "busy" leaves the status at Online.
             EXPECT_EQ(p.type(), KXmppPresence::Available);
             EXPECT_EQ(p.availableStatusType(), KXmppPresence::Online);
             // The rejected show element must not turn up among the extensions either, otherwise
             // it would be written back and the output would not be the bare tag.
             EXPECT_TRUE(p.extensions().isEmpty());
         }},
        {"show, status and a negative priority",
         open + "type='unavailable'><priority>-5</priority><status>out</status><show>dnd</show></presence>",
         w + " type=\"unavailable\"><show>dnd</show><status>out</status><priority>-5</priority></presence>",
         [](const KXmppPresence &p) { EXPECT_EQ(p.priority(), -5); }},
        {"priority that is not a number", open + "><priority>high</priority></presence>", w + "/>",
         [](const KXmppPresence &p) { EXPECT_EQ(p.priority(), 0); }},
        {"caps", open + "><c xmlns='http://jabber.org/protocol/caps' hash='sha-1' node='http://n' "
                        "ver='QgayPKawpkPSDYmwT/WM94uAlu0=' ext='a  b'/></presence>",
         w + "><c xmlns=\"http://jabber.org/protocol/caps\" hash=\"sha-1\" node=\"http://n\" "
             "ver=\"QgayPKawpkPSDYmwT/WM94uAlu0=\"/></presence>",
         [](const KXmppPresence &p) {
             // The attribute is base64 and the object holds the decoded bytes: 28 characters with
             // one "=" give 7 * 3 - 1 = 20 bytes.
             EXPECT_EQ(p.capabilityVer().size(), 20);
             // Two spaces between "a" and "b" must not produce an empty entry. The list is read
             // but does not appear in the expected output.
             EXPECT_EQ(p.capabilityExt(), QStringList({"a", "b"}));
         }},
        {"caps without hash are read but not written",
         open + "><c xmlns='http://jabber.org/protocol/caps' hash='' node='n' ver='AAAA'/></presence>", w + "/>",
         [](const KXmppPresence &p) { EXPECT_EQ(p.capabilityNode(), QStringLiteral("n")); }},
        {"c and x in other namespaces are kept after the own children",
         open + "><c xmlns='urn:other' v='1'/><status>s</status><x xmlns='urn:corp:join' g='7'/></presence>",
         w + "><status>s</status><c xmlns=\"urn:other\" v=\"1\"/><x xmlns=\"urn:corp:join\" g=\"7\"/></presence>",
         [](const KXmppPresence &p) { EXPECT_EQ(p.extensions().size(), 2); }},
        {"avatar hash", open + "><x xmlns='vcard-temp:x:update'><photo>01B2ff</photo></x></presence>",
         w + "><x xmlns=\"vcard-temp:x:update\"><photo>01b2ff</photo></x></presence>",
         [](const KXmppPresence &p) {
             EXPECT_EQ(p.vCardUpdateType(), KXmppPresence::VCardUpdateValidPhoto);
             // The hash is held as raw bytes, so the case of the hex digits is lost: "01B2ff"
             // becomes the bytes 01 b2 ff and is written as "01b2ff".
             EXPECT_EQ(p.photoHash(), QByteArray("\x01\xb2\xff"));
         }},
        {"avatar: empty photo", open + "><x xmlns='vcard-temp:x:update'><photo/></x></presence>",
         w + "><x xmlns=\"vcard-temp:x:update\"><photo/></x></presence>",
         [](const KXmppPresence &p) { EXPECT_EQ(p.vCardUpdateType(), KXmppPresence::VCardUpdateNoPhoto); }},
        {"avatar: no photo yet", open + "><x xmlns='vcard-temp:x:update'/></presence>",
         w + "><x xmlns=\"vcard-temp:x:update\"/></presence>",
         [](const KXmppPresence &p) { EXPECT_EQ(p.vCardUpdateType(), KXmppPresence::VCardUpdateNotReady); }},
        {"group chat without password", open + "><x xmlns='http://jabber.org/protocol/muc'/></presence>",
         w + "><x xmlns=\"http://jabber.org/protocol/muc\"/></presence>",
         [](const KXmppPresence &p) { EXPECT_TRUE(p.isMucSupported()); }},
        {"group chat user with item and codes",
         open + "><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='Owner' role='MODERATOR' "
                "jid='o@d/r'><actor jid='a@d'/><reason>r</reason></item><status code='110'/><status code='201'/>"
                "</x></presence>",
         w + "><x xmlns=\"http://jabber.org/protocol/muc#user\"><item affiliation=\"owner\" jid=\"o@d/r\" "
             "role=\"moderator\"><actor jid=\"a@d\"/><reason>r</reason></item><status code=\"110\"/>"
             "<status code=\"201\"/></x></presence>",
         [](const KXmppPresence &p) {
             // "Owner" and "MODERATOR" are accepted here although affiliationFromString refuses
             // "Owner" when called directly, so the item reader lowers the case before the lookup.
             // The output then has the lower-case texts.
             EXPECT_EQ(p.mucItem().affiliation(), KXmppMucItem::OwnerAffiliation);
             EXPECT_EQ(p.mucItem().role(), KXmppMucItem::ModeratorRole);
             EXPECT_EQ(p.mucStatusCodes(), QList<int>({110, 201}));
         }},
        {"status codes without item", open + "><x xmlns='http://jabber.org/protocol/muc#user'><status code='110'/>"
                                             "<status code='201'/></x></presence>",
         w + "><x xmlns=\"http://jabber.org/protocol/muc#user\"><status code=\"110\"/><status code=\"201\"/></x>"
             "</presence>",
         [](const KXmppPresence &p) { EXPECT_TRUE(p.mucItem().isNull()); }},
    };
    for (const RoundTrip &c : cases)
        expectRoundTrip(c);
}

TEST(KXmppPresence, TypeTexts)
{
    // The position is the numeric enum value, so the order must follow the enum. The null entry at
    // 1 marks the type that is expressed by leaving the attribute out.
    const char *const texts[] = {"error", nullptr, "unavailable", "subscribe", "subscribed",
                                 "unsubscribe", "unsubscribed", "probe"};
    XmlFixture xml;
    for (int i = 0; i < 8; ++i) {
        KXmppPresence presence;
        presence.setType(KXmppPresence::Type(i));
        const QString written = XmlFixture::write(presence);
        EXPECT_EQ(written.contains(QStringLiteral("type=")), texts[i] != nullptr) << i;
        KXmppPresence reread;
        // Starting from Probe proves that parse resets the type when the attribute is missing. For
        // i = 1 a reader that skipped the absent attribute would leave Probe here and fail.
        reread.setType(KXmppPresence::Probe);
        reread.parse(xml.parse(written));
        EXPECT_EQ(reread.type(), KXmppPresence::Type(i));
    }
}

TEST(KXmppMucItem, TablesAndWriting)
{
    // Positions are enum values again. The empty text at 0 must map in both directions, so an
    // unspecified affiliation and an empty string are interchangeable.
    const char *const affiliations[] = {"", "outcast", "none", "member", "admin", "owner"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(KXmppMucItem::affiliationToString(KXmppMucItem::Affiliation(i)), QLatin1String(affiliations[i]));
        EXPECT_EQ(KXmppMucItem::affiliationFromString(QLatin1String(affiliations[i])), KXmppMucItem::Affiliation(i));
    }
    const char *const roles[] = {"", "none", "visitor", "participant", "moderator"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(KXmppMucItem::roleToString(KXmppMucItem::Role(i)), QLatin1String(roles[i]));
        EXPECT_EQ(KXmppMucItem::roleFromString(QLatin1String(roles[i])), KXmppMucItem::Role(i));
    }
    EXPECT_EQ(KXmppMucItem::affiliationFromString(QStringLiteral("Owner")), KXmppMucItem::UnspecifiedAffiliation);
    // Roles end at 4, so 6 lies outside the table and must give an empty string instead of reading
    // past its end.
    EXPECT_EQ(KXmppMucItem::roleToString(KXmppMucItem::Role(6)), QString());

    KXmppMucItem item;
    // A null item still writes an element when asked directly. Leaving it out is up to the
    // presence writer, as the round-trip case with status codes but no item shows.
    EXPECT_TRUE(item.isNull());
    EXPECT_EQ(XmlFixture::write(item), QStringLiteral("<item/>"));

    XmlFixture xml;
    item.parse(xml.parse(QStringLiteral("<item affiliation='boss' role='visitor' nick='n'/>")));
    // An unknown affiliation is dropped without affecting its neighbours: nick and role survive,
    // and the affiliation is missing from the rewritten element.
    EXPECT_EQ(item.affiliation(), KXmppMucItem::UnspecifiedAffiliation);
    EXPECT_EQ(XmlFixture::write(item), QStringLiteral("<item nick=\"n\" role=\"visitor\"/>"));
}

// Collects the warnings of the default category raised while it lives.
class Warnings
{
public:
    // The list is static and shared, so it is emptied for each new collector. Two live at once
    // would mix their results.
    Warnings()
        : m_previous(qInstallMessageHandler(collect))
    {
        s_seen.clear();
    }
    // Puts back the handler found at construction, so nested handlers must be removed in reverse
    // order of installation.
    ~Warnings() { qInstallMessageHandler(m_previous); }
    QStringList seen() const { return s_seen; }

private:
    // Qt takes a plain function pointer, hence a static method and a static list. Messages of
    // other types or categories are swallowed, not passed on to the previous handler. The category
    // may be null and is tested before it is compared.
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && context.category && QLatin1String(context.category) == QLatin1String("default"))
            s_seen.append(text);
    }

    static inline QStringList s_seen;
    QtMessageHandler m_previous;
};

TEST(KXmppStanzaReaders, InvalidEnumerationTextsAreWarnedAndIgnored)
{
    struct Case {
        const char *name;
        QString xml;
        QStringList warnings;
    };
    // The character reference keeps a real line break in the attribute, where a literal one would
    // be normalised to a space. The parsed value has 3 + 100 = 103 characters; the expected
    // warning shows "a?b" and 61 x, so 64 characters with the break replaced by "?".
    const QString longType = QStringLiteral("a&#10;b") + QString(100, QLatin1Char('x'));
    const Case cases[] = {
        {"message type", "<message type='Chat'/>", {"Invalid message type \"Chat\" ignored"}},
        {"missing texts are not invalid", "<message><error/></message>", {}},
        {"presence type and show", "<presence type='Unavailable'><show>busy</show></presence>",
         {"Invalid presence type \"Unavailable\" ignored", "Invalid presence show \"busy\" ignored"}},
        {"presence without type or show", "<presence/>", {}},
        {"occupant item, read in lower case",
         "<presence><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='Boss' role='MODERATOR'/>"
         "</x></presence>",
         {"Invalid group-chat affiliation \"boss\" ignored"}},
        {"stanza error", "<message type='error'><error type='Cancel'><gone xmlns='urn:x'/>"
                         "<nope xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>",
         {"Invalid stanza error type \"Cancel\" ignored", "Invalid stanza error condition \"nope\" ignored"}},
        {"peer text shown short and printable", "<message type='" + longType + "'/>",
         {"Invalid message type \"a?b" + QString(61, QLatin1Char('x')) + "\" ignored"}},
    };
    for (const Case &c : cases) {
        XmlFixture xml;
        const QDomElement element = xml.parse(c.xml);
        ASSERT_FALSE(element.isNull()) << c.name;
        // Created after the XML has been parsed, so the list holds just what reading the stanza
        // raises. It is destroyed at the end of each pass, which restores the handler before the
        // next case.
        const Warnings warnings;
        if (element.tagName() == QLatin1String("message")) {
            KXmppMessage message;
            message.parse(element);
            EXPECT_EQ(message.error().type(), KXmppStanza::Error::NoType) << c.name;
            // In the stanza error case "gone" sits in a foreign namespace, so it neither sets the
            // condition nor raises a warning, while "nope" in the right namespace is reported.
            EXPECT_EQ(message.error().condition(), KXmppStanza::Error::NoCondition) << c.name;
        } else {
            KXmppPresence presence;
            presence.parse(element);
            EXPECT_EQ(presence.type(), KXmppPresence::Available) << c.name;
            EXPECT_EQ(presence.availableStatusType(), KXmppPresence::Online) << c.name;
            EXPECT_EQ(presence.mucItem().affiliation(), KXmppMucItem::UnspecifiedAffiliation) << c.name;
        }
        EXPECT_EQ(warnings.seen(), c.warnings) << c.name;
    }
}

} // namespace
