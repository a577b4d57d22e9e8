// Group creation and membership against the local organisation server: the
// manager signs in as u1001 (owner of the demo group u1001_1); what the
// server stored is read back from its tables.

#include "group_test_support.h"
#include "session_fixture.h"

#include "xmpp/iq/groupiqs.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/groupmemberlists.h"
#include "xmpp/store/peerstore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Xmpp::XmppManager;


// Drives creating, inviting, removing, handing over, leaving, disbanding and joining groups
// through the shared manager, and compares the outcome with the roles, sync changes and stanzas
// the server recorded. The fixture signs in for each test and collects every creation signal in a
// list, which createAndWait empties before it sends. The rules for member lists, retry delays and
// request texts are checked apart from that, without the fixture. The room test adds two more
// signed-in clients, whose received presences show what the manager's requests cause for other
// members.
class GroupRequests : public SessionCore
{
protected:
    void SetUp() override
    {
        SessionCore::SetUp();
        XmppServerInfo::instance()->xmppDomain = server->domain();
        ASSERT_TRUE(signIn());
        server->clearFaults();
        watchCreations();
    }
    void TearDown() override
    {
        // The connected lambda uses this fixture object, which is destroyed after the test while
        // the manager lives on.
        QObject::disconnect(creationWatch);
        server->clearFaults();
    }

    XmppManager &manager() { return *XmppManager::instance(); }

    // Counts received stanzas that contain the opening tag. The space after the name keeps longer
    // element names and closing tags out, and requires an attribute to follow, as in
    // "<joinallmucroom xmlns=". The count covers the whole table, so callers compare it with one
    // taken just before their request.
    int requestsTo(const QString &element)
    {
        int count = 0;
        for (const QJsonValue &row : server->rows(QStringLiteral("received"))) {
            if (row[QStringLiteral("stanza")].toString().contains(QLatin1Char('<') + element + QLatin1Char(' ')))
                ++count;
        }
        return count;
    }


    // Each groupCreated: id, result kind, info text.
    struct Creation
    {
        QString id;
        // Held as an int like the out parameter of createAndWait, where -1 means that no signal
        // came.
        int result;
        QString info;
    };
    QList<Creation> creations;
    QMetaObject::Connection creationWatch;

    void watchCreations()
    {
        creationWatch = QObject::connect(&manager(), &XmppManager::groupCreated,
                                         [this](const QString &id, Xmpp::XmppResult result, const QString &info) {
                                             creations.append({id, result, info});
                                         });
    }

    // Sends a creation and waits up to 15 seconds for its signal; without one, result becomes -1.
    // The signal must carry the id that createGroup returned and an empty info text, for a refused
    // creation as well as a successful one.
    QString createAndWait(const QString &name, const QStringList &members, int *result)
    {
        // An entry left from an earlier creation would end the wait at once and pass for this
        // one's result.
        creations.clear();
        const QString id = manager().createGroup(name, members, QStringLiteral("Subject of ") + name,
                                                 QStringLiteral("note"), false);
        *result = waitUntil([&] { return !creations.isEmpty(); }, 15000) ? creations.first().result : -1;
        if (!creations.isEmpty()) {
            EXPECT_EQ(creations.first().id, id);
            EXPECT_EQ(creations.first().info, QString());
        }
        return id;
    }
};

