// Group chat against prosody's MUC component: create and configure a room,
// subject, messages, occupants and their rights, kick, invitation and the
// affiliation lists.

#include "client_rig.h"
#include "support/dev_server.h"

#include "kxmpp/kxmppdiscoverymanager.h"
#include "kxmpp/kxmppmucmanager.h"
#include "kxmpp/kxmppmucroom.h"
#include "kxmpp/kxmpprostermanager.h"

#include <gtest/gtest.h>

namespace {

// The stream layer's tests need a standard server on the domain they name.
DevServer::Options standardServer(const QMap<QString, QString> &accounts)
{
    // Only the accounts vary between tests. The domain stays localhost because expectations
    // further down spell it out literally, such as u2001@localhost for the owner's JID.
    DevServer::Options options;
    options.accounts = accounts;
    options.domain = QStringLiteral("localhost");
    options.organisation = false;
    return options;
}

// One signed-in account with its own client and group-chat manager, so that a test can hold
// several people at once. Each Member has its own connection, and what one does reaches the other
// only through the server, which is why the tests wait on both sides.
struct Member
{
    explicit Member(DevServer &server, const QString &user, const QString &password)
    {
        manager = new KXmppMucManager;
        // The manager goes to the client before signing in, so it is in place when the first
        // stanzas arrive. Member keeps only a plain pointer and does not delete it.
        rig.client->addExtension(manager);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor. A failed sign-in is recorded and the test body still
        // runs on.
        EXPECT_TRUE(rig.signIn(ClientRig::configuration(server.port(), user, password, server.certificate(), "muc")));
    }

    KXmppMucRoom *room(const QString &jid, const QString &nick)
    {
        KXmppMucRoom *room = manager->addRoom(jid);
        // The nickname has to be set before join(), which refuses without one. Joining is left to
        // the caller, so that signals can be connected first.
        room->setNickName(nick);
        return room;
    }

