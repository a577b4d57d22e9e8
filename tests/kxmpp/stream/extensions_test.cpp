// The client's extensions on their own: caps hashes against the XEP-0115
// examples, discovery, roster and entity-time handling, and the order in
// which the client offers elements to its extensions.

#include "xml_test_helpers.h"

#include "kxmpp/kxmppclient.h"
#include "kxmpp/kxmppclientextension.h"
#include "kxmpp/kxmppdiscoverymanager.h"
#include "kxmpp/kxmppentitytimemanager.h"
#include "kxmpp/kxmppmucmanager.h"
#include "kxmpp/kxmppoutgoingclient.h"
#include "kxmpp/kxmpprostermanager.h"

#include <gtest/gtest.h>

namespace {

// Exercises the client's extensions without a network. Each test builds its own client or a bare
// stanza object, hands parsed XML to handleStanza or emits the client's and stream's signals
// itself, then reads the outcome from return values, recorded signals and written XML. The two
// helpers below assemble the inputs of the caps hashes, and a recording extension near the end
// shows what the client offers to whom. Tests share nothing but constants, yet steps inside a test
// build on each other, since roster entries, presences and counters carry over from one stanza to
// the next.
KXmppDiscoveryIq::Identity identity(const QString &category, const QString &type, const QString &language,
                                    const QString &name)
{
    KXmppDiscoveryIq::Identity result;
    result.setCategory(category);
    result.setType(type);
    result.setLanguage(language);
    result.setName(name);
    return result;
}

// The value is a QVariant so that one helper serves both single strings and the string list of a
// multi-line field.
KXmppDataForm::Field field(KXmppDataForm::Field::Type type, const QString &key, const QVariant &value)
{
    KXmppDataForm::Field result;
    result.setType(type);
    result.setKey(key);
    result.setValue(value);
    return result;
}

// Already in sorted order, so the first hash below would pass even without sorting; the shuffled
// list built from these indexes is what puts the sorting to the test.
const QStringList xepFeatures = {"http://jabber.org/protocol/caps", "http://jabber.org/protocol/disco#info",
                                 "http://jabber.org/protocol/disco#items", "http://jabber.org/protocol/muc"};

// The hashed text is "client/pc//Exodus 0.9.1<" followed by each feature and a "<". The empty
// language leaves two slashes in a row. verificationString() gives raw SHA-1 bytes, hence the
// base64 step before comparing.
TEST(Caps, SimpleExampleOfXep0115)
{
    KXmppDiscoveryIq iq;
    iq.setIdentities({identity("client", "pc", "", "Exodus 0.9.1")});
    iq.setFeatures(xepFeatures);
    EXPECT_EQ(iq.verificationString().toBase64(), QByteArray("QgayPKawpkPSDYmwT/WM94uAlu0="));

    // Order and duplicates do not matter.
    iq.setFeatures({xepFeatures[3], xepFeatures[1], xepFeatures[0], xepFeatures[2], xepFeatures[1]});
    // Five entries, one of them given twice, must hash like the four above, so the features have
    // to be both sorted and freed of duplicates before hashing.
    EXPECT_EQ(iq.verificationString().toBase64(), QByteArray("QgayPKawpkPSDYmwT/WM94uAlu0="));
}

// Adds what the simple example lacks: two identities that differ in language and name, and a data
// form. The inputs are deliberately out of order where order matters to the hash.
TEST(Caps, ComplexExampleOfXep0115WithAForm)
{
    using Field = KXmppDataForm::Field;
    KXmppDiscoveryIq iq;
    // "en" is given before "el", but the hashed text has to start with the "el" identity, so
    // identities are sorted too.
    iq.setIdentities({identity("client", "pc", "en", "Psi 0.11"),
                      identity("client", "pc", "el", QString::fromUtf8("\xce\xa8 0.11"))});
    iq.setFeatures(xepFeatures);
    KXmppDataForm form;
    form.setType(KXmppDataForm::Result);
    // FORM_TYPE contributes just its value, ahead of the other fields, which follow by key with
    // their values sorted. "ip_version" thus becomes "ip_version<ipv4<ipv6<" although ipv6 comes
    // first here.
    form.setFields({field(Field::HiddenField, "FORM_TYPE", QStringLiteral("urn:xmpp:dataforms:softwareinfo")),
                    field(Field::TextMultiField, "ip_version", QStringList{"ipv6", "ipv4"}),
                    field(Field::TextSingleField, "os", QStringLiteral("Mac")),
                    field(Field::TextSingleField, "os_version", QStringLiteral("10.5.1")),
                    field(Field::TextSingleField, "software", QStringLiteral("Psi")),
                    field(Field::TextSingleField, "software_version", QStringLiteral("0.11"))});
    iq.setForm(form);
    EXPECT_EQ(iq.verificationString().toBase64(), QByteArray("q07IKJEyjvHSyhy//CH0CxmKi8w="));

    // A form with only its type adds the type and "<".
    KXmppDiscoveryIq bare;
    KXmppDataForm typeOnly;
    typeOnly.setType(KXmppDataForm::Result);
    typeOnly.setFields({field(Field::HiddenField, "FORM_TYPE", QStringLiteral("urn:x"))});
    bare.setForm(typeOnly);
    // With no identities and no features set, the form's part is the whole hashed text, so the
    // expected value can be computed directly from "urn:x<".
    EXPECT_EQ(bare.verificationString(), QCryptographicHash::hash("urn:x<", QCryptographicHash::Sha1));
}

TEST(Discovery, OwnCapabilitiesAndTheirWireForm)
{
    KXmppClient client;
    const KXmppDiscoveryManager *disco = client.findExtension<KXmppDiscoveryManager>();
    // A copy taken before the MUC manager is installed; the last comparison of the presence hash
    // needs this earlier state.
    const KXmppDiscoveryIq caps = disco->capabilities();
    // Only what the code does: no result set management, for one.
    EXPECT_EQ(caps.features(),
              QStringList({"jabber:x:data", "http://jabber.org/protocol/xhtml-im",
                           "http://jabber.org/protocol/chatstates", "http://jabber.org/protocol/caps",
                           "urn:xmpp:ping", "urn:xmpp:attention:0", "urn:xmpp:chat-markers:0", "urn:xmpp:time",
                           "http://jabber.org/protocol/disco#info"}));
    // Rebuilds the hashed text by hand: one client/pc identity without a language, then the
    // features. They are sorted in a copy, as features() lists them in another order. The names
    // are ASCII, so QString's ordering agrees with the byte order that caps hashing asks for.
    QString text = "client/pc//" + disco->clientName() + "<";
    QStringList sorted = caps.features();
    std::sort(sorted.begin(), sorted.end());
    for (const QString &feature : sorted)
        text += feature + "<";
    EXPECT_EQ(caps.verificationString(), QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1));
    // The presence must announce the hash of exactly what discovery would answer, or a peer that
    // recomputes it would find a mismatch.
    EXPECT_EQ(client.clientPresence().capabilityVer(), caps.verificationString());
    EXPECT_EQ(client.clientPresence().capabilityHash(), QStringLiteral("sha-1"));

