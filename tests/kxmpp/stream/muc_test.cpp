// The group-chat room and manager against a scripted room service, for the
// orders of signals and the stanzas sent that prosody does not let a test
// choose.

#include "client_rig.h"
#include "scripted_peer.h"

#include "kxmpp/kxmppmuciqs.h"
#include "kxmpp/kxmppmucmanager.h"
#include "kxmpp/kxmppmucroom.h"
#include "kxmpp/kxmpprostermanager.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The bare address shared by the fixture, the helper and the expectations. Occupants are written
// as room + "/nick".
const QString room = QStringLiteral("room@conference.localhost");

QByteArray occupant(const QString &nick, const QString &attributes, const QString &inner = QString())
{
    // One call to arg() with all four values replaces the markers in a single pass, so a percent
    // sign inside a value is not taken for another marker.
    return QStringLiteral("<presence from='%1/%2' %3><x xmlns='http://jabber.org/protocol/muc#user'>%4</x></presence>")
        .arg(room, nick, attributes, inner)
        .toUtf8();
}

// Signs a client in to a scripted peer and keeps two logs. The stanzas the peer receives go to
// sent, and the signals of the room go to events as short texts, so a test can compare their exact
// order with a list of strings. Tests play the service by hand with peer.send(), and clear the
// logs between steps so that older entries do not satisfy a later wait.
class Muc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The peer starts first because signing in needs its port and certificate. A fatal failure
        // here keeps the test body from running, so the tests can use manager and muc without
        // checking for null.
        ASSERT_TRUE(peer.start());
        // Recording starts before sign-in, so sent may hold stanzas that have nothing to do with
        // the room. Tests therefore search by tag or type, or clear the list first.
        peer.onElement = [this](const QDomElement &element) { sent.append(element); };
        manager = new KXmppMucManager;
        rig.client->addExtension(manager);
        ASSERT_TRUE(rig.signIn(ClientRig::configuration(peer.port(), "u1001", "pw", peer.certificate(), "res")));
        muc = manager->addRoom(room);
        // The rights are logged as the number of their combined flags, so an owner who moderates
        // appears as "actions 15".
        QObject::connect(muc, &KXmppMucRoom::allowedActionsChanged,
                         [this](KXmppMucRoom::Actions a) { events << QStringLiteral("actions %1").arg(int(a)); });
        QObject::connect(muc, &KXmppMucRoom::participantAdded, [this](const QString &j) { events << "added " + j; });
        QObject::connect(muc, &KXmppMucRoom::participantChanged, [this](const QString &j) { events << "changed " + j; });
        QObject::connect(muc, &KXmppMucRoom::participantRemoved, [this](const QString &j) { events << "removed " + j; });
        QObject::connect(muc, &KXmppMucRoom::participantsChanged, [this] { events << "participants"; });
        QObject::connect(muc, &KXmppMucRoom::joined, [this] { events << "joined"; });
        QObject::connect(muc, &KXmppMucRoom::left, [this] { events << "left"; });
        QObject::connect(muc, &KXmppMucRoom::kicked,
                         [this](const QString &actor, const QString &reason) { events << "kicked " + actor + " " + reason; });
        QObject::connect(muc, &KXmppMucRoom::nickNameChanged, [this](const QString &n) { events << "nick " + n; });
    }

    // Feeds the room its own echo and waits until it counts as joined.
    void joinAs(const QString &nick, const QString &item)
    {
        muc->setNickName(nick);
        // Cleared after the nickname is set, so that the log starts with the join itself.
        events.clear();
        ASSERT_TRUE(muc->join());
        // The presence from the own nick is what completes the join. The item decides the
        // affiliation and role, and may be followed by status elements.
        peer.send(occupant(nick, QString(), item));
        // A failed assertion here returns only from this helper; the calling test continues.
        ASSERT_TRUE(waitUntil([&] { return muc->isJoined(); }));
    }

    QDomElement lastSent(const QString &tag)
    {
        // Searches from the end, so the newest stanza with the tag wins. Without a match the
        // result is a null element whose attributes read as empty, which lets a wait condition
        // call this before anything has arrived.
        for (int i = sent.size() - 1; i >= 0; --i) {
            if (sent[i].tagName() == tag)
                return sent[i];
        }
        return QDomElement();
    }

    ScriptedPeer peer;
    ClientRig rig;
    KXmppMucManager *manager = nullptr;
    KXmppMucRoom *muc = nullptr;
    QList<QDomElement> sent;
    QStringList events;
};

