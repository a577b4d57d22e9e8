/*
 * Checks that the stream parser turns raw bytes into the same items however the bytes are cut, and
 * that it refuses restricted, malformed or oversized input with the right failure. A test usually
 * joins a stream header and some stanzas, feeds them to a KXmppStreamParser whole or in chunks,
 * and inspects the items appended to its vector. The first item is normally the stream header, so
 * stanzas start at index 1. A failed parser stays failed until reset(), so loops over input that
 * may be refused stop at the first false and read failure() afterwards.
 */
#include "kxmpp/kxmppmessage.h"
#include "kxmpp/kxmpprosteriq.h"
#include "kxmpp/kxmppstreamparser.h"
#include "xml_test_helpers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using Item = KXmppStreamParser::Item;

namespace {

// Put before the stanzas, which are read inside an open stream root. It makes jabber:client the
// default namespace that unprefixed stanzas inherit, and binds the stream prefix that the features
// element needs.
const QByteArray header =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' id='s1' from='localhost' version='1.0'>";
const QByteArray features =
    "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
    "<mechanism>DRUV-DESKTOP</mechanism></mechanisms></stream:features>";
// Holds a two-byte UTF-8 character and an entity reference, so one-byte chunks cut through both.
// Its length, 82 bytes, also matters to the size cap test, where a hundred copies together exceed
// a 4096-byte cap.
const QByteArray message =
    "<message from='u2@localhost/r' type='chat'><body>h\xc3\xa9llo &amp; bye</body></message>";

// Feeds the bytes in pieces of chunk bytes, the last one shorter if they do not divide evenly, and
// returns the items gathered over all the feeds. chunk must be positive or the loop never
// advances. A refused feed is recorded as a test failure but does not stop the loop, so callers
// assert the item count before they index the result.
QVector<Item> feedInChunks(KXmppStreamParser &parser, const QByteArray &bytes, int chunk)
{
    QVector<Item> items;
    for (int at = 0; at < bytes.size(); at += chunk)
        EXPECT_TRUE(parser.feed(bytes.mid(at, chunk), &items)) << qPrintable(parser.errorString());
    return items;
}

}  // namespace

TEST(StreamParser, ElementsArriveWhenTheyCloseWhateverTheSplit)
{
    const QByteArray all = header + features + message;
    // The sizes run from single bytes, which cut inside tags, references and characters, to the
    // whole input in one feed. The list deduces one element type, so all.size() has to be an int
    // like the literals.
    for (int chunk : {1, 2, 3, 7, 64, all.size()}) {
        KXmppStreamParser parser;
        const QVector<Item> items = feedInChunks(parser, all, chunk);
        ASSERT_EQ(items.size(), 3) << chunk;
        EXPECT_EQ(items[0].kind, Item::Header);
        EXPECT_EQ(items[0].element.attribute("id"), QStringLiteral("s1"));
        // tagName() gives the local name without the stream prefix; what the prefix meant is seen
        // in the namespace it was resolved to.
        EXPECT_EQ(items[1].element.tagName(), QStringLiteral("features"));
        EXPECT_EQ(items[1].element.namespaceURI(), QStringLiteral("http://etherx.jabber.org/streams"));
        EXPECT_EQ(items[1].element.firstChildElement().namespaceURI(),
                  QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl"));
        // The SASL xmlns inside the features element must have ended with its own element, so the
        // message is back in the header's default namespace.
        EXPECT_EQ(items[2].element.namespaceURI(), QStringLiteral("jabber:client"));
        EXPECT_EQ(items[2].element.attribute("from"), QStringLiteral("u2@localhost/r"));
        EXPECT_EQ(items[2].element.firstChildElement("body").text(), QString::fromUtf8("h\xc3\xa9llo & bye"));
    }
}

TEST(StreamParser, HalfAStanzaIsHeldUntilItsEnd)
{
    KXmppStreamParser parser;
    QVector<Item> items;
    // The first 30 bytes of message end just after the closing quote of its from value, inside the
    // start tag, so the header alone is complete here. The second feed supplies the rest and
    // another whole message: 1 + 2 = 3 items.
    ASSERT_TRUE(parser.feed(header + message.left(30), &items));
    EXPECT_EQ(items.size(), 1);
    ASSERT_TRUE(parser.feed(message.mid(30) + message, &items));
    EXPECT_EQ(items.size(), 3);
}

TEST(StreamParser, WhitespaceKeepAliveAndStreamEnd)
{
    KXmppStreamParser parser;
    QVector<Item> items;
    ASSERT_TRUE(parser.feed(header, &items));
    // Four whitespace bytes in one feed give one KeepAlive, not one per byte, hence three items in
    // total with the header and the stream end.
    ASSERT_TRUE(parser.feed(" \r\n ", &items));
    ASSERT_TRUE(parser.feed("</stream:stream>", &items));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].kind, Item::KeepAlive);
    EXPECT_TRUE(items[1].element.isNull());
    EXPECT_EQ(items[2].kind, Item::StreamEnd);
}