// When a creation list starts with the user's own id, all its occurrences are dropped and it is
// added once at the end: u1, a, u1, b becomes a, b, u1. With the own id further back, or missing,
// the list stays as it is, and an empty list stays empty.
TEST(GroupMemberLists, CreationAndInvitationLists)
{
    const QString me = QStringLiteral("u1");
    struct Case
    {
        QStringList members;
        QStringList created;
    } const creations[] = {
        {{"u1", "a", "u1", "b"}, {"a", "b", "u1"}},
        {{"a", "u1", "b"}, {"a", "u1", "b"}},
        {{"a", "b"}, {"a", "b"}},
        {{}, {}},
    };
    for (const Case &c : creations)
        EXPECT_EQ(Xmpp::creationMembers(c.members, me), c.created) << qPrintable(c.members.join(','));

    // The inviting user and the existing members are taken out, which leaves b.
    EXPECT_EQ(Xmpp::invitees({"u1", "a", "b"}, me, {"u1", "a"}), QStringList{"b"});
    // The own id goes even when the list of existing members does not name it.
    EXPECT_EQ(Xmpp::invitees({"u1", "a"}, me, {"a"}), QStringList());
    // Order and repeats are kept, so c is listed twice in the result.
    EXPECT_EQ(Xmpp::invitees({"c", "b", "c"}, me, {}), (QStringList{"c", "b", "c"}));
    EXPECT_EQ(Xmpp::invitees({"c", "a", "c", "b"}, me, {"b", "b"}), (QStringList{"c", "a", "c"}));

    // Readers keep the server's order and repeats; those not listed go.
    EXPECT_EQ(Xmpp::listedMembers({"c", "x", "a", "c", "y"}, {"a", "b", "c", "c"}), (QStringList{"c", "a", "c"}));
    // An empty member list lets no reader through; it does not mean that the members are unknown
    // and everyone may stay.
    EXPECT_EQ(Xmpp::listedMembers({"a"}, {}), QStringList());
}

// With the default settings the delay starts at 5000 and doubles with each resend. The seventh
// would be 320000 and is held at 300000, and the eleventh gives -1, which means no further resend.
TEST(GroupJoinRetry, DelaysDoubleUpToTheLongestAndEnd)
{
    const Xmpp::GroupJoinRetry retry;
    const int expected[] = {5000, 10000, 20000, 40000, 80000, 160000, 300000, 300000, 300000, 300000, -1};
    for (int resend = 1; resend <= 11; ++resend)
        EXPECT_EQ(Xmpp::groupJoinRetryDelay(retry, resend), expected[resend - 1]) << resend;
    // Resends are counted from 1, so 0 has no delay and gives -1 too.
    EXPECT_EQ(Xmpp::groupJoinRetryDelay(retry, 0), -1);

    using E = KXmppStanza::Error;
    // Both parts of the error count: the type must be cancel and the condition one that trying
    // again will not change. An internal server error fails the second test, and forbidden with
    // type wait fails the first.
    EXPECT_TRUE(Xmpp::isPermanentRefusal(E(E::Cancel, E::Forbidden)));
    EXPECT_TRUE(Xmpp::isPermanentRefusal(E(E::Cancel, E::FeatureNotImplemented)));
    EXPECT_FALSE(Xmpp::isPermanentRefusal(E(E::Cancel, E::InternalServerError)));
    EXPECT_FALSE(Xmpp::isPermanentRefusal(E(E::Wait, E::Forbidden)));
}

// The texts are compared character by character, so key order matters: QJsonObject writes its keys
// sorted. The switches travel as the strings "true" and "false", not as JSON booleans.
TEST(GroupIqs, PayloadsAsTheServerReadsThem)
{
    Xmpp::GroupCreateIq create(QStringLiteral("u1_9"), {"a"}, QStringLiteral("S"), QStringLiteral("secret note"),
                               true);
    EXPECT_EQ(create.elementName(), QStringLiteral("create"));
    EXPECT_EQ(create.requestText(),
              QStringLiteral("{\"description\":{\"avatarUrl\":\"\",\"memberHide\":\"true\",\"news\":\"\","
                             "\"only_audio\":\"false\",\"only_owner_voice\":\"false\",\"security\":"
                             "\"security_group\"},\"isPublic\":\"false\",\"members\":[\"a\"],\"name\":\"u1_9\","
                             "\"reason\":\"\",\"subject\":\"S\"}"));
    // The note stays on the request object and does not appear in the text above.
    EXPECT_EQ(create.note(), QStringLiteral("secret note"));

    // One request carries several refusals, one array entry for each pair of group and requester,
    // in the order given.
    Xmpp::GroupJoinRejectIq reject({{QStringLiteral("g1"), QStringLiteral("u5")}, {QStringLiteral("g2"), "u6"}});
    EXPECT_EQ(reject.requestText(),
              QStringLiteral("[{\"mucroomname\":\"g1\",\"reply\":\"reject\",\"requester\":\"u5\"},"
                             "{\"mucroomname\":\"g2\",\"reply\":\"reject\",\"requester\":\"u6\"}]"));
}