TEST_F(Muc, JoiningAndTheRightsOfTheOwnOccupant)
{
    EXPECT_FALSE(muc->join());  // no nickname yet
    joinAs("me", "<item affiliation='admin' role='participant'/>");
    const QDomElement presence = lastSent("presence");
    EXPECT_EQ(presence.attribute("to"), room + "/me");
    EXPECT_EQ(presence.firstChildElement("x").namespaceURI(), QStringLiteral("http://jabber.org/protocol/muc"));
    // The order is the point: the rights and the participant list are already up to date when
    // joined is emitted, so a handler of joined can read both. An admin with the participant role
    // gets 5, less than the 15 of an owner who moderates.
    EXPECT_EQ(events, QStringList({"actions 5", "added " + room + "/me", "participants", "joined"}));
    // Nobody asked for this query: after joining, the room requests its own service information.
    ASSERT_TRUE(waitUntil([&] { return lastSent("iq").attribute("to") == room; }));
    EXPECT_EQ(lastSent("iq").firstChildElement("query").namespaceURI(),
              QStringLiteral("http://jabber.org/protocol/disco#info"));
    EXPECT_FALSE(muc->join());

    events.clear();
    peer.send(occupant("me", QString(), "<item affiliation='admin' role='participant'/>"));
    ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); }));
    // The same item again changes no rights, so only the participant is reported and no actions
    // entry appears.
    EXPECT_EQ(events, QStringList({"changed " + room + "/me"}));

    events.clear();
    peer.send(occupant("me", QString(), "<item affiliation='owner' role='moderator'/>"));
    // Two events this time, because the promotion changes the rights as well as the participant.
    // The rights are announced first.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.first(), QStringLiteral("actions 15"));
}

TEST_F(Muc, KickedOwnOccupantLeavesInOrder)
{
    joinAs("me", "<item affiliation='member' role='moderator'/>");
    peer.send(occupant("other", QString(), "<item affiliation='none' role='participant'/>"));
    ASSERT_TRUE(waitUntil([&] { return muc->participants().size() == 2; }));
    events.clear();
    // An unavailable presence for the own nick with status 307 is a kick. The actor and the reason
    // inside the item become the arguments of kicked.
    peer.send(occupant("me", "type='unavailable'",
                       "<item affiliation='member' role='none'><actor jid='boss@localhost'/><reason>noise</reason>"
                       "</item><status code='307'/>"));
    ASSERT_TRUE(waitUntil([&] { return events.contains("left"); }));
    // The own occupant goes first, then the kick is reported, then the remaining occupants are
    // removed one by one, each with its own participants signal. The rights drop to 0 before left,
    // which comes last, so waiting for left covers the whole list.
    EXPECT_EQ(events, QStringList({"removed " + room + "/me", "participants", "kicked boss@localhost noise",
                                   "removed " + room + "/other", "participants", "actions 0", "left"}));
}