    ClientRig rig;
    KXmppMucManager *manager = nullptr;
};

// The steps build on each other and cannot be reordered freely: the subject is set before Bob
// joins so that he receives it on entry, and the invitation follows the kick so that he is outside
// when it comes.
TEST(MucLive, RoomLifeFromCreationToKick)
{
    DevServer server(standardServer({{"u2001", "pw-one"}, {"u2002", "pw-two"}}));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const QString roomJid = QStringLiteral("team@") + server.mucDomain();

    Member alice(server, "u2001", "pw-one");
    KXmppMucRoom *aliceRoom = alice.room(roomJid, "alice");
    QList<KXmppMucRoom::Actions> actionChanges;
    // Connected before join(), since the rights are announced while the join is still being
    // completed.
    QObject::connect(aliceRoom, &KXmppMucRoom::allowedActionsChanged,
                     [&](KXmppMucRoom::Actions actions) { actionChanges.append(actions); });
    int aliceJoined = 0;
    QObject::connect(aliceRoom, &KXmppMucRoom::joined, [&] { ++aliceJoined; });
    ASSERT_TRUE(aliceRoom->join());
    // A true result from join() means only that the request went out. Being in the room is known
    // when the signal arrives.
    ASSERT_TRUE(waitUntil([&] { return aliceJoined == 1; }));
    EXPECT_TRUE(aliceRoom->isJoined());
    EXPECT_FALSE(aliceRoom->join());  // already in
    // The creator owns the room and moderates it.
    EXPECT_EQ(actionChanges, QList<KXmppMucRoom::Actions>({KXmppMucRoom::Actions(15)}));

    // Configure (prosody holds a new room locked until its owner does).
    QList<KXmppDataForm> forms;
    QObject::connect(aliceRoom, &KXmppMucRoom::configurationReceived,
                     [&](const KXmppDataForm &form) { forms.append(form); });
    ASSERT_TRUE(aliceRoom->requestConfiguration());
    ASSERT_TRUE(waitUntil([&] { return !forms.isEmpty(); }));
    EXPECT_EQ(forms.first().type(), KXmppDataForm::Form);
    KXmppDataForm submit;
    submit.setType(KXmppDataForm::Submit);
    // The hidden FORM_TYPE field tells the service which form this is. Besides it, only the one
    // setting to change is sent.
    KXmppDataForm::Field formType;
    formType.setType(KXmppDataForm::Field::HiddenField);
    formType.setKey("FORM_TYPE");
    formType.setValue(QStringLiteral("http://jabber.org/protocol/muc#roomconfig"));
    KXmppDataForm::Field roomName;
    roomName.setKey("muc#roomconfig_roomname");
    roomName.setValue(QStringLiteral("The Team"));
    submit.setFields({formType, roomName});
    ASSERT_TRUE(aliceRoom->setConfiguration(submit));

    QStringList names;
    QObject::connect(aliceRoom, &KXmppMucRoom::nameChanged, [&](const QString &name) { names.append(name); });
    // The condition also does the asking: each poll that finds no name yet sends another discovery
    // request, since one answered before the configuration took effect would not bring the new
    // name. The first nameChanged stops the requests.
    ASSERT_TRUE(waitUntil([&] {
        if (names.isEmpty())
            alice.rig.client->findExtension<KXmppDiscoveryManager>()->requestInfo(roomJid);
        return names.contains("The Team");
    }, 5000));

    QStringList subjects;
    QObject::connect(aliceRoom, &KXmppMucRoom::subjectChanged, [&](const QString &s) { subjects.append(s); });
    aliceRoom->setSubject("Plans");
    // Looks for the subject anywhere in the list, so an earlier subject signal does not disturb
    // the test.
    ASSERT_TRUE(waitUntil([&] { return subjects.contains("Plans"); }));
    EXPECT_EQ(aliceRoom->subject(), QStringLiteral("Plans"));

    // A second occupant joins and talks.
    Member bob(server, "u2002", "pw-two");
    KXmppMucRoom *bobRoom = bob.room(roomJid, "bob");
    QStringList added;
    QObject::connect(aliceRoom, &KXmppMucRoom::participantAdded, [&](const QString &jid) { added.append(jid); });
    QVector<KXmppMessage> aliceHeard;
    // Messages without a body are skipped, so that first() below is Bob's line and not, for
    // example, a subject change.
    QObject::connect(aliceRoom, &KXmppMucRoom::messageReceived,
                     [&](const KXmppMessage &m) { if (!m.body().isEmpty()) aliceHeard.append(m); });
    ASSERT_TRUE(bobRoom->join());
    // Bob's own join and Alice's notice of him travel over two connections and may arrive in
    // either order, so both are awaited.
    ASSERT_TRUE(waitUntil([&] { return bobRoom->isJoined() && added.contains(roomJid + "/bob"); }));
    EXPECT_EQ(bobRoom->subject(), QStringLiteral("Plans"));  // the room sends it on join
    EXPECT_EQ(bobRoom->allowedActions(), KXmppMucRoom::Actions(KXmppMucRoom::NoAction));
    EXPECT_EQ(aliceRoom->participants(), QStringList({roomJid + "/alice", roomJid + "/bob"}));
    ASSERT_TRUE(bobRoom->sendMessage("hello room"));
    ASSERT_TRUE(waitUntil([&] { return !aliceHeard.isEmpty(); }));
    EXPECT_EQ(aliceHeard.first().from(), roomJid + "/bob");
    EXPECT_EQ(aliceHeard.first().body(), QStringLiteral("hello room"));

    // The affiliation lists name the owner.
    QList<KXmppMucItem> permissions;
    // A flag of its own, because an empty list is also an answer: it ends the wait and then fails
    // on the check for emptiness instead of timing out.
    bool permissionsArrived = false;
    QObject::connect(aliceRoom, &KXmppMucRoom::permissionsReceived, [&](const QList<KXmppMucItem> &items) {
        permissions = items;
        permissionsArrived = true;
    });
    ASSERT_TRUE(aliceRoom->requestPermissions());
    ASSERT_TRUE(waitUntil([&] { return permissionsArrived; }));
    ASSERT_FALSE(permissions.isEmpty());
    EXPECT_EQ(permissions.first().jid(), QStringLiteral("u2001@localhost"));
    EXPECT_EQ(permissions.first().affiliation(), KXmppMucItem::OwnerAffiliation);

    // Kick: Bob hears why and is out.
    QStringList kickReasons;
    QObject::connect(bobRoom, &KXmppMucRoom::kicked,
                     [&](const QString &, const QString &reason) { kickReasons.append(reason); });
    int bobLeft = 0;
    QObject::connect(bobRoom, &KXmppMucRoom::left, [&] { ++bobLeft; });
    ASSERT_TRUE(aliceRoom->kick(roomJid + "/bob", "enough"));
    // Waiting for left is enough to read the reasons afterwards, since the room emits kicked
    // before left.
    ASSERT_TRUE(waitUntil([&] { return bobLeft == 1; }));
    EXPECT_EQ(kickReasons, QStringList({"enough"}));
    EXPECT_FALSE(bobRoom->isJoined());
    EXPECT_TRUE(bobRoom->participants().isEmpty());

    // An invitation reaches Bob, who is no longer in the room.
    QStringList invitations;
    // Invitations are signalled by the manager and not by a room object, with the room's address
    // as the first argument.
    QObject::connect(bob.manager, &KXmppMucManager::invitationReceived,
                     [&](const QString &room, const QString &, const QString &reason) {
                         invitations.append(room + " " + reason);
                     });
    ASSERT_TRUE(aliceRoom->sendInvitation("u2002@localhost", "come back"));
    ASSERT_TRUE(waitUntil([&] { return !invitations.isEmpty(); }));
    EXPECT_EQ(invitations.first(), roomJid + " come back");

    EXPECT_FALSE(aliceRoom->ban(roomJid + "/bob", "no"));  // a ban needs a bare JID
    int aliceLeft = 0;
    QObject::connect(aliceRoom, &KXmppMucRoom::left, [&] { ++aliceLeft; });
    ASSERT_TRUE(aliceRoom->leave("bye"));
    ASSERT_TRUE(waitUntil([&] { return aliceLeft == 1; }));
    // Leaving takes back the rights: the owner's 15 from the start is now NoAction.
    EXPECT_EQ(aliceRoom->allowedActions(), KXmppMucRoom::Actions(KXmppMucRoom::NoAction));
}

TEST(MucLive, ACreatedRoomOpensToOthersAndJoinErrorsAreReported)
{
    DevServer server(standardServer({{"u2101", "pw-one"}, {"u2102", "pw-two"}}));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());