TEST_F(GroupRequests, CreateTwiceAndATimeOutStillSignalled)
{
    int result = -1;
    createAndWait(QStringLiteral("u1001_901"), {"u1002", "u1003"}, &result);
    EXPECT_EQ(result, Xmpp::XmppResultSuccess);
    // The creator is not in the member list passed in, yet the server stores u1001 as the owner.
    EXPECT_EQ(serverRoles(*server, QStringLiteral("u1001_901")),
              (QMap<QString, QString>{{"u1001", "owner"}, {"u1002", "member"}, {"u1003", "member"}}));
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->isGroupJustCreated(QStringLiteral("u1001_901")));

    // The same id again is refused, and still reported.
    createAndWait(QStringLiteral("u1001_901"), {"u2001"}, &result);
    EXPECT_EQ(result, Xmpp::XmppResultError);
    // The refused second creation must not add its member to the group that already exists.
    EXPECT_FALSE(serverRoles(*server, QStringLiteral("u1001_901")).contains(QStringLiteral("u2001")));

    // A time-out records the group all the same; a foreign stanza is only logged.
    creations.clear();
    Xmpp::GroupCreateIq lost(QStringLiteral("u1001_902"), {}, QString(), QString(), false);
    // The result handler is called directly with a request that was never sent, so the test need
    // not wait for a real time-out.
    manager().onGroupsCreateResult(Xmpp::XmppResultTimeout, &lost);
    manager().onGroupsCreateResult(Xmpp::XmppResultTimeout, nullptr);
    // The call with a null stanza has no id to report and must add no second entry.
    ASSERT_EQ(creations.size(), 1);
    EXPECT_EQ(creations.first().result, Xmpp::XmppResultTimeout);
    EXPECT_EQ(creations.first().id, lost.id());
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->isGroupJustCreated(QStringLiteral("u1001_902")));
}

TEST_F(GroupRequests, InvitationsGoOnlyToNewMembers)
{
    Xmpp::Group record(QStringLiteral("u1001_1"));
    record.setMembers({"u1001", "u1002", "u1003", "u2001"});
    // Puts the member list into local storage, where the invitation looks up who belongs to the
    // group already.
    Xmpp::XmppPeerStorage::instance()->addGroup(record, false);

    // Both are members already, so nobody is left to invite and the empty return tells that no
    // request was made.
    EXPECT_TRUE(manager().inviteGroupMembers(QStringLiteral("u1001_1"), {"u1001", "u1003"}).isEmpty());
    // No record of this group was stored, and without one the invitation is not sent even for a
    // user who would be new.
    EXPECT_TRUE(manager().inviteGroupMembers(QStringLiteral("u1001_905"), {"u2002"}).isEmpty());
    // Of the three only u2002 is new, and one such name is enough for a request.
    EXPECT_FALSE(manager().inviteGroupMembers(QStringLiteral("u1001_1"), {"u1001", "u1003", "u2002"}).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return serverRoles(*server, QStringLiteral("u1001_1")).contains("u2002"); }, 15000));
}