TEST_F(Muc, NicknameChangeKeepsTheRoom)
{
    joinAs("me", "<item affiliation='none' role='participant'/>");
    muc->setNickName("new");
    // While joined, setting a nickname only sends a presence to the new occupant address.
    ASSERT_TRUE(waitUntil([&] { return lastSent("presence").attribute("to") == room + "/new"; }));
    EXPECT_EQ(muc->nickName(), QStringLiteral("me"));  // until the room confirms
    events.clear();
    // Status 303 marks the unavailable presence as a change of nick, with the new one in the item.
    // Without that status it would mean that the own occupant had gone.
    peer.send(occupant("me", "type='unavailable'", "<item nick='new' role='participant'/><status code='303'/>"));
    ASSERT_TRUE(waitUntil([&] { return events.contains("nick new"); }));
    EXPECT_FALSE(events.contains("left"));
    peer.send(occupant("new", QString(), "<item affiliation='none' role='participant'/>"));
    // The log was cleared after the first join, so this joined is a second one, caused by the
    // presence under the new nick.
    ASSERT_TRUE(waitUntil([&] { return events.contains("joined"); }));
    EXPECT_TRUE(muc->isJoined());
}

TEST_F(Muc, KickBanAndPermissionChanges)
{
    joinAs("me", "<item affiliation='owner' role='moderator'/>");
    ASSERT_TRUE(muc->kick(room + "/troll", "bye"));
    // An address that is not an occupant of this room is accepted too, but the request then
    // carries no nick, as checked below.
    ASSERT_TRUE(muc->kick("someone@localhost", "bye"));
    EXPECT_FALSE(muc->ban(room + "/troll", "no"));
    QList<QDomElement> sets;
    // The list is rebuilt on each poll, otherwise the same stanza would be counted several times.
    // Exactly two are expected, because the refused ban sends nothing.
    ASSERT_TRUE(waitUntil([&] {
        sets.clear();
        for (const QDomElement &element : qAsConst(sent)) {
            if (element.attribute("type") == "set")
                sets.append(element);
        }
        return sets.size() == 2;
    }));
    const QDomElement first = sets[0].firstChildElement("query").firstChildElement("item");
    EXPECT_EQ(first.attribute("nick"), QStringLiteral("troll"));
    EXPECT_EQ(first.attribute("role"), QStringLiteral("none"));
    EXPECT_FALSE(sets[1].firstChildElement("query").firstChildElement("item").hasAttribute("nick"));

    // Gather the lists: the room answers each of the four requests; an
    // answer whose id was not asked for changes nothing, the first answer
    // naming a JID wins.
    QList<KXmppMucItem> gathered;
    QObject::connect(muc, &KXmppMucRoom::permissionsReceived, [&](const QList<KXmppMucItem> &items) { gathered = items; });
    // Emptied so that the next four stanzas are exactly the four list requests, and sent[i] can
    // supply their ids.
    sent.clear();
    ASSERT_TRUE(muc->requestPermissions());
    ASSERT_TRUE(waitUntil([&] { return sent.size() == 4; }));
    const QString answer = "<iq type='result' id='%1' from='%2'><query xmlns='http://jabber.org/protocol/muc#admin'>"
                           "%3</query></iq>";
    peer.send(answer.arg("unasked", room, "<item affiliation='member' jid='ghost@localhost'/>").toUtf8());
    // Four items but three JIDs: a@localhost comes first as admin and again as member. The admin
    // entry stays, and the empty fourth list still counts as an answer.
    const QStringList lists = {"<item affiliation='owner' jid='u1001@localhost'/>",
                               "<item affiliation='admin' jid='a@localhost'/>",
                               "<item affiliation='member' jid='m@localhost'/><item affiliation='member' jid='a@localhost'/>",
                               ""};
    for (int i = 0; i < 4; ++i)
        peer.send(answer.arg(sent[i].attribute("id"), room, lists[i]).toUtf8());
    ASSERT_TRUE(waitUntil([&] { return gathered.size() == 3; }));
    // The result is ordered by JID and not by arrival: a@localhost, m@localhost, u1001@localhost.
    // The indexes used below rely on this.
    EXPECT_EQ(gathered[0].jid(), QStringLiteral("a@localhost"));
    EXPECT_EQ(gathered[0].affiliation(), KXmppMucItem::AdminAffiliation);

    QList<KXmppMucItem> same = gathered;
    EXPECT_FALSE(muc->setPermissions(same));  // nothing to change, nothing sent

    // The gathered map was consumed; gather again, then drop one JID.
    sent.clear();
    // Even the call that found nothing to change used up the gathered lists, so setPermissions()
    // needs a new round of requests before it can compare again.
    ASSERT_TRUE(muc->requestPermissions());
    ASSERT_TRUE(waitUntil([&] { return sent.size() == 4; }));
    for (int i = 0; i < 4; ++i)
        peer.send(answer.arg(sent[i].attribute("id"), room, lists[i]).toUtf8());
    // Without this the wait below would end at once on the three items of the first round.
    gathered.clear();
    ASSERT_TRUE(waitUntil([&] { return gathered.size() == 3; }));
    sent.clear();
    // Index 1, m@localhost, is left out. A JID that was gathered but is missing here is sent with
    // affiliation "none", while the two unchanged ones are not sent at all.
    ASSERT_TRUE(muc->setPermissions({gathered[0], gathered[2]}));
    ASSERT_TRUE(waitUntil([&] { return sent.size() == 1; }));
    const QDomElement removal = sent[0].firstChildElement("query").firstChildElement("item");
    EXPECT_EQ(removal.attribute("jid"), QStringLiteral("m@localhost"));
    EXPECT_EQ(removal.attribute("affiliation"), QStringLiteral("none"));
    EXPECT_TRUE(removal.nextSiblingElement().isNull());
}