    // Created under a capitalised spelling, with no configuration step.
    Member alice(server, "u2101", "pw-one");
    KXmppMucRoom *aliceRoom = alice.room(QStringLiteral("Fresh@Conference.Localhost"), "alice");
    ASSERT_TRUE(aliceRoom->join());
    ASSERT_TRUE(waitUntil([&] { return aliceRoom->isJoined(); }));

    // The nick is taken: the service's error, which echoes nothing of the
    // join, reaches the room.
    Member bob(server, "u2102", "pw-two");
    // The same room as Alice's, though she wrote it with capitals: both spellings have one
    // prepared address. Asking for her nick then forces the conflict.
    KXmppMucRoom *bobRoom = bob.room(QStringLiteral("fresh@") + server.mucDomain(), "alice");
    QList<KXmppStanza::Error::Condition> errors;
    QObject::connect(bobRoom, &KXmppMucRoom::error, [&](const KXmppStanza::Error &e) { errors << e.condition(); });
    ASSERT_TRUE(bobRoom->join());
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors.first(), KXmppStanza::Error::Conflict);
    EXPECT_FALSE(bobRoom->isJoined());

    // Under another nick the second account gets in: the room is unlocked.
    bobRoom->setNickName("bob");
    // A refused join leaves the room object usable, so the same one can try again after a change
    // of nick.
    ASSERT_TRUE(bobRoom->join());
    ASSERT_TRUE(waitUntil([&] { return bobRoom->isJoined(); }));
    ASSERT_TRUE(waitUntil([&] { return aliceRoom->participants().size() == 2; }));
    // Alice's list keeps the spelling she gave to addRoom, even though the service answers with
    // the lower-case address.
    EXPECT_EQ(aliceRoom->participants(),
              QStringList({"Fresh@Conference.Localhost/alice", "Fresh@Conference.Localhost/bob"}));
    // Occupants must not show up as resources of a contact in the roster manager, which is asked
    // here by the prepared address.
    EXPECT_TRUE(alice.rig.client->rosterManager()->getResources(QStringLiteral("fresh@") + server.mucDomain())
                    .isEmpty());
}

}  // namespace