TEST(StreamParser, ResetStartsANewStream)
{
    KXmppStreamParser parser;
    QVector<Item> items;
    ASSERT_TRUE(parser.feed(header + "<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>", &items));
    // Without the reset, the second header's XML declaration would be refused as one in
    // mid-stream. The vector belongs to the test, so the two items read earlier stay in it and the
    // new header lands at index 2.
    parser.reset();
    ASSERT_TRUE(parser.feed(header + features, &items));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[2].kind, Item::Header);
}

// Separates two kinds of refusal. RestrictedXml is for constructs XML knows but a stream may not
// use: a document type, a processing instruction, a reference to an entity that is not predefined.
// NotWellFormed is for mismatched tags and for a root that is not the stream element.
TEST(StreamParser, RefusesWhatAStreamMustNotCarry)
{
    const struct
    {
        QByteArray input;
        KXmppStreamParser::Failure failure;
    } bad[] = {
        {"<!DOCTYPE stream [<!ENTITY x 'boom'>]>" + header, KXmppStreamParser::RestrictedXml},
        {header + "<?evil data?>", KXmppStreamParser::RestrictedXml},
        {header + "<message>&x;</message>", KXmppStreamParser::RestrictedXml},
        {header + "<message a='&lolz;'/>", KXmppStreamParser::RestrictedXml},
        {header + "<message></iq>", KXmppStreamParser::NotWellFormed},
        {"<html>", KXmppStreamParser::NotWellFormed},
    };
    for (const auto &c : bad) {
        const QByteArray &input = c.input;
        KXmppStreamParser parser;
        QVector<Item> items;
        EXPECT_FALSE(parser.feed(input, &items)) << input.constData();
        EXPECT_FALSE(parser.errorString().isEmpty());
        EXPECT_TRUE(parser.hasFailed());
        EXPECT_EQ(parser.failure(), c.failure) << input.constData();
        // Failure is sticky: even a well-formed message is refused until reset(), which clears the
        // failure and lets a new header start over.
        EXPECT_FALSE(parser.feed(message, &items));
        parser.reset();
        EXPECT_FALSE(parser.hasFailed());
        EXPECT_TRUE(parser.feed(header + message, &items));
    }
}

// Long runs of text and of attribute values pass quickly; the references
// in them, and the quotes that end the values, are still found wherever the
// feeds split them.
TEST(StreamParser, ReferencesInLongTextAndValuesAreJudgedWhateverTheSplit)
{
    // Longer than 4096, the largest partial chunk, so a run spans at least two feeds unless the
    // input comes whole. The values also contain the other kind of quote, which must be read as
    // data and not as the end of the value.
    const QByteArray run(5000, 'x');
    const QByteArray good = header + "<message a='" + run + "\"&amp;" + run + "' b=\"" + run + "'&lt;\"><body>" + run
                            + "&gt;" + run + "&#65;</body></message>";
    const QByteArray inText = header + "<message><body>" + run + "&lolz;</body></message>";
    const QByteArray inValue = header + "<message a='" + run + "\"&lolz;'/>";
    for (int chunk : {1, 3, 4096, good.size()}) {
        KXmppStreamParser parser;
        const QVector<Item> items = feedInChunks(parser, good, chunk);
        ASSERT_EQ(items.size(), 2) << chunk;
        const QDomElement stanza = items[1].element;
        EXPECT_EQ(stanza.attribute("a"), QString::fromLatin1(run + "\"&" + run)) << chunk;
        EXPECT_EQ(stanza.attribute("b"), QString::fromLatin1(run + "'<")) << chunk;
        EXPECT_EQ(stanza.firstChildElement("body").text(), QString::fromLatin1(run + ">" + run + "A")) << chunk;
        // Refused input needs a fresh parser and a loop of its own, since feedInChunks() would
        // report the refusal as a test failure. The false may come many feeds into the run, and
        // the loop must not go on past it or fed would no longer tell where it stopped.
        for (const QByteArray &bad : {inText, inValue}) {
            KXmppStreamParser refusing;
            QVector<Item> read;
            bool fed = true;
            for (int at = 0; at < bad.size() && fed; at += chunk)
                fed = refusing.feed(bad.mid(at, chunk), &read);
            EXPECT_FALSE(fed) << chunk;
            EXPECT_EQ(refusing.failure(), KXmppStreamParser::RestrictedXml) << chunk;
        }
    }
}