    // An extension installed later changes what the presence announces.
    client.addExtension(new KXmppMucManager);
    EXPECT_TRUE(disco->capabilities().features().contains("http://jabber.org/protocol/muc"));
    EXPECT_EQ(client.clientPresence().capabilityVer(), disco->capabilities().verificationString());
    EXPECT_NE(client.clientPresence().capabilityVer(), caps.verificationString());

    // Covers the written form of empty values: an empty language leaves out its attribute, while
    // an empty feature still yields an element, just without var.
    KXmppDiscoveryIq iq(KXmppIq::Result);
    iq.setIdentities({identity("client", "pc", "", "N")});
    iq.setFeatures({"", "urn:a"});
    const QString xml = XmlTest::write(iq);
    EXPECT_TRUE(xml.contains("<identity category=\"client\" name=\"N\" type=\"pc\"/><feature/><feature var=\"urn:a\"/>"))
        << qPrintable(xml);
}

// The return value of handleStanza tells whether the manager took the element; false leaves it to
// other extensions.
TEST(Discovery, WhatTheManagerTakes)
{
    KXmppClient client;
    KXmppDiscoveryManager *disco = client.findExtension<KXmppDiscoveryManager>();
    int infos = 0;
    int items = 0;
    QObject::connect(disco, &KXmppDiscoveryManager::infoReceived, [&] { ++infos; });
    QObject::connect(disco, &KXmppDiscoveryManager::itemsReceived, [&] { ++items; });
    // The placeholders are the IQ type, the info or items namespace, and extra attributes of the
    // query. The three-argument arg() fills them in one pass, so a percent sign in an inserted
    // text is not expanded again.
    const QString iq = "<iq xmlns='jabber:client' type='%1' id='d1' from='u2@localhost/r'>"
                       "<query xmlns='http://jabber.org/protocol/disco#%2' %3/></iq>";
    // The part after "#" is not the current hash, yet the request is taken: a node is recognised
    // by its beginning, so a peer asking with an outdated hash still gets an answer. A node of
    // another application is declined.
    const QString ownNode = "node='" + disco->clientCapabilitiesNode() + "#abc'";
    EXPECT_TRUE(disco->handleStanza(XmlTest::parse(iq.arg("get", "info", ""))));
    EXPECT_TRUE(disco->handleStanza(XmlTest::parse(iq.arg("get", "info", ownNode))));
    EXPECT_FALSE(disco->handleStanza(XmlTest::parse(iq.arg("get", "info", "node='http://other.example/app#x'"))));
    EXPECT_FALSE(disco->handleStanza(XmlTest::parse(iq.arg("get", "items", ""))));
    EXPECT_FALSE(disco->handleStanza(XmlTest::parse(iq.arg("set", "info", ""))));
    EXPECT_TRUE(disco->handleStanza(XmlTest::parse(iq.arg("result", "info", ""))));
    EXPECT_TRUE(disco->handleStanza(XmlTest::parse(iq.arg("error", "items", ""))));
    // The two info requests were taken without a signal, so the count comes from the result. For
    // items the error is the one stanza taken, which means that failures reach listeners through
    // the same signal as results.
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(items, 1);
}