TEST_F(Muc, OnlyTheRoomAnswersItsQueries)
{
    // An occupant's address shares the room's bare part, and the service
    // passes IQs between occupants: an occupant answering with the ids
    // asked for (they count up) is not the room.
    joinAs("me", "<item affiliation='owner' role='moderator'/>");
    QList<KXmppMucItem> gathered;
    // Tells an empty result apart from no result at all.
    bool gatheredAny = false;
    QObject::connect(muc, &KXmppMucRoom::permissionsReceived, [&](const QList<KXmppMucItem> &items) {
        gathered = items;
        gatheredAny = true;
    });
    int configurations = 0;
    QObject::connect(muc, &KXmppMucRoom::configurationReceived, [&] { ++configurations; });
    int errors = 0;
    QObject::connect(muc, &KXmppMucRoom::error, [&] { ++errors; });

    sent.clear();
    ASSERT_TRUE(muc->requestPermissions());
    QStringList ids;
    ASSERT_TRUE(waitUntil([&] {
        ids.clear();
        for (const QDomElement &element : qAsConst(sent)) {
            // Picks the list requests by namespace, since other queries of the client may stand
            // between them. Their ids are needed to make the forged answers match.
            if (element.firstChildElement("query").namespaceURI() == "http://jabber.org/protocol/muc#admin")
                ids << element.attribute("id");
        }
        return ids.size() == 4;
    }));
    const QString admin = "<iq type='result' id='%1' from='%2'><query xmlns='http://jabber.org/protocol/muc#admin'>"
                          "%3</query></iq>";
    // The id is fixed because the test never requests the configuration. What decides here is the
    // sender of the answer, not its id.
    const QString owner = "<iq type='%1' id='c1' from='%2'><query xmlns='http://jabber.org/protocol/muc#owner'>%3"
                          "</query></iq>";
    const QString form = "<x xmlns='jabber:x:data' type='form'><field var='muc#roomconfig_publicroom' "
                         "type='boolean'><value>1</value></field></x>";
    const QString error = "<error type='auth'><forbidden xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error>";
    // Two senders that share the room's bare part: an ordinary occupant, and the room's address
    // with a slash and an empty resource. Neither counts as the room.
    for (const QString &from : {room + "/mallory", room + "/"}) {
        for (int i = 0; i < 4; ++i)
            peer.send(admin.arg(ids[i], from, "<item affiliation='owner' jid='mallory@localhost'/>").toUtf8());
        peer.send(owner.arg("result", from, form).toUtf8());
        peer.send(owner.arg("error", from, error).toUtf8());
    }
    // The room's own answers come after the forged ones and are the ones
    // taken.
    const QStringList lists = {"<item affiliation='owner' jid='u1001@localhost'/>", "", "", ""};
    // The stream keeps its order, so by the time these answers have taken effect the forged ones
    // have been handled. That makes the exact counts below meaningful without a further delay.
    for (int i = 0; i < 4; ++i)
        peer.send(admin.arg(ids[i], room, lists[i]).toUtf8());
    peer.send(owner.arg("result", room, form).toUtf8());
    ASSERT_TRUE(waitUntil([&] { return gatheredAny && configurations > 0; }));
    // A single accepted forgery would show up as mallory@localhost in this list, and an accepted
    // form or error would raise one of the two counters.
    ASSERT_EQ(gathered.size(), 1);
    EXPECT_EQ(gathered[0].jid(), QStringLiteral("u1001@localhost"));
    EXPECT_EQ(configurations, 1);
    EXPECT_EQ(errors, 0);
}