// Text is passed several bytes at a time: a byte that ends the plain run
// is still found at every place among them and at the end of a feed.
TEST(StreamParser, TheByteThatEndsAPlainRunIsFoundWhereverItLies)
{
    const struct
    {
        QByteArray piece;
        QString read;  // null: the stream is refused
    } pieces[] = {
        {"\xc3\xa9", QString::fromUtf8("\xc3\xa9")},
        {"&amp;", QStringLiteral("&")},
        {"\r\n", QStringLiteral("\n")},
        {"]", QStringLiteral("]")},
        {"<b/>", QLatin1String("")},
        {"\x01", QString()},
        {"]]>", QString()},
    };
    // Puts 0 to 17 plain bytes before the piece and 11 after it, then feeds the document in five
    // sizes, so the piece meets different offsets within the text and within a feed. With chunk 1,
    // the carriage return and line feed arrive apart and must still become one newline, and the
    // CDATA end mark arrives in three parts and must still be refused.
    for (const auto &c : pieces) {
        for (int before = 0; before < 18; ++before) {
            const QByteArray text = QByteArray(before, 'x') + c.piece + QByteArray(11, 'y');
            const QByteArray all = header + "<message><body>" + text + "</body></message>";
            for (int chunk : {1, 5, 8, 9, all.size()}) {
                KXmppStreamParser parser;
                QVector<Item> items;
                bool fed = true;
                for (int at = 0; at < all.size() && fed; at += chunk)
                    fed = parser.feed(all.mid(at, chunk), &items);
                // Names the failing combination. The piece is shown as hex because it may be a
                // control character or a line break.
                const QString where = QString::fromLatin1(c.piece.toHex()) + QLatin1Char(' ')
                                      + QString::number(before) + QLatin1Char(' ') + QString::number(chunk);
                // isNull() tells refusal from an empty reading: the empty element b adds no text
                // and has an empty but non-null string, while the control character and the CDATA
                // end mark have a null one.
                if (c.read.isNull()) {
                    EXPECT_FALSE(fed) << qPrintable(where);
                    EXPECT_EQ(parser.failure(), KXmppStreamParser::NotWellFormed) << qPrintable(where);
                } else {
                    ASSERT_TRUE(fed) << qPrintable(where);
                    ASSERT_EQ(items.size(), 2) << qPrintable(where);
                    EXPECT_EQ(items[1].element.firstChildElement("body").text(),
                              QString(before, QLatin1Char('x')) + c.read + QString(11, QLatin1Char('y')))
                        << qPrintable(where);
                }
            }
        }
    }
}

TEST(StreamParser, NestingDeeperThanTheLimitEndsTheStream)
{
    // Builds an element nested to exactly the given depth, with the message itself as the first
    // level: nested(3) is a message holding two x elements, one inside the other. levels must be
    // at least 1, as the x tags are repeated levels - 1 times.
    const auto nested = [](int levels) {
        return QByteArray("<message>") + QByteArray("<x>").repeated(levels - 1) + QByteArray("</x>").repeated(levels - 1)
               + QByteArray("</message>");
    };
    {
        KXmppStreamParser parser;
        const QVector<Item> items = feedInChunks(parser, header + nested(KXmppStreamParser::maxDepth), 4096);
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[1].kind, Item::Element);
    }
    KXmppStreamParser parser;
    QVector<Item> items;
    EXPECT_FALSE(parser.feed(header + nested(KXmppStreamParser::maxDepth + 1), &items));
    EXPECT_TRUE(parser.hasFailed());
    EXPECT_TRUE(parser.errorString().contains(QStringLiteral("nested deeper")));
    EXPECT_EQ(parser.failureCondition(), QStringLiteral("policy-violation"));
    // A message nested far deeper never reaches a reader.
    KXmppStreamParser deep;
    // Drops the header left by the previous parser, so the single item expected below can be
    // nothing but the new stream's header.
    items.clear();
    EXPECT_FALSE(deep.feed(header + nested(50000), &items));
    EXPECT_EQ(items.size(), 1);
}

TEST(StreamParser, AnElementLargerThanTheCapEndsTheStream)
{
    KXmppStreamParser parser(4096);
    QVector<Item> items;
    ASSERT_TRUE(parser.feed(header + "<message><body>", &items));
    // The opening tags take 15 bytes, so four chunks bring the unfinished element to 4015 bytes
    // and a fifth to 5015, past the cap of 4096. Ten rounds leave ample room, and the loop ends at
    // the first refusal.
    bool ok = true;
    for (int i = 0; i < 10 && ok; ++i)
        ok = parser.feed(QByteArray(1000, 'a'), &items);
    EXPECT_FALSE(ok);
    // The bytes of the unfinished element are still reported after the failure.
    EXPECT_GT(parser.pendingBytes(), 4096);

    // The cap counts per element: many small ones pass.
    KXmppStreamParser steady(4096);
    // The hundred messages come to 8200 bytes, twice the cap, but each closes before the next
    // begins and so is counted alone. Nothing is pending once the last one has ended.
    ASSERT_TRUE(steady.feed(header, &items));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(steady.feed(message, &items));
    EXPECT_EQ(steady.pendingBytes(), 0);
}

namespace {

// Returns an empty message element with count attributes named a0, a1 and so on. The names differ,
// so a refusal comes from their number and not from a duplicate. withAttributes(2) gives a0='v'
// and a1='v'.
QByteArray withAttributes(int count)
{
    QByteArray tag = "<message";
    for (int i = 0; i < count; ++i)
        tag += " a" + QByteArray::number(i) + "='v'";
    return tag + "/>";
}

}  // namespace