TEST(Roster, PushesResultsAndTheirSignals)
{
    KXmppClient client;
    client.configuration().setJid("u1001@localhost/res");
    KXmppRosterManager *roster = client.rosterManager();
    QStringList events;
    QObject::connect(roster, &KXmppRosterManager::itemAdded, [&](const QString &j) { events << "added " + j; });
    QObject::connect(roster, &KXmppRosterManager::itemChanged, [&](const QString &j) { events << "changed " + j; });
    QObject::connect(roster, &KXmppRosterManager::itemRemoved, [&](const QString &j) { events << "removed " + j; });
    QObject::connect(roster, &KXmppRosterManager::rosterReceived, [&] { events << "received"; });
    const QString iq = "<iq xmlns='jabber:client' type='%1' id='%2'><query xmlns='jabber:iq:roster'>%3</query></iq>";

    // Removing a contact the roster doesn't hold is still consumed as a push, but has nothing to
    // announce.
    EXPECT_TRUE(roster->handleStanza(XmlTest::parse(iq.arg("set", "p1", "<item jid='a@x' subscription='remove'/>"))));
    EXPECT_TRUE(events.isEmpty());
    roster->handleStanza(XmlTest::parse(iq.arg("set", "p2", "<item jid='a@x' name='A'><group>g</group><group>g</group></item>")));
    // The second push for the same address counts as a change. Subscription values are matched by
    // case, so "Both" is not recognised and reads as NotSet instead of keeping or guessing a
    // state.
    roster->handleStanza(XmlTest::parse(iq.arg("set", "p3", "<item jid='a@x' subscription='Both'/>")));
    EXPECT_EQ(events, QStringList({"added a@x", "changed a@x"}));
    EXPECT_EQ(roster->getRosterEntry("a@x").subscriptionType(), KXmppRosterIq::Item::NotSet);

    // A result that answers no request of ours updates quietly; the
    // addresses are listed sorted whatever order they came in.
    roster->handleStanza(XmlTest::parse(iq.arg("result", "other", "<item jid='d@x'/><item jid='b@x'/><item jid='c@x'/>")));
    // The entry a@x from the earlier pushes is still there, so such a result is merged into the
    // roster and doesn't replace it. The event count stays at two: neither itemAdded nor
    // rosterReceived was raised for it.
    EXPECT_EQ(roster->getRosterBareJids(), QStringList({"a@x", "b@x", "c@x", "d@x"}));
    EXPECT_EQ(events.size(), 2);
    roster->requestRoster();  // not connected: nothing is sent, the id is kept
    EXPECT_FALSE(roster->isRosterReceived());

    // Renaming needs an existing entry; an unknown address is reported by false.
    EXPECT_FALSE(roster->renameItem("nobody@x", "N"));
    roster->handleStanza(XmlTest::parse(iq.arg("set", "p4", "<item jid='a@x' subscription='remove'/>")));
    EXPECT_EQ(events.last(), QStringLiteral("removed a@x"));
}