TEST_F(Muc, InvitationsAndDisconnection)
{
    QStringList invitations;
    QObject::connect(manager, &KXmppMucManager::invitationReceived,
                     [&](const QString &r, const QString &from, const QString &) { invitations << r + " " + from; });
    const QString invite = "<message from='u1002@localhost/x' %1><x xmlns='jabber:x:conference' jid='%2' reason='r'/></message>";
    // The same invitation twice, first as a chat message and then without a type. Only the second
    // is reported, and as the chat one was sent earlier, it had its chance before the wait ended.
    peer.send(invite.arg("type='chat'", "other@conference.localhost").toUtf8());
    peer.send(invite.arg("", "other@conference.localhost").toUtf8());
    ASSERT_TRUE(waitUntil([&] { return !invitations.isEmpty(); }));
    EXPECT_EQ(invitations, QStringList({"other@conference.localhost u1002@localhost/x"}));

    // A room that was never joined says nothing about leaving.
    peer.dropConnection();
    ASSERT_TRUE(waitUntil([&] { return rig.disconnectedCount == 1; }));
    // The fixture's room was added but not joined, so losing the connection must not produce a
    // left signal.
    EXPECT_FALSE(events.contains("left"));
    EXPECT_TRUE(muc->participants().isEmpty());

    // Deleting a room also takes it off the manager's list, so the manager is not left with a
    // dangling pointer.
    delete muc;
    EXPECT_TRUE(manager->rooms().isEmpty());
}

TEST_F(Muc, RoomsAreKnownByTheirPreparedAddressAndTheOwnOccupantByStatus110)
{
    // The application spells the room with capitals; the service answers
    // in its prepared form and rewrites the nick (210).
    KXmppMucRoom *spelled = manager->addRoom("Team@Conference.LOCALHOST");
    // The lookup works on the prepared address, so another spelling returns the existing room and
    // not a second object for it.
    EXPECT_EQ(manager->addRoom("team@conference.localhost"), spelled);
    QStringList nicks;
    QObject::connect(spelled, &KXmppMucRoom::nickNameChanged, [&](const QString &n) { nicks << n; });
    spelled->setNickName("Alice");
    // Drops the signal of setting "Alice", so that only the nick assigned by the service is
    // checked.
    nicks.clear();
    ASSERT_TRUE(spelled->join());
    // The nick alice-2 does not match the requested "Alice", so only status 110 shows that this
    // presence is the own one. A comparison of nicks would take it for somebody else and leave the
    // join pending.
    peer.send("<presence from='team@conference.localhost/alice-2'><x xmlns='http://jabber.org/protocol/muc#user'>"
              "<item affiliation='member' role='participant'/><status code='110'/><status code='210'/></x>"
              "</presence>");
    ASSERT_TRUE(waitUntil([&] { return spelled->isJoined(); }));
    EXPECT_EQ(spelled->nickName(), QStringLiteral("alice-2"));
    EXPECT_EQ(nicks, QStringList({"alice-2"}));
    // The room part keeps the application's spelling, while the nick is the one the service
    // assigned.
    EXPECT_EQ(spelled->participants(), QStringList({"Team@Conference.LOCALHOST/alice-2"}));

    // Messages from any spelling of the room reach it.
    QStringList bodies;
    QObject::connect(spelled, &KXmppMucRoom::messageReceived, [&](const KXmppMessage &m) { bodies << m.body(); });
    peer.send("<message from='TEAM@conference.localhost/bob' type='groupchat'><body>hi</body></message>");
    ASSERT_TRUE(waitUntil([&] { return !bodies.isEmpty(); }));
    EXPECT_EQ(bodies, QStringList({"hi"}));
}