TEST(StreamParser, AttributesAndElementsPerStanzaAreCapped)
{
    const int cap = KXmppStreamParser::maxAttributes;
    // The iq counts as an element too, so with maxElementsPerStanza children the stanza is one
    // over the cap. The accepted case cuts the last 9 bytes, a 4-byte child and the 5-byte end
    // tag, and puts the end tag back, leaving cap - 1 children plus the iq.
    const QByteArray manyChildren =
        "<iq type='result'>" + QByteArray("<i/>").repeated(KXmppStreamParser::maxElementsPerStanza) + "</iq>";
    // In the namespace case, mid(9) drops the tag name and the space after it, so cap attributes
    // follow one xmlns:p, which makes cap + 1. The text inside values, comments and CDATA looks
    // like attributes or tags past the caps but must not be counted.
    const struct
    {
        const char *name;
        QByteArray input;
        bool accepted;
    } cases[] = {
        {"attributes at the cap", withAttributes(cap), true},
        {"one attribute past the cap", withAttributes(cap + 1), false},
        {"namespace declarations count", "<message xmlns:p='x' " + withAttributes(cap).mid(9), false},
        {"'=' and '>' inside values do not count",
         "<message a='" + QByteArray("=>").repeated(200) + "' b=\"''\"/>", true},
        {"tags inside comments and CDATA do not count",
         "<!--" + withAttributes(cap + 5) + "--><message><body><![CDATA[" + withAttributes(cap + 5)
             + "]]></body></message>",
         true},
        {"elements at the cap", manyChildren.left(manyChildren.size() - 9) + "</iq>", true},
        {"one element past the cap", manyChildren, false},
    };
    for (const auto &c : cases) {
        for (int chunk : {7, 1 << 20}) {
            KXmppStreamParser parser;
            QVector<Item> items;
            bool ok = true;
            // A plain message follows the input under test, so an accepted case must give exactly
            // three items: header, element and message. That also shows that the parser found the
            // true end of the element. A skipped comment adds no item.
            const QByteArray all = header + c.input + message;
            for (int at = 0; at < all.size() && ok; at += chunk)
                ok = parser.feed(all.mid(at, chunk), &items);
            EXPECT_EQ(ok, c.accepted) << c.name << " " << chunk << " " << qPrintable(parser.errorString());
            // The gtest macros contain an if of their own but are written so that a following else
            // still binds to this one, which is why the branches work without braces.
            if (!c.accepted)
                EXPECT_EQ(parser.failureCondition(), QStringLiteral("policy-violation")) << c.name;
            else
                EXPECT_EQ(items.size(), 3) << c.name;
        }
    }
}

TEST(StreamParser, AHugeAttributeListIsRefusedInBoundedTime)
{
    // Taken whole, the reader's pairwise duplicate check alone would take
    // minutes over this tag.
    const QByteArray tag = withAttributes(400000);
    QElapsedTimer timer;
    timer.start();
    KXmppStreamParser parser;
    QVector<Item> items;
    EXPECT_FALSE(parser.feed(header + message + tag, &items));
    // The limit is 20 seconds, in milliseconds. It leaves room for a slow machine, yet comparing
    // 400000 names in pairs would mean about 80 billion comparisons and could not fit in it.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(parser.failure(), KXmppStreamParser::PolicyViolation);
    // The message that came in the same read before the tag is kept.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].element.tagName(), QStringLiteral("message"));
}

namespace {

// A roster result of count items, each in a group, from the given sender.
QByteArray roster(int count, const QByteArray &from = QByteArray())
{
    // Leaves the from attribute out when the sender is empty, as a server may when it answers for
    // the account itself. The sender is not escaped, so it has to be fit for a single-quoted
    // value.
    QByteArray xml = "<iq type='result' id='r1'" + (from.isEmpty() ? QByteArray() : " from='" + from + "'")
        + "><query xmlns='jabber:iq:roster'>";
    // i % 50 spreads the items over at most 50 group names, so a large roster repeats the same
    // groups many times.
    for (int i = 0; i < count; ++i)
        xml += "<item jid='u" + QByteArray::number(i) + "@localhost' subscription='both'><group>Team "
            + QByteArray::number(i % 50) + "</group></item>";
    return xml + "</query></iq>";
}

// The sender check handed to allowRosters(): a roster counts as the server's when it has no from
// or comes from the account's own bare JID. A roster from another sender gets no allowance and
// falls under the ordinary caps.
bool fromServer(const QString &from)
{
    return from.isEmpty() || from == QLatin1String("u1@localhost");
}

}  // namespace