TEST(Roster, ItemTextsAndGroups)
{
    KXmppRosterIq::Item item;
    item.parse(XmlTest::parse("<item jid='a@x' subscription='Both' ask='subscribe'><group>g</group><group>g</group></item>"));
    EXPECT_EQ(item.subscriptionType(), KXmppRosterIq::Item::NotSet);
    EXPECT_EQ(item.groups().size(), 1);
    // Writing shows what parsing kept: the unrecognised subscription is gone, ask survives, and
    // the repeated group appears once because groups form a set.
    EXPECT_EQ(XmlTest::write(item), QStringLiteral("<item jid=\"a@x\" ask=\"subscribe\"><group>g</group></item>"));
}

TEST(Roster, PresencesPerResourceOfContactsOnly)
{
    KXmppClient client;
    client.configuration().setJid("u1001@localhost/res");
    KXmppRosterManager *roster = client.rosterManager();
    // Seeds the contact through a result, since presences count for roster contacts alone.
    roster->handleStanza(XmlTest::parse("<iq xmlns='jabber:client' type='result' id='r'>"
                                        "<query xmlns='jabber:iq:roster'><item jid='b@x'/></query></iq>"));
    QStringList changes;
    QObject::connect(roster, &KXmppRosterManager::presenceChanged,
                     [&](const QString &jid, const QString &resource) { changes << jid + "/" + resource; });
    // Emits the client's own signal in place of a stream, which is the path by which presences
    // reach the roster manager.
    const auto receive = [&](const QString &from, KXmppPresence::Type type) {
        KXmppPresence presence;
        presence.setType(type);
        presence.setFrom(from);
        emit client.presenceReceived(presence);
    };
    receive("b@x/never-seen", KXmppPresence::Unavailable);
    // Going offline is announced even for a resource that was never seen online, so listeners
    // can't assume a matching earlier arrival.
    EXPECT_EQ(changes, QStringList({"b@x/never-seen"}));

    receive("b@x/two", KXmppPresence::Available);
    receive("b@x/one", KXmppPresence::Available);
    // "two" arrived first, so the list is sorted and not in order of arrival.
    EXPECT_EQ(roster->getResources("b@x"), QStringList({"one", "two"}));
    receive("b@x/two", KXmppPresence::Unavailable);
    EXPECT_EQ(roster->getResources("b@x"), QStringList({"one"}));

    // Anyone outside the roster is neither kept nor announced.
    changes.clear();
    receive("stranger@x/r", KXmppPresence::Available);
    receive("stranger@x/r", KXmppPresence::Unavailable);
    EXPECT_TRUE(roster->getResources("stranger@x").isEmpty());
    EXPECT_TRUE(changes.isEmpty());

    // A contact removed from the roster leaves no presence behind.
    roster->handleStanza(XmlTest::parse("<iq xmlns='jabber:client' type='set' id='p'>"
                                        "<query xmlns='jabber:iq:roster'><item jid='b@x' subscription='remove'/>"
                                        "</query></iq>"));
    EXPECT_TRUE(roster->getResources("b@x").isEmpty());
    receive("b@x/one", KXmppPresence::Available);
    EXPECT_TRUE(roster->getResources("b@x").isEmpty());

    roster->handleStanza(XmlTest::parse("<iq xmlns='jabber:client' type='set' id='q'>"
                                        "<query xmlns='jabber:iq:roster'><item jid='b@x'/></query></iq>"));
    receive("b@x/one", KXmppPresence::Available);
    EXPECT_EQ(roster->getResources("b@x"), QStringList({"one"}));
    // Presences belong to a connection. After a disconnect the resource is forgotten, although no
    // unavailable presence came for it.
    emit client.disconnected();
    EXPECT_TRUE(roster->getResources("b@x").isEmpty());
}