TEST_F(GroupRequests, OwnerChangesAndRefusalsOfANonManager)
{
    int result = -1;
    createAndWait(QStringLiteral("u1001_903"), {"u1002", "u1003"}, &result);
    ASSERT_EQ(result, Xmpp::XmppResultSuccess);

    auto kick = QSharedPointer<HandlerOutcomes>::create();
    manager().kickGroupMembers(QStringLiteral("u1001_903"), {"u1003"}, kick);
    EXPECT_EQ(outcomeOf(kick), Xmpp::XmppResultSuccess);

    auto transfer = QSharedPointer<HandlerOutcomes>::create();
    manager().transferGroupOwner(QStringLiteral("u1001_903"), QStringLiteral("u1002"), transfer);
    EXPECT_EQ(outcomeOf(transfer), Xmpp::XmppResultSuccess);
    // The hand-over keeps the former owner in the group as an ordinary member, which the refusals
    // further down depend on.
    EXPECT_EQ(serverRoles(*server, QStringLiteral("u1001_903")),
              (QMap<QString, QString>{{"u1001", "member"}, {"u1002", "owner"}}));
    // Each member's group list changed as the account sync tells it.
    EXPECT_EQ(syncChanges(*server, QStringLiteral("u1003"), 4).filter(QStringLiteral("u1001_903")),
              (QStringList{"u1001_903 add", "u1001_903 delete"}));
    // u1002 stayed in the group throughout: one add, then two updates, in step with the removal of
    // u1003 and the hand-over.
    EXPECT_EQ(syncChanges(*server, QStringLiteral("u1002"), 4).filter(QStringLiteral("u1001_903")),
              (QStringList{"u1001_903 add", "u1001_903 update", "u1001_903 update"}));

    // Now an ordinary member: removing, handing over and disbanding are
    // refused and change nothing.
    const QMap<QString, QString> before = serverRoles(*server, QStringLiteral("u1001_903"));
    auto refusedKick = QSharedPointer<HandlerOutcomes>::create();
    manager().kickGroupMembers(QStringLiteral("u1001_903"), {"u1002"}, refusedKick);
    // The three requests are under way together. Each has its own outcome object, so one answer
    // cannot stand in for another.
    auto refusedTransfer = QSharedPointer<HandlerOutcomes>::create();
    manager().transferGroupOwner(QStringLiteral("u1001_903"), QStringLiteral("u1001"), refusedTransfer);
    auto refusedDisband = QSharedPointer<HandlerOutcomes>::create();
    manager().disbandGroup(QStringLiteral("u1001_903"), refusedDisband);
    EXPECT_EQ(outcomeOf(refusedKick), Xmpp::XmppResultError);
    EXPECT_EQ(outcomeOf(refusedTransfer), Xmpp::XmppResultError);
    EXPECT_EQ(outcomeOf(refusedDisband), Xmpp::XmppResultError);
    EXPECT_EQ(serverRoles(*server, QStringLiteral("u1001_903")), before);

    auto leave = QSharedPointer<HandlerOutcomes>::create();
    manager().leaveGroup(QStringLiteral("u1001_903"), leave);
    EXPECT_EQ(outcomeOf(leave), Xmpp::XmppResultSuccess);
    EXPECT_EQ(serverRoles(*server, QStringLiteral("u1001_903")), (QMap<QString, QString>{{"u1002", "owner"}}));

    // u1001 no longer owns the first group, so disbanding as an owner needs a new one.
    createAndWait(QStringLiteral("u1001_904"), {"u1002"}, &result);
    auto disband = QSharedPointer<HandlerOutcomes>::create();
    manager().disbandGroup(QStringLiteral("u1001_904"), disband);
    EXPECT_EQ(outcomeOf(disband), Xmpp::XmppResultSuccess);
    EXPECT_TRUE(serverRoles(*server, QStringLiteral("u1001_904")).isEmpty());
}