TEST(StreamParser, TheServersRosterIsBoundedByItsItemsNotByTheElementCaps)
{
    const int cap = KXmppStreamParser::maxRosterItems;
    QByteArray bigMessage = "<message><body>" + QByteArray(5 * 1024 * 1024, 'a') + "</body></message>";
    // The same full-size roster passes with the allowance but is a PolicyViolation without it or
    // from another account, where the ordinary caps apply. The allowance covers rosters alone, so
    // the 5 MiB message fails in spite of it. One item too many has a failure of its own,
    // OversizedRoster.
    const struct
    {
        const char *name;
        QByteArray input;
        bool allowed;
        KXmppStreamParser::Failure failure;
    } cases[] = {
        {"the largest roster", roster(cap), true, KXmppStreamParser::NoFailure},
        {"from the own bare JID", roster(1000, "u1@localhost"), true, KXmppStreamParser::NoFailure},
        {"one item past the cap", roster(cap + 1), true, KXmppStreamParser::OversizedRoster},
        {"before authentication", roster(cap), false, KXmppStreamParser::PolicyViolation},
        {"from another account", roster(cap, "u2@localhost"), true, KXmppStreamParser::PolicyViolation},
        {"another element past the byte cap", bigMessage, true, KXmppStreamParser::PolicyViolation},
    };
    for (const auto &c : cases) {
        KXmppStreamParser parser;
        if (c.allowed)
            parser.allowRosters(fromServer);
        QVector<Item> items;
        bool ok = parser.feed(header, &items);
        // Pieces of 65536 bytes make a large roster span many feeds. ok just ends the loop; the
        // verdict comes from failure(), which is compared for accepted and refused cases alike.
        for (int at = 0; at < c.input.size() && ok; at += 65536)
            ok = parser.feed(c.input.mid(at, 65536), &items);
        EXPECT_EQ(parser.failure(), c.failure) << c.name << " " << qPrintable(parser.errorString());
        if (c.failure == KXmppStreamParser::NoFailure) {
            ASSERT_EQ(items.size(), 2) << c.name;
            ASSERT_TRUE(items[1].rosterItems) << c.name;
            // Counting the start of the tag gives the number of items, as an end tag has a slash
            // after the bracket and does not match.
            EXPECT_EQ(items[1].rosterItems->size(), c.input.count("<item")) << c.name;
            // The items are values, not elements of the query.
            EXPECT_FALSE(items[1].element.firstChildElement().hasChildNodes()) << c.name;
        } else {
            // Both kinds of refusal map to the same stream error condition; it takes failure() to
            // tell an oversized roster from another violation.
            EXPECT_EQ(parser.failureCondition(), QStringLiteral("policy-violation")) << c.name;
        }
    }
    // A roster past the byte cap fails the same way; reset() withdraws the
    // allowance.
    KXmppStreamParser parser;
    parser.allowRosters(fromServer);
    // The allowance would have to be given again after this call. It is not, so the full-size
    // roster is judged as an ordinary stanza.
    parser.reset();
    QVector<Item> items;
    EXPECT_FALSE(parser.feed(header + roster(cap), &items));
    EXPECT_EQ(parser.failure(), KXmppStreamParser::PolicyViolation);
}

TEST(StreamParser, ARosterReadAsValuesMatchesTheElementReader)
{
    // Children before the first item are not items, later ones are
    // whatever their name; a group's text is all the text inside it. Items
    // with the same groups in any order share them, and neither an empty
    // group nor one whose text is two others' joined is mistaken for another.
    const QByteArray roster =
        "<iq type='set' id='p1'><query xmlns='jabber:iq:roster'><note/>"
        "<item jid='a@x' name='A &amp; B' subscription='Both' ask='subscribe'><group>g</group><group>g</group>"
        "<x><group>deep</group></x><group>t<b>w</b>o<![CDATA[<3]]></group></item>"
        "<other jid='b@x' subscription='remove'/><item jid='c@x'/>"
        "<item jid='d@x'><group>b</group><group>a</group></item><item jid='e@x'><group>a</group><group>b</group></item>"
        "<item jid='f@x'><group>ab</group></item><item jid='g@x'><group/><group>ab</group></item>"
        "<item jid='h@x'><group>a</group><group>b</group><group>g</group></item></query>"
        "<error type='cancel'/></iq>";
    // Reads the same bytes in two ways: without the allowance the items stay in the element tree
    // for KXmppRosterIq to parse, with it they come out as values. The roster is small enough for
    // the ordinary caps, so both parsers accept it and the tree reading can serve as the
    // reference.
    KXmppStreamParser plain;
    KXmppStreamParser streaming;
    streaming.allowRosters(fromServer);
    QVector<Item> elementItems;
    QVector<Item> valueItems;
    ASSERT_TRUE(plain.feed(header + roster, &elementItems));
    ASSERT_TRUE(streaming.feed(header + roster, &valueItems));
    ASSERT_EQ(elementItems.size(), 2);
    ASSERT_EQ(valueItems.size(), 2);
    // rosterItems is unset when the items were left in the tree, so it has to be tested before it
    // is dereferenced.
    EXPECT_FALSE(elementItems[1].rosterItems);
    ASSERT_TRUE(valueItems[1].rosterItems);

    KXmppRosterIq fromElements;
    fromElements.parse(elementItems[1].element);
    const QList<KXmppRosterIq::Item> expected = fromElements.items();
    const QList<KXmppRosterIq::Item> streamed = *valueItems[1].rosterItems;
    // Eight items, a to h: the note before the first item is skipped, while the element named
    // other comes after it and counts. The indexes below follow that order, so 1 is the removed
    // contact b, 4 is e and 6 is g.
    ASSERT_EQ(expected.size(), 8);
    ASSERT_EQ(streamed.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(streamed[i].bareJid(), expected[i].bareJid()) << i;
        EXPECT_EQ(streamed[i].name(), expected[i].name()) << i;
        EXPECT_EQ(streamed[i].subscriptionType(), expected[i].subscriptionType()) << i;
        EXPECT_EQ(streamed[i].subscriptionStatus(), expected[i].subscriptionStatus()) << i;
        EXPECT_EQ(streamed[i].groups(), expected[i].groups()) << i;
    }
    // The repeated g collapses in the set, the group inside x is ignored because it is not a
    // direct child of the item, and t, w, o and the CDATA text join into one name.
    EXPECT_EQ(streamed[0].groups(), QSet<QString>({"g", "two<3"}));
    EXPECT_EQ(streamed[1].subscriptionType(), KXmppRosterIq::Item::Remove);
    EXPECT_EQ(streamed[4].groups(), QSet<QString>({"a", "b"}));
    // An empty group element is a group with an empty name, so g has two groups where f, with the
    // same ab, has one.
    EXPECT_EQ(streamed[6].groups(), QSet<QString>({"", "ab"}));
    // What is not an item stays in the element: the iq's error.
    EXPECT_FALSE(valueItems[1].element.firstChildElement(QStringLiteral("error")).isNull());
}