TEST_F(Muc, ACreatedRoomIsUnlockedWithTheInstantConfiguration)
{
    // Status 201 says that this join created the room, which is what triggers the request awaited
    // below.
    joinAs("me", "<item affiliation='owner' role='moderator'/><status code='110'/><status code='201'/>");
    QDomElement iq;
    // Filtering on type "set" leaves out the discovery query that follows a join, which only gets
    // information.
    ASSERT_TRUE(waitUntil([&] {
        for (const QDomElement &element : qAsConst(sent)) {
            if (element.tagName() == "iq" && element.attribute("type") == "set")
                iq = element;
        }
        return !iq.isNull();
    }));
    EXPECT_EQ(iq.attribute("to"), room);
    const QDomElement query = iq.firstChildElement("query");
    EXPECT_EQ(query.namespaceURI(), QStringLiteral("http://jabber.org/protocol/muc#owner"));
    EXPECT_EQ(query.firstChildElement("x").attribute("type"), QStringLiteral("submit"));
    // The submitted form has no fields at all, which accepts the service's default configuration
    // and thereby opens the room.
    EXPECT_TRUE(query.firstChildElement("x").firstChildElement().isNull());
}

TEST_F(Muc, WhatTheRoomSendsAndWhatItMeans)
{
    QList<KXmppStanza::Error::Condition> errors;
    QObject::connect(muc, &KXmppMucRoom::error, [&](const KXmppStanza::Error &e) { errors << e.condition(); });
    QStringList subjects;
    QObject::connect(muc, &KXmppMucRoom::subjectChanged, [&](const QString &s) { subjects << s; });

    // A join error without the join's payload (as prosody sends it) is the
    // answer to the pending join.
    muc->setNickName("me");
    ASSERT_TRUE(muc->join());
    peer.send(("<presence from='" + room + "/me' type='error'><error type='cancel'>"
               "<conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>").toUtf8());
    // A refused join ends with left too, although joined was never emitted. Code that waits for
    // the outcome of join() can rely on one of the two.
    ASSERT_TRUE(waitUntil([&] { return events.contains("left"); }));
    EXPECT_EQ(errors, QList<KXmppStanza::Error::Condition>({KXmppStanza::Error::Conflict}));
    // Once answered, a stray error presence is nobody's answer.
    errors.clear();
    peer.send(("<presence from='" + room + "/x' type='error'><error type='cancel'>"
               "<conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>").toUtf8());
    // Nothing is expected to happen, so there is no condition to wait for. The fixed delay gives a
    // wrong error signal time to appear.
    QTest::qWait(300);
    EXPECT_TRUE(errors.isEmpty());

    // The refusal leaves the room free for another attempt with the same object.
    joinAs("me", "<item affiliation='admin' role='moderator'/>");
    events.clear();
    // The room's own bare-address presence is not an occupant.
    peer.send(("<presence from='" + room + "'><x xmlns='http://jabber.org/protocol/muc#user'/></presence>").toUtf8());
    // A bounce that echoes a subject is an error, never the subject.
    peer.send(("<message from='" + room + "' type='error'><subject>spam</subject><body>b</body>"
               "<error type='modify'><not-acceptable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error>"
               "</message>").toUtf8());
    // A subject with a body is a message that mentions one.
    peer.send(("<message from='" + room + "/bob' type='groupchat'><subject>not this</subject><body>x</body>"
               "</message>").toUtf8());
    peer.send(("<message from='" + room + "' type='groupchat'><subject>Plans</subject></message>").toUtf8());
    // An empty subject element clears the subject, which is different from a message that has no
    // subject element.
    peer.send(("<message from='" + room + "' type='groupchat'><subject/></message>").toUtf8());
    // Errors of admin and owner queries reach error().
    peer.send(("<iq from='" + room + "' type='error' id='a1'><query xmlns='http://jabber.org/protocol/muc#admin'/>"
               "<error type='auth'><forbidden xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>").toUtf8());
    peer.send(("<iq from='" + room + "' type='error' id='o1'><query xmlns='http://jabber.org/protocol/muc#owner'/>"
               "<error type='cancel'><not-allowed xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>").toUtf8());
    // The admin and owner errors are the last stanzas of the batch. Once three errors are in,
    // everything sent before them has been handled, and the checks below see the final state.
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 3; }));
    EXPECT_EQ(errors, QList<KXmppStanza::Error::Condition>({KXmppStanza::Error::NotAcceptable,
                                                            KXmppStanza::Error::Forbidden,
                                                            KXmppStanza::Error::NotAllowed}));
    // Of the four messages with a subject, only the two groupchat ones without a body count.
    // Neither "spam" from the bounce nor "not this" may appear here.
    EXPECT_EQ(subjects, QStringList({"Plans", ""}));
    EXPECT_EQ(muc->subject(), QString());
    EXPECT_EQ(muc->participants(), QStringList({room + "/me"}));
    EXPECT_FALSE(events.contains("left"));

    // Clearing the subject sends an empty one.
    muc->setSubject(QString());
    ASSERT_TRUE(waitUntil([&] { return !lastSent("message").isNull(); }));
    // Checks for the element and not for its text: without a subject element the message would not
    // clear anything.
    EXPECT_FALSE(lastSent("message").firstChildElement("subject").isNull());

    // Requests in the room namespaces are refused, not swallowed.
    peer.send(("<iq from='" + room + "' type='get' id='g1'><query xmlns='http://jabber.org/protocol/muc#admin'/>"
               "</iq>").toUtf8());
    // The reply repeats the id of the request, which sets it apart from the client's own queries
    // in the log.
    ASSERT_TRUE(waitUntil([&] { return lastSent("iq").attribute("id") == "g1"; }));
    EXPECT_EQ(lastSent("iq").attribute("type"), QStringLiteral("error"));
}

TEST_F(Muc, AMessageToTheRoomAddressGoesToTheRoomOnly)
{
    joinAs("me", "<item affiliation='member' role='participant'/>");
    for (const char *nick : {"bob", "carol"})
        peer.send(occupant(nick, QString(), "<item affiliation='member' role='participant'/>"));
    // Three are the own occupant, bob and carol.
    ASSERT_TRUE(waitUntil([&] { return muc->participants().size() == 3; }));
    EXPECT_TRUE(rig.client->rosterManager()->getResources(room).isEmpty());
    // The joins have left stanzas in the log, and the count below must cover only the message.
    sent.clear();
    rig.client->sendMessage(room, "to all");
    ASSERT_TRUE(waitUntil([&] { return !sent.isEmpty(); }));
    // The wait above ends with the first stanza. The extra time lets any further copy, for
    // instance one addressed to an occupant, arrive before counting.
    QTest::qWait(200);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().attribute("to"), room);
}

}  // namespace