TEST_F(GroupRequests, JoinAllResendsBoundedAndStopsOnARefusal)
{
    // Delays of 50, 100 and 200 with at most three resends, short enough for a whole series to end
    // within the extra wait in settle.
    manager().setGroupJoinRetry({50, 200, 3});
    const QString element = QStringLiteral("joinallmucroom");
    // Waits for the expected count, then a while longer, and returns the count found, so one
    // request too many fails the test just as one too few does.
    const auto settle = [&](int expected) {
        waitUntil([&] { return requestsTo(element) >= expected; }, 15000);
        // Long enough for a further resend to have come.
        waitUntil([] { return false; }, 1500);
        return requestsTo(element);
    };

    int before = requestsTo(element);
    ASSERT_TRUE(manager().joinAllGroups());
    // An answered request is not sent again.
    EXPECT_EQ(settle(before + 1), before + 1);

    DevServer::IqFault failing;
    failing.path = QStringLiteral("/protocol/xmpp/iq/joinallmucroom");
    // No count is set on this fault, so the resends fail as well as the first request.
    ASSERT_TRUE(server->setIqFault(failing));
    before = requestsTo(element);
    ASSERT_TRUE(manager().joinAllGroups());
    // The first request and its three resends make four; after that the manager gives up.
    EXPECT_EQ(settle(before + 4), before + 4);

    server->clearFaults();
    DevServer::IqFault refusing = failing;
    // Forbidden is a permanent refusal, so the series ends after the first request although three
    // resends are allowed.
    refusing.condition = QStringLiteral("forbidden");
    ASSERT_TRUE(server->setIqFault(refusing));
    before = requestsTo(element);
    ASSERT_TRUE(manager().joinAllGroups());
    EXPECT_EQ(settle(before + 1), before + 1);
    // The manager is shared with other tests, so the default delays are put back.
    manager().setGroupJoinRetry({});
}

// What a rig saw of a room occupant: its presence of that type carrying
// the status code (0: any) or, with affiliation, that affiliation.
bool sawOccupant(const OrgRig &rig, const QString &occupant, const QString &type, int status,
                 const QString &affiliation = QString())
{
    // Searches everything the rig has received so far, so an older presence matches too. A caller
    // that needs a new one must check the position itself.
    for (const QDomElement &element : rig.elements) {
        // An available presence has no type attribute, which reads as an empty string, so callers
        // pass an empty type to find one.
        if (element.tagName() != QLatin1String("presence") || element.attribute(QStringLiteral("from")) != occupant
            || element.attribute(QStringLiteral("type")) != type)
            continue;
        const QDomElement x = element.firstChildElement(QStringLiteral("x"));
        // When an affiliation is given, the status code is not looked at. A presence with another
        // affiliation is passed over, since a later one may show the change.
        if (!affiliation.isEmpty()) {
            if (x.firstChildElement(QStringLiteral("item")).attribute(QStringLiteral("affiliation")) == affiliation)
                return true;
            continue;
        }
        if (status == 0)
            return true;
        // One presence can carry several status codes, so all of them are compared.
        for (QDomElement code = x.firstChildElement(QStringLiteral("status")); !code.isNull();
             code = code.nextSiblingElement(QStringLiteral("status"))) {
            if (code.attribute(QStringLiteral("code")).toInt() == status)
                return true;
        }
    }
    return false;
}