TEST(EntityTime, UnrequestedResultIsOnlySignalled)
{
    KXmppClient client;
    KXmppEntityTimeManager *time = client.findExtension<KXmppEntityTimeManager>();
    QVector<KXmppEntityTimeIq> seen;
    QObject::connect(time, &KXmppEntityTimeManager::timeReceived, [&](const KXmppEntityTimeIq &iq) { seen << iq; });
    EXPECT_TRUE(time->handleStanza(XmlTest::parse(
        "<iq xmlns='jabber:client' type='result' id='t1' from='localhost'><time xmlns='urn:xmpp:time'>"
        "<tzo>+08:00</tzo><utc>2016-03-01T04:00:00Z</utc></time></iq>")));
    ASSERT_EQ(seen.size(), 1);
    // Offsets are kept in seconds: +08:00 is 8 * 3600 = 28800.
    EXPECT_EQ(seen.first().tzo(), 28800);
    EXPECT_EQ(seen.first().utc(), QDateTime(QDate(2016, 3, 1), QTime(4, 0), Qt::UTC));
    // Another IQ payload is declined, so the extension responsible for it still gets its turn.
    EXPECT_FALSE(time->handleStanza(XmlTest::parse("<iq xmlns='jabber:client' type='get'><ping xmlns='urn:xmpp:ping'/></iq>")));

    KXmppEntityTimeIq answer(KXmppIq::Result);
    // The negative direction: 19800 seconds are 5 * 3600 + 30 * 60, written as -05:30. The 7
    // milliseconds must come out padded to three digits, as .007.
    answer.setTzo(-19800);
    answer.setUtc(QDateTime(QDate(2016, 3, 1), QTime(4, 0, 0, 7), Qt::UTC));
    EXPECT_TRUE(XmlTest::write(answer).contains(
        "<time xmlns=\"urn:xmpp:time\"><tzo>-05:30</tzo><utc>2016-03-01T04:00:00.007Z</utc></time>"));
    // Without a valid time set, the element stays empty and carries neither offset nor time; this
    // is also the form of a request.
    EXPECT_TRUE(XmlTest::write(KXmppEntityTimeIq()).contains("<time xmlns=\"urn:xmpp:time\"/>"));
}

// Records what it is offered and consumes what its predicate says.
class RecordingExtension : public KXmppClientExtension
{
public:
    explicit RecordingExtension(std::function<bool(const QDomElement &)> consumes)
        : m_consumes(std::move(consumes)) {}
    bool handleStanza(const QDomElement &element) override
    {
        // Recorded before the predicate decides, so a declined element shows up in the list as
        // well.
        seen.append(element.tagName());
        return m_consumes(element);
    }
    QStringList seen;

private:
    std::function<bool(const QDomElement &)> m_consumes;
};

TEST(Client, ExtensionsAreOfferedElementsInOrderUntilOneConsumes)
{
    KXmppClient client;
    auto *first = new RecordingExtension([](const QDomElement &e) { return e.tagName() == "message"; });
    auto *second = new RecordingExtension([](const QDomElement &) { return false; });
    ASSERT_TRUE(client.addExtension(first));
    ASSERT_TRUE(client.addExtension(second));
    // The same object can't be installed twice, otherwise it would be offered each element twice.
    EXPECT_FALSE(client.addExtension(second));
    // The two added here join the three that a new client already has.
    EXPECT_EQ(client.extensions().size(), 5);
    EXPECT_EQ(first->client(), &client);

    bool handled = false;
    // The answer comes back through the bool reference, which works because the slots run inside
    // the emit. It has to be reset before the next emit, or the earlier true would hide a missing
    // answer.
    emit client.stream()->elementReceived(XmlTest::parse("<message xmlns='jabber:client'/>"), handled);
    EXPECT_TRUE(handled);
    handled = false;
    emit client.stream()->elementReceived(XmlTest::parse("<presence xmlns='jabber:client'/>"), handled);
    EXPECT_FALSE(handled);
    // The message stops at the first extension; the presence is declined there and goes on to the
    // second, so their records differ by exactly the consumed element.
    EXPECT_EQ(first->seen, QStringList({"message", "presence"}));
    EXPECT_EQ(second->seen, QStringList({"presence"}));
}

TEST(Client, LoggerReplacement)
{
    KXmppClient client;
    QList<KXmppLogger *> changes;
    QObject::connect(&client, &KXmppClient::loggerChanged, [&](KXmppLogger *logger) { changes << logger; });
    // Setting the logger already in use is not a change and must not be signalled.
    client.setLogger(client.logger());
    EXPECT_TRUE(changes.isEmpty());
    KXmppLogger own;
    // Makes the logger pass its lines on as signals, which is what lets the test collect them.
    own.setLoggingType(KXmppLogger::SignalLogging);
    QStringList lines;
    QObject::connect(&own, &KXmppLogger::message, [&](KXmppLogger::MessageType, const QString &t) { lines << t; });
    client.setLogger(&own);
    client.stream()->sendData("<presence/>");  // logged even though not sent
    EXPECT_EQ(lines, QStringList({"<presence/>"}));
    client.setLogger(nullptr);
    // Taking the logger away is announced too, with a null pointer, so listeners of loggerChanged
    // must accept null. Sending afterwards has to work without a logger, and the old one receives
    // nothing more.
    EXPECT_EQ(changes, QList<KXmppLogger *>({&own, nullptr}));
    client.stream()->sendData("<presence/>");
    EXPECT_EQ(lines.size(), 1);
}

}  // namespace