// Names are shared between elements and namespaces taken over from the
// parent; what each element reads must not depend on either, nor on how many
// distinct names the stream has used before it.
TEST(StreamParser, NamesNamespacesAndAttributesReadAsWritten)
{
    // Makes 150 children with their own element name, attribute name and value, such as e7 with
    // a7='v7'; arg() replaces each %1 in the pattern. The block is fed before and after the mixed
    // message, so the second copy meets names the stream has already used.
    QByteArray many = "<iq type='result' id='n'><query xmlns='urn:test:many'>";
    for (int i = 0; i < 150; ++i)
        many += QStringLiteral("<e%1 a%1='v%1'/>").arg(i).toUtf8();
    many += "</query></iq>";
    const QByteArray mixed =
        "<message xml:lang='de' to='a@x' xmlns:p='urn:test:p' p:mark='m'>"
        "<body>text</body><x xmlns='urn:test:x'><item to='b@x'/><plain xmlns=''/></x>"
        "<p:tagged p:a='1' a='2'/></message>";
    KXmppStreamParser parser;
    const QVector<Item> items = feedInChunks(parser, header + many + mixed + many, 5);
    ASSERT_EQ(items.size(), 4);

    for (int at : {1, 3}) {
        const QDomElement query = items[at].element.firstChildElement();
        int i = 0;
        for (QDomElement e = query.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++i) {
            EXPECT_EQ(e.tagName(), QStringLiteral("e%1").arg(i));
            EXPECT_EQ(e.namespaceURI(), QStringLiteral("urn:test:many"));
            EXPECT_EQ(e.attribute(QStringLiteral("a%1").arg(i)), QStringLiteral("v%1").arg(i));
            // The namespace taken over from the query must not show up as a further attribute of
            // the child.
            EXPECT_EQ(e.attributes().count(), 1);
        }
        // Catches a query that came out empty or short, which the loop above would pass over in
        // silence.
        EXPECT_EQ(i, 150);
    }

    QDomElement message = items[2].element;
    EXPECT_EQ(message.namespaceURI(), QStringLiteral("jabber:client"));
    // The xml prefix is bound by the XML standard itself, so it resolves although the stream never
    // declares it.
    EXPECT_EQ(message.attributeNS("http://www.w3.org/XML/1998/namespace", "lang"), QStringLiteral("de"));
    EXPECT_EQ(message.attributeNS("urn:test:p", "mark"), QStringLiteral("m"));
    // An attribute without a prefix is in no namespace.
    EXPECT_EQ(message.attribute("to"), QStringLiteral("a@x"));
    EXPECT_TRUE(message.attributeNode("to").namespaceURI().isNull());
    // The attribute is found by its plain name, but a lookup by namespace misses it even when
    // asked for a null one.
    EXPECT_FALSE(message.hasAttributeNS(QString(), "to"));

    EXPECT_EQ(message.firstChildElement("body").namespaceURI(), QStringLiteral("jabber:client"));
    const QDomElement x = message.firstChildElement("x");
    EXPECT_EQ(x.namespaceURI(), QStringLiteral("urn:test:x"));
    EXPECT_EQ(x.firstChildElement("item").namespaceURI(), QStringLiteral("urn:test:x"));
    EXPECT_EQ(x.firstChildElement("item").attribute("to"), QStringLiteral("b@x"));
    // Out of every namespace is the empty one, not none, or it would be
    // written back in its parent's.
    EXPECT_TRUE(x.firstChildElement("plain").namespaceURI().isEmpty());
    EXPECT_FALSE(x.firstChildElement("plain").namespaceURI().isNull());

    const QDomElement tagged = message.lastChildElement();
    EXPECT_EQ(tagged.tagName(), QStringLiteral("tagged"));
    EXPECT_EQ(tagged.prefix(), QStringLiteral("p"));
    EXPECT_EQ(tagged.namespaceURI(), QStringLiteral("urn:test:p"));
    // p:a and a share a local name but not a namespace, so they are two attributes, not a
    // duplicate, and either lookup must find its own.
    EXPECT_EQ(tagged.attributeNS("urn:test:p", "a"), QStringLiteral("1"));
    EXPECT_EQ(tagged.attribute("a"), QStringLiteral("2"));
}

// Attributes in no namespace are written back by their name alone: a
// message's markup keeps its attributes.
TEST(StreamParser, MarkupReadFromTheStreamKeepsItsAttributes)
{
    const QByteArray xhtml =
        "<message type='chat'><html xmlns='http://jabber.org/protocol/xhtml-im'>"
        "<body xmlns='http://www.w3.org/1999/xhtml'><p style='a'>Hi <b class='c'>there</b> you</p></body></html>"
        "</message>";
    KXmppStreamParser parser;
    const QVector<Item> items = feedInChunks(parser, header + xhtml, 7);
    ASSERT_EQ(items.size(), 2);
    KXmppMessage message;
    message.parse(items[1].element);
    // The markup is written back from the parsed tree: p and b keep style and class, while neither
    // the body element around them nor an xmlns appears in the result.
    EXPECT_EQ(message.html(), QStringLiteral("<p style=\"a\">Hi <b class=\"c\">there</b> you</p>"));
}