TEST_F(GroupRequests, TheGroupsRoomShowsItsMembersChanges)
{
    const QString group = QStringLiteral("u1001_906");
    int result = -1;
    createAndWait(group, {"u1002", "u1003"}, &result);
    ASSERT_EQ(result, Xmpp::XmppResultSuccess);
    const QString room = group + QLatin1Char('@') + server->mucDomain();
    // An occupant's address is the room's address with the user name as nick, for example u1002
    // after the slash.
    const auto occupant = [&](const char *nick) { return room + QLatin1Char('/') + QLatin1String(nick); };

    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("desktop_1"));
    OrgRig chiara(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("desktop_1"));
    ASSERT_TRUE(bruno.signedIn() && chiara.signedIn());
    const QString joinAll = QStringLiteral("<joinallmucroom xmlns='%1/protocol/xmpp/iq/joinallmucroom'/>")
                                .arg(server->namespaceBase());
    for (OrgRig *member : {&bruno, &chiara}) {
        const QDomElement answer = member->waitForIq(member->sendIq(QStringLiteral("get"), joinAll));
        EXPECT_EQ(answer.attribute(QStringLiteral("type")), QStringLiteral("result"));
    }
    // Status 110 marks the presence that tells an occupant about itself, so bruno knows that his
    // own join is complete.
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1002"), QString(), 110); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1003"), QString(), 0); }, 10000));

    // Joined, a member receives the group's messages.
    const QString text = chiara.sendText(QStringLiteral("group"), group, QStringLiteral("hello room"));
    EXPECT_FALSE(bruno.waitForMessage(text).isNull());

    // A member who goes offline leaves the room, and is back with the next join.
    const KXmppConfiguration chiarasLogin = chiara.rig.client->configuration();
    chiara.rig.client->disconnectFromServer();
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1003"), "unavailable", 0); }, 10000));
    // bruno already holds an available presence of u1003 from the first join. Only elements from
    // this position on can prove the return, so it is read before chiara signs in again.
    const int seen = bruno.elements.size();
    ASSERT_TRUE(chiara.rig.signIn(chiarasLogin));
    EXPECT_EQ(chiara.waitForIq(chiara.sendIq(QStringLiteral("get"), joinAll)).attribute("type"), "result");
    EXPECT_FALSE(bruno.waitFor([&](const QDomElement &e) {
                          return bruno.elements.indexOf(e) >= seen && e.tagName() == QLatin1String("presence")
                                 && e.attribute(QStringLiteral("from")) == occupant("u1003")
                                 && !e.hasAttribute(QStringLiteral("type"));
                      }).isNull());

    // A nick other than the user name is refused.
    KXmppPresence renamed;
    renamed.setTo(occupant("someone"));
    bruno.rig.client->sendPacket(renamed);
    EXPECT_FALSE(bruno.waitFor([&](const QDomElement &e) {
                          return e.tagName() == QLatin1String("presence")
                                 && e.attribute(QStringLiteral("type")) == QLatin1String("error")
                                 && !e.firstChildElement(QStringLiteral("error"))
                                         .firstChildElement(QStringLiteral("not-acceptable"))
                                         .isNull();
                      }).isNull());

    // The manager enters through its join presence.
    ASSERT_TRUE(manager().sendJoinGroupPresence(group, QDateTime(QDate(2025, 3, 3), QTime(9, 5), Qt::UTC)));
    // Checking for owner here gives the hand-over below a clear contrast, when the same occupant
    // must appear as member.
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1001"), QString(), 0, "owner"); }, 10000));

    auto kick = QSharedPointer<HandlerOutcomes>::create();
    manager().kickGroupMembers(group, {"u1003"}, kick);
    ASSERT_EQ(outcomeOf(kick), Xmpp::XmppResultSuccess);
    // Status 321 tells that an occupant left the room because of a change of affiliation. Both the
    // member who stays and the one removed must receive it.
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1003"), "unavailable", 321); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(chiara, occupant("u1003"), "unavailable", 321); }, 10000));

    auto transfer = QSharedPointer<HandlerOutcomes>::create();
    manager().transferGroupOwner(group, QStringLiteral("u1002"), transfer);
    ASSERT_EQ(outcomeOf(transfer), Xmpp::XmppResultSuccess);
    // Before the hand-over u1002 was a member and u1001 the owner, so neither this presence nor
    // the next can be matched by an older one.
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1002"), QString(), 0, "owner"); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1001"), QString(), 0, "member"); }, 10000));

    auto leave = QSharedPointer<HandlerOutcomes>::create();
    manager().leaveGroup(group, leave);
    ASSERT_EQ(outcomeOf(leave), Xmpp::XmppResultSuccess);
    // Leaving the group also takes the user out of the room, with the same status as a removal.
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1001"), "unavailable", 321); }, 10000));

    // After the hand-over bruno's account owns the group, so the request to destroy the room comes
    // from his client and not from the manager.
    const QString destroy = bruno.sendIq(
        QStringLiteral("set"), QStringLiteral("<roomdestroy xmlns='%1/protocol/xmpp/iq/mucroom#roomdestroy'><req>"
                                              "{\"name\":\"%2\"}</req></roomdestroy>")
                                   .arg(server->namespaceBase(), group));
    EXPECT_EQ(bruno.waitForIq(destroy).attribute(QStringLiteral("type")), QStringLiteral("result"));
    // Any status will do here. bruno has not left the room before, so an unavailable presence of
    // his own can come only from its end.
    EXPECT_TRUE(waitUntil([&] { return sawOccupant(bruno, occupant("u1002"), "unavailable", 0); }, 10000));
}

}  // namespace