namespace {

// Has no XML declaration, so cases can put a declaration, a byte order mark or stray text of their
// own before the root. A declaration may stand nowhere but at the start of a document, so it could
// not be followed by header.
const QByteArray bareHeader =
    "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";

// The elements the parser completes, written back, or the failure; fed
// whole and a byte at a time, which must agree.
QString readBack(const QByteArray &input, int chunk, KXmppStreamParser::Failure *failure)
{
    KXmppStreamParser parser;
    QVector<Item> items;
    // The feeding is done in the loop condition, so the body is empty and a refused feed ends the
    // loop at once. The parser is then asked for its failure, which is NoFailure if the input was
    // accepted to its end.
    for (int at = 0; at < input.size() && parser.feed(input.mid(at, chunk), &items); at += chunk) {
    }
    *failure = parser.failure();
    QString written;
    // Headers, keep-alives and the stream end are left out. Elements completed before a refusal
    // are still written, so the text is compared for accepted input alone.
    for (const Item &item : qAsConst(items)) {
        if (item.kind == Item::Element)
            written += XmlTest::written(item.element);
    }
    return written;
}

}  // namespace

TEST(StreamParser, ReadsRestrictedXmlAsXmlSaysWhateverTheSplit)
{
    using F = KXmppStreamParser::Failure;
    const struct
    {
        const char *name;
        // The inputs described as having a tag not ended yet stop before its closing bracket: a
        // bad namespace declaration must be refused once its value is read, without waiting for
        // the rest of the tag.
        QByteArray input;
        // What XmlTest::written() gives for the elements read, in UTF-8. In text a line feed
        // followed by a carriage return is two line ends and gives two newlines; in a value,
        // literal tabs and line ends become spaces, while those written as references survive. One
        // literal is split after \x80 because the A that follows would be taken as another hex
        // digit.
        const char *written;
        F failure;
    } cases[] = {
        // Read as XML says.
        {"a byte order mark, a full declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding='UTF-8' standalone=\"no\" ?>" + bareHeader + "<m/>",
         "<m xmlns=\"jabber:client\"/>", F::NoFailure},
        {"comments are skipped", header + "<!-- <m/> -->" + "<m><!-- a - b --><b>x<!---->y</b></m>",
         "<m xmlns=\"jabber:client\"><b xmlns=\"jabber:client\">xy</b></m>", F::NoFailure},
        {"CDATA is text", header + "<m><![CDATA[<b>&amp;]]]]><![CDATA[]]></m>",
         "<m xmlns=\"jabber:client\">&lt;b>&amp;amp;]]</m>", F::NoFailure},
        {"line ends in text", header + "<m>a\r\nb\rc\n\r</m>", "<m xmlns=\"jabber:client\">a\nb\nc\n\n</m>", F::NoFailure},
        {"line ends and tabs in values", header + "<m a='x\ty\r\nz\rw&#10;&#9;&#13;v'/>",
         "<m xmlns=\"jabber:client\" a=\"x y z w&#xa;&#x9;&#xd;v\"/>", F::NoFailure},
        {"references", header + "<m>&lt;&gt;&amp;&apos;&quot;&#x41;&#66;&#x1F600;&#x0000000041;</m>",
         "<m xmlns=\"jabber:client\">&lt;>&amp;'\"AB\xF0\x9F\x98\x80" "A</m>", F::NoFailure},
        {"non-ASCII names", header + "<m\xC3\xA9 \xE4\xB8\xAD='1'><\xF0\x90\x80\x80/></m\xC3\xA9>",
         "<m\xC3\xA9 xmlns=\"jabber:client\" \xE4\xB8\xAD=\"1\"><\xF0\x90\x80\x80 xmlns=\"jabber:client\"/></m\xC3\xA9>", F::NoFailure},
        {"prefixes, the default namespace undeclared", header + "<p:m xmlns:p='urn:p' p:a='1'><x xmlns=''/></p:m>",
         "<p:m xmlns:p=\"urn:p\" p:a=\"1\"><x xmlns=\"\"/></p:m>", F::NoFailure},
        {"the xml prefix", header + "<m xml:lang='en' xmlns:xml='http://www.w3.org/XML/1998/namespace'/>",
         "<m xmlns=\"jabber:client\" xml:lang=\"en\" xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>", F::NoFailure},
        {"'>' and ']]' alone", header + "<m a='>'>]>]]x]</m >", "<m xmlns=\"jabber:client\" a=\">\">]>]]x]</m>", F::NoFailure},
        {"a leading U+FEFF is kept", header + "<m a='\xEF\xBB\xBFx'>\xEF\xBB\xBFy</m>",
         "<m xmlns=\"jabber:client\" a=\"\xEF\xBB\xBFx\">\xEF\xBB\xBFy</m>", F::NoFailure},
        {"a stream cut inside a character waits", header + "<m>\xC3", "", F::NoFailure},
        // Refused.
        {"a declaration later", header + "<?xml version='1.0'?>", "", F::RestrictedXml},
        {"another encoding", "<?xml version='1.0' encoding='ISO-8859-1'?>" + bareHeader, "", F::NotWellFormed},
        {"another version", "<?xml version='1.1'?>" + bareHeader, "", F::NotWellFormed},
        {"a document type inside", header + "<!DOCTYPE m>", "", F::RestrictedXml},
        {"CDATA outside the root", "<![CDATA[x]]>" + bareHeader, "", F::NotWellFormed},
        {"a name starting with a digit", header + "<1m/>", "", F::NotWellFormed},
        {"a name with two colons", header + "<a:b:c xmlns:a='x'/>", "", F::NotWellFormed},
        {"an empty local part", header + "<m a:='1'/>", "", F::NotWellFormed},
        {"an unbound element prefix", header + "<p:m/>", "", F::NotWellFormed},
        {"an unbound attribute prefix", header + "<m p:a='1'/>", "", F::NotWellFormed},
        {"a prefix bound to nothing", header + "<m xmlns:p=''/>", "", F::NotWellFormed},
        {"a prefix bound to nothing, its tag not ended yet", header + "<m xmlns:p=''", "", F::NotWellFormed},
        {"the xmlns namespace, its tag not ended yet", header + "<m xmlns='http://www.w3.org/2000/xmlns/' ", "",
         F::NotWellFormed},
        {"binding xmlns", header + "<m xmlns:xmlns='urn:x'/>", "", F::NotWellFormed},
        {"xml bound elsewhere", header + "<m xmlns:xml='urn:x'/>", "", F::NotWellFormed},
        {"the xml namespace under another prefix", header + "<m xmlns:p='http://www.w3.org/XML/1998/namespace'/>", "",
         F::NotWellFormed},
        {"the xmlns namespace as the default", header + "<m xmlns='http://www.w3.org/2000/xmlns/'/>", "", F::NotWellFormed},
        {"an unquoted value", header + "<m a=1/>", "", F::NotWellFormed},
        {"'<' in a value", header + "<m a='<'/>", "", F::NotWellFormed},
        {"a duplicate attribute", header + "<m a='1' a='2'/>", "", F::NotWellFormed},
        {"a duplicate under two prefixes", header + "<m xmlns:p='u' xmlns:q='u' p:a='1' q:a='2'/>", "", F::NotWellFormed},
        {"a prefix declared twice", header + "<m xmlns:p='u' xmlns:p='v'/>", "", F::NotWellFormed},
        {"attributes without space between", header + "<m a='1'b='2'/>", "", F::NotWellFormed},
        {"a reference to NUL", header + "<m>&#0;</m>", "", F::NotWellFormed},
        {"a reference to a surrogate", header + "<m a='&#xD800;'/>", "", F::NotWellFormed},
        {"a reference to U+FFFE", header + "<m>&#xFFFE;</m>", "", F::NotWellFormed},
        {"a reference past U+10FFFF", header + "<m>&#x110000;</m>", "", F::NotWellFormed},
        {"a reference without digits", header + "<m>&#x;</m>", "", F::NotWellFormed},
        {"a stray ampersand", header + "<m>a & b</m>", "", F::NotWellFormed},
        {"an overlong sequence", header + "<m>\xC0\xAF</m>", "", F::NotWellFormed},
        {"an encoded surrogate", header + "<m>\xED\xA0\x80</m>", "", F::NotWellFormed},
        {"past U+10FFFF", header + "<m>\xF4\x90\x80\x80</m>", "", F::NotWellFormed},
        {"a stray continuation byte", header + "<m a='\x80'/>", "", F::NotWellFormed},
        {"U+FFFF", header + "<m>\xEF\xBF\xBF</m>", "", F::NotWellFormed},
        {"a control character", header + "<m>\x01</m>", "", F::NotWellFormed},
        {"a control character in a value", header + "<m a='\x0B'/>", "", F::NotWellFormed},
        {"']]>' in text", header + "<m>]]></m>", "", F::NotWellFormed},
        {"'--' in a comment", header + "<!-- a -- b -->", "", F::NotWellFormed},
        {"text before the root", "x" + bareHeader, "", F::NotWellFormed},
        {"text after the stream", header + "</stream:stream>x", "", F::NotWellFormed},
        {"a second root", header + "</stream:stream><m/>", "", F::NotWellFormed},
        {"an end tag of another name", header + "<m></mm>", "", F::NotWellFormed},
    };
    for (const auto &c : cases) {
        // Once whole and once byte by byte, where line ends, references and multi-byte characters
        // are cut at every inner point. Both runs must meet the same expectation.
        for (int chunk : {int(c.input.size()), 1}) {
            KXmppStreamParser::Failure failure;
            const QString written = readBack(c.input, chunk, &failure);
            EXPECT_EQ(failure, c.failure) << c.name << " " << chunk;
            if (c.failure == F::NoFailure)
                EXPECT_EQ(written, QString::fromUtf8(c.written)) << c.name << " " << chunk;
        }
    }
}
