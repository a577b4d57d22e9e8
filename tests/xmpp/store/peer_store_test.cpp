/*
 * Drives the peer store singleton and checks it from three sides: what its calls return, what they
 * leave in the info database, and which signals PeerSignalLog hears, in order. The fixture's
 * helpers build a short-lived record, hand it over by reference and return the pointer the store
 * gives back. In these tests the signed-in user is u1001, which decides which groups count as
 * joined and which contact id is refused. Tests of persistence write, call restart() and read
 * again. The last ones call the store from inside its own signals and from worker threads, where
 * the order of clear() and event processing matters.
 */
#include "store_fixture.h"

#include "storage/localdatabase.h"
#include "support/log_capture.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peernotifier.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/peerstoresignals.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>

using Xmpp::XmppPeerStorage;

namespace {

// Fetched anew on each use, so no test holds a store pointer across restart().
XmppPeerStorage *store() { return XmppPeerStorage::instance(); }

// Records as the session builds them from a server answer.
std::unique_ptr<Xmpp::User> userRecord(const QString &id, const QString &nick)
{
    auto record = std::make_unique<Xmpp::User>(id);
    record->setNickname(nick);
    return record;
}

// The nickname is fixed because the tests tell groups apart by id, owner and members.
std::unique_ptr<Xmpp::Group> groupRecord(const QString &id, const QString &owner, const QStringList &members)
{
    auto record = std::make_unique<Xmpp::Group>(id);
    record->setNickname(QStringLiteral("team"));
    record->setOwner(owner);
    record->setMembers(members);
    return record;
}

// The notify flags default to false so that preparing data adds nothing to a signal log.
class PeerStoreTest : public StoreTest
{
protected:
    Xmpp::User *addUser(const QString &id, bool notify = false)
    {
        // The record is a temporary that dies at the end of this statement, so the pointer
        // returned has to be an object the store owns. The nickname follows from the id: u9
        // becomes "nick u9", which the restart test looks for.
        return store()->addUser(*userRecord(id, QStringLiteral("nick ") + id), notify);
    }
    Xmpp::Group *addGroup(const QString &id, const QStringList &members, bool notify = false)
    {
        // The first member doubles as the owner; value(0) yields an empty owner for an empty list,
        // where indexing would assert.
        return store()->addGroup(*groupRecord(id, members.value(0), members), notify);
    }
    Xmpp::Channel *addChannel(const QString &id)
    {
        // This adds the record alone. Being on the channel list is a separate matter, settled by
        // addChannelId() or setChannelIds().
        Xmpp::Channel record(id);
        record.setNickname(QStringLiteral("news"));
        return store()->addChannel(record, false);
    }
    Xmpp::Bot *addBot(const QString &id, qulonglong version)
    {
        Xmpp::Bot record(id);
        record.setNickname(QStringLiteral("helper"));
        // The version comes back through subscribedBotVersions(), which is where the restart test
        // compares it.
        record.setVersioncode(version);
        return store()->addBot(record, false);
    }
};

// The form of an id decides the kind of peer: u100 is a user, u100_7 a group and bot_help a bot.
// Of the two plain words, customerservice is a user while weather is a channel, so that name needs
// a rule of its own.
TEST_F(PeerStoreTest, IdFormsPickTheKindAndUnknownIdsLeaveNoEntry)
{
    addUser(QStringLiteral("u100"));
    addUser(QStringLiteral("customerservice"));
    addGroup(QStringLiteral("u100_7"), {QStringLiteral("u100")});
    addBot(QStringLiteral("bot_help"), 3);
    addChannel(QStringLiteral("weather"));
    struct Case {
        const char *name;
        // A pointer to the predicate lets one loop check a different kind in each row.
        bool (Xmpp::Peer::*kind)() const;
    } cases[] = {{"u100", &Xmpp::Peer::isUser},         {"u100_7", &Xmpp::Peer::isGroup},
                 {"bot_help", &Xmpp::Peer::isBot},      {"customerservice", &Xmpp::Peer::isUser},
                 {"weather", &Xmpp::Peer::isChannel}};
    for (const Case &c : cases) {
        Xmpp::Peer *peer = store()->peer(QString::fromLatin1(c.name));
        // Asserted rather than expected, since the next lines dereference the peer.
        ASSERT_NE(peer, nullptr) << c.name;
        EXPECT_TRUE((peer->*c.kind)()) << c.name;
        EXPECT_EQ(peer->name(), QString::fromLatin1(c.name));
    }

    for (const char *never : {"u999", "u999_1", "bot_none", "nowhere", ""})
        EXPECT_EQ(store()->peer(QString::fromLatin1(never)), nullptr) << never;
    // The failed look-up left nothing behind: the added user is the one found.
    Xmpp::User *added = addUser(QStringLiteral("u999"));
    // Both look-ups have to give the very pointer addUser() returned; an empty entry cached for
    // u999 by the loop above would turn up here instead.
    EXPECT_EQ(store()->user(QStringLiteral("u999")), added);
    EXPECT_EQ(store()->findUser(QStringLiteral("u999")), added);
}

TEST_F(PeerStoreTest, ContactListsRefuseDuplicatesAndTheSignedInUser)
{
    PeerSignalLog log;
    // The user's own id sits in the middle on purpose: it is dropped while u2 and u3 keep their
    // order.
    store()->setContactIds({QStringLiteral("u2"), QStringLiteral("u1001"), QStringLiteral("u3")}, true);
    EXPECT_EQ(infoEntry(QStringLiteral("contacts")).toStringList(), (QStringList{QStringLiteral("u2"), QStringLiteral("u3")}));
    // The two refused calls ask for a notification too, so the log below can show that a refusal
    // stays silent.
    EXPECT_FALSE(store()->addContactId(QStringLiteral("u2"), true));
    EXPECT_FALSE(store()->addContactId(QStringLiteral("u1001"), true));
    EXPECT_TRUE(store()->addContactId(QStringLiteral("u4"), true));
    EXPECT_EQ(store()->contactIds(), (QStringList{QStringLiteral("u2"), QStringLiteral("u3"), QStringLiteral("u4")}));
    EXPECT_TRUE(store()->isContact(QStringLiteral("u4")));
    // Ids are compared with regard to case.
    EXPECT_FALSE(store()->isContact(QStringLiteral("U4")));
    // Four calls asked to notify but only two changed the list: setContactIds() and the adding of
    // u4.
    EXPECT_EQ(log.seen, (QStringList{QStringLiteral("contacts"), QStringLiteral("contacts")}));

    EXPECT_TRUE(store()->addChannelId(QStringLiteral("weather"), false));
    EXPECT_FALSE(store()->addChannelId(QStringLiteral("weather"), false));
    EXPECT_TRUE(store()->addBotId(QStringLiteral("bot_a"), false));
    EXPECT_FALSE(store()->addBotId(QStringLiteral("bot_a"), false));
    EXPECT_EQ(infoEntry(QStringLiteral("bots")).toStringList(), QStringList{QStringLiteral("bot_a")});
    // The bot is made sticky first so that its removal has something to take off that list as
    // well; a rank of 0 is what an id off the list gets.
    store()->stickToTop(QStringLiteral("bot_a"), true);
    store()->removeBotId(QStringLiteral("bot_a"), true);
    EXPECT_TRUE(infoEntry(QStringLiteral("bots")).toStringList().isEmpty());
    EXPECT_EQ(store()->stickyRank(QStringLiteral("bot_a")), 0);
}

TEST_F(PeerStoreTest, GroupsJoinOnlyWithTheSignedInUserAndReportDroppedMembers)
{
    PeerSignalLog log;
    // A group without u1001 is still stored and returned, but it stays off the joined list and is
    // announced by the general "groups" signal instead of groupAdded.
    Xmpp::Group *outside = addGroup(QStringLiteral("u5_1"), {QStringLiteral("u5"), QStringLiteral("u6")}, true);
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(store()->groupIds().isEmpty());
    EXPECT_EQ(log.seen, QStringList{QStringLiteral("groups")});

    log.seen.clear();
    // The order matters further down, as dropped members are reported in the order of this list.
    const QStringList members{QStringLiteral("u5"), QStringLiteral("u1001"), QStringLiteral("u6"),
                              QStringLiteral("u7"), QStringLiteral("u8")};
    Xmpp::Group *joined = addGroup(QStringLiteral("u5_2"), members, true);
    EXPECT_EQ(store()->groupIds(), QStringList{QStringLiteral("u5_2")});
    EXPECT_EQ(infoEntry(QStringLiteral("groups")).toStringList(), QStringList{QStringLiteral("u5_2")});
    EXPECT_EQ(log.seen, QStringList{QStringLiteral("groupAdded(u5_2)")});

    log.seen.clear();
    // Against the five members held, this record lacks u6 and u8, so exactly those two are
    // reported, and before the update itself is announced.
    Xmpp::Group *again = addGroup(QStringLiteral("u5_2"), {QStringLiteral("u5"), QStringLiteral("u1001"), QStringLiteral("u7")}, true);
    // The new record is merged into the object already held, so pointers taken earlier stay good.
    EXPECT_EQ(again, joined);
    EXPECT_EQ(log.seen, (QStringList{QStringLiteral("membersRemoved(u5_2:u6,u8)"), QStringLiteral("groupUpdated(u5_2)")}));

    // The outside group became joined once its record lists the user.
    addGroup(QStringLiteral("u5_1"), {QStringLiteral("u5"), QStringLiteral("u1001")}, false);
    // The list follows the order of joining: u5_1 was stored first but joined second, so it comes
    // last.
    EXPECT_EQ(store()->groupIds(), (QStringList{QStringLiteral("u5_2"), QStringLiteral("u5_1")}));

    log.seen.clear();
    // Sticky first, so that the rank of 0 below shows removeGroup() clearing this list too.
    store()->stickToTop(QStringLiteral("u5_2"), true);
    store()->removeGroup(QStringLiteral("u5_2"));
    // Removal keeps the object alive, which is why joined can still be read on the next line.
    EXPECT_EQ(store()->group(QStringLiteral("u5_2")), joined);
    // Of u5, u1001 and u7 only the owner u5 is left.
    EXPECT_EQ(joined->members(), QStringList{QStringLiteral("u5")});
    EXPECT_EQ(store()->groupIds(), QStringList{QStringLiteral("u5_1")});
    EXPECT_EQ(store()->stickyRank(QStringLiteral("u5_2")), 0);
    // The members lost through the removal are not reported one by one; the only signal is the
    // removal itself.
    EXPECT_EQ(log.seen, QStringList{QStringLiteral("removed(u5_2)")});
    // The object stays in memory, but its stored nickname is gone from the database.
    EXPECT_FALSE(infoEntry(QStringLiteral("group:u5_2:nickname")).isValid());
}

TEST_F(PeerStoreTest, RemovedContactStaysAsAStrangerOffTheStickyList)
{
    auto record = userRecord(QStringLiteral("u2"), QStringLiteral("Ann"));
    record->setAlias(QStringLiteral("Annie"));
    // Alias and type are set to values the removal has to undo, so the checks below cannot pass on
    // defaults.
    record->setType(Xmpp::User::Friend);
    Xmpp::User *user = store()->addUser(*record, false);
    store()->addContactId(QStringLiteral("u2"), false);
    store()->stickToTop(QStringLiteral("u2"), true);

    // Created after the preparation, so the log holds the signals of removeContact() alone.
    PeerSignalLog log;
    store()->removeContact(QStringLiteral("u2"), true);
    // The user object outlives the contact: the same pointer is found, now a stranger without an
    // alias.
    EXPECT_EQ(store()->user(QStringLiteral("u2")), user);
    EXPECT_EQ(user->type(), Xmpp::User::Stranger);
    EXPECT_TRUE(user->alias().isEmpty());
    EXPECT_TRUE(store()->contactIds().isEmpty());
    EXPECT_EQ(store()->stickyRank(QStringLiteral("u2")), 0);
    EXPECT_TRUE(infoEntry(QStringLiteral("peer:sorted")).toStringList().isEmpty());
    // The removed peer is announced before the changed list.
    EXPECT_EQ(log.seen, (QStringList{QStringLiteral("removed(u2)"), QStringLiteral("contacts")}));
}

TEST_F(PeerStoreTest, StickyListMovesToTheEndAndSkipsUnchangedSaves)
{
    for (const char *id : {"a", "b", "c"})
        store()->stickToTop(QString::fromLatin1(id), true);
    // Sticking an id that is already on the list moves it instead of adding it twice: a, b, c
    // becomes b, c, a.
    store()->stickToTop(QStringLiteral("a"), true);
    EXPECT_EQ(store()->stickyIds(), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(infoEntry(QStringLiteral("peer:sorted")).toStringList(), store()->stickyIds());
    // c is now the second of three and ranks 10, well apart from the 0 of an id that is not
    // sticky.
    EXPECT_EQ(store()->stickyRank(QStringLiteral("c")), 10);

    // An unchanged list writes nothing: a removed entry stays removed.
    ASSERT_TRUE(Local::infoDbRemove(QStringLiteral("peer:sorted")));
    // The entry was deleted behind the store's back, so a write of any kind would bring it back.
    // Neither saving an unchanged list nor unsticking an absent id may do that.
    store()->saveSortedPeers();
    store()->unstickFromTop(QStringLiteral("absent"), true);
    EXPECT_FALSE(infoEntry(QStringLiteral("peer:sorted")).isValid());
}

TEST_F(PeerStoreTest, JustCreatedGroupsCountForThreeSeconds)
{
    store()->noteGroupCreated(QStringLiteral("u1_1"));
    // Well inside the three seconds, with 2900 ms to spare for a slow machine.
    QThread::msleep(100);
    EXPECT_TRUE(store()->isGroupJustCreated(QStringLiteral("u1_1")));
    EXPECT_FALSE(store()->isGroupJustCreated(QStringLiteral("u1_2")));
    // Together with the first wait at least 3050 ms have passed, just beyond the limit.
    QThread::msleep(2950);
    EXPECT_FALSE(store()->isGroupJustCreated(QStringLiteral("u1_1")));
    store()->noteGroupCreated(QStringLiteral("u1_3"));
    // Called at once after the note, so it is the clearing and not the time that makes u1_3
    // forgotten.
    store()->clearCreatedGroups();
    EXPECT_FALSE(store()->isGroupJustCreated(QStringLiteral("u1_3")));
}

TEST_F(PeerStoreTest, ListsAndPeersReadBackAfterARestart)
{
    addUser(QStringLiteral("u2"));
    addUser(QStringLiteral("u9"));
    // u404 has no user record: the id has to survive in the list although no peer can be restored
    // for it.
    store()->setContactIds({QStringLiteral("u2"), QStringLiteral("u404")}, false);
    addGroup(QStringLiteral("u2_1"), {QStringLiteral("u2"), QStringLiteral("u1001"), QStringLiteral("u9")});
    addChannel(QStringLiteral("weather"));
    store()->setChannelIds({QStringLiteral("weather")}, false);
    addBot(QStringLiteral("bot_a"), 7);
    store()->addBotId(QStringLiteral("bot_a"), false);
    store()->stickToTop(QStringLiteral("u2_1"), true);
    store()->stickToTop(QStringLiteral("u2"), true);

    restart();
    // The sticky list is not there right after a restart; loadPeers() brings it back.
    EXPECT_EQ(store()->stickyRank(QStringLiteral("u2")), 0);
    PeerSignalLog log;
    LogCapture capture;
    store()->loadPeers();
    EXPECT_EQ(log.seen, QStringList{QStringLiteral("loaded")});
    // The counts are those of the id lists, so contacts is 2 even though u404 has no record.
    EXPECT_TRUE(capture.contains(QStringLiteral("peer data (contacts: 2, groups: 1, channels:1, bots:1) loaded on")));
    EXPECT_EQ(store()->contactIds(), (QStringList{QStringLiteral("u2"), QStringLiteral("u404")}));
    EXPECT_EQ(store()->groupIds(), QStringList{QStringLiteral("u2_1")});
    EXPECT_EQ(store()->stickyIds(), (QStringList{QStringLiteral("u2_1"), QStringLiteral("u2")}));
    // u9 is no contact, only a member of the group, and has to be readable all the same.
    ASSERT_NE(store()->user(QStringLiteral("u9")), nullptr);
    EXPECT_EQ(store()->user(QStringLiteral("u9"))->nickname(), QStringLiteral("nick u9"));
    EXPECT_EQ(store()->group(QStringLiteral("u2_1"))->members().size(), 3);
    EXPECT_EQ(store()->user(QStringLiteral("u404")), nullptr);
    const auto versions = store()->subscribedBotVersions();
    // Asserted because first() on an empty list is not allowed.
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions.first()->name, QStringLiteral("bot_a"));
    EXPECT_EQ(versions.first()->versioncode, 7);
}

// The session adds the account's own user and the cloud-notes chat as a bare
// record of type Friend, and a group's application gives only a few fields:
// records without a nickname, whose other fields still reach the database.
TEST_F(PeerStoreTest, PeersAddedWithoutANicknameReadBackAfterARestart)
{
    Xmpp::User self(QStringLiteral("u1001"));
    self.setType(Xmpp::User::Friend);
    // The message is set on the pointer the store returned and nothing is added again, so the
    // setter itself has to write for "welcome-1" to be found after the restart.
    store()->addUser(self, false)->setLastMessage(QStringLiteral("welcome-1"));
    Xmpp::Group applied(QStringLiteral("u5_9"));
    applied.setOwner(QStringLiteral("u5"));
    store()->addGroup(applied, false);
    Xmpp::Channel channel(QStringLiteral("weather"));
    store()->addChannel(channel, false);

    restart();
    // No loadPeers() here: a single look-up has to fetch the peer from the database.
    const Xmpp::User *user = store()->user(QStringLiteral("u1001"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->type(), Xmpp::User::Friend);
    EXPECT_EQ(user->lastMessage(), QStringLiteral("welcome-1"));
    const Xmpp::Group *group = store()->group(QStringLiteral("u5_9"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->owner(), QStringLiteral("u5"));
    EXPECT_NE(store()->channel(QStringLiteral("weather")), nullptr);

    // A record that does carry one keeps it.
    addUser(QStringLiteral("u2"));
    // A second restart drops what is in memory, so the nickname can only come from the database.
    restart();
    ASSERT_NE(store()->user(QStringLiteral("u2")), nullptr);
    EXPECT_EQ(store()->user(QStringLiteral("u2"))->nickname(), QStringLiteral("nick u2"));
}

// The public directory boxes keep copies of the people and groups found with
// their flag clear, and the store is handed such a copy when one is opened.
TEST_F(PeerStoreTest, PeersTakenFromRecordsThatWriteNothingStillKeepThemselves)
{
    Xmpp::User person(QStringLiteral("u2"));
    // The flag belongs to the copy. Were it carried over to the peer the store holds, the
    // setLastMessage() below would be lost at the restart.
    person.persist = false;
    person.setNickname(QStringLiteral("Ann"));
    Xmpp::User *user = store()->addUser(person, false);
    ASSERT_NE(user, nullptr);
    user->setLastMessage(QStringLiteral("m-1"));

    Xmpp::Group room(QStringLiteral("u5_9"));
    // The same for a group. It lists no members, so this covers one the user has not joined.
    room.persist = false;
    room.setNickname(QStringLiteral("hikers"));
    room.setOwner(QStringLiteral("u5"));
    Xmpp::Group *group = store()->addGroup(room, false);
    ASSERT_NE(group, nullptr);
    group->setLastMessage(QStringLiteral("m-2"));

    // A held peer merged with such a copy goes on writing too.
    addUser(QStringLiteral("u3"));
    Xmpp::User fresher(QStringLiteral("u3"));
    // Here u3 is already held and writing. The merge has to take the new nickname but not the
    // cleared flag, or neither "Bo" nor the alias set afterwards would reach the database.
    fresher.persist = false;
    fresher.setNickname(QStringLiteral("Bo"));
    store()->addUser(fresher, false)->setAlias(QStringLiteral("Bobby"));

    restart();
    // Fetched again, as the pointers from before the restart must not be used.
    user = store()->user(QStringLiteral("u2"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->nickname(), QStringLiteral("Ann"));
    EXPECT_EQ(user->lastMessage(), QStringLiteral("m-1"));
    group = store()->group(QStringLiteral("u5_9"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->nickname(), QStringLiteral("hikers"));
    EXPECT_EQ(group->owner(), QStringLiteral("u5"));
    EXPECT_EQ(group->lastMessage(), QStringLiteral("m-2"));
    const Xmpp::User *merged = store()->user(QStringLiteral("u3"));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->nickname(), QStringLiteral("Bo"));
    EXPECT_EQ(merged->alias(), QStringLiteral("Bobby"));
}

// Direct connections run these slots inside addUser() and addGroup(). If the store emitted while
// holding a lock that cannot be taken twice, the look-ups in the slots would hang here.
TEST_F(PeerStoreTest, ASlotMayCallTheStoreBack)
{
    QObject receiver;
    // Starts at -1 so that the 0 expected at the end also proves that the slot ran.
    int contacts = -1;
    QObject::connect(Xmpp::PeerStoreSignals::instance(), &Xmpp::PeerStoreSignals::peersUserAdded, &receiver,
                     [&](Xmpp::User *) { contacts = store()->contactIds().size(); store()->user(QStringLiteral("u2")); },
                     Qt::DirectConnection);
    QObject::connect(Xmpp::PeerStoreSignals::instance(), &Xmpp::PeerStoreSignals::peersGroupUpdated, &receiver,
                     [&](Xmpp::Group *group) { store()->group(group->name()); }, Qt::DirectConnection);
    addUser(QStringLiteral("u2"), true);
    addGroup(QStringLiteral("u2_1"), {QStringLiteral("u1001")}, true);
    // The first call adds the group; only this repeated one leads to peersGroupUpdated and so to
    // the second slot.
    addGroup(QStringLiteral("u2_1"), {QStringLiteral("u1001")}, true);
    // Adding a user does not make a contact of it.
    EXPECT_EQ(contacts, 0);
}

// The chat list's first load restores the stored peers on its worker, and
// their renames reach the GUI thread only once its event loop runs; the
// account may be signed out (the store cleared) before that.
TEST_F(PeerStoreTest, RenamesQueuedByAWorkersRestoreSkipPeersClearedSince)
{
    addUser(QStringLiteral("u2"));
    addUser(QStringLiteral("u9"));
    store()->setContactIds({QStringLiteral("u2"), QStringLiteral("u9")}, false);
    restart();
    QStringList heard;
    // There is no context object to end this connection, and the slot captures a local list by
    // reference, so it has to be disconnected by hand before the test returns.
    auto connection = QObject::connect(Xmpp::PeerNotifier::instance(), &Xmpp::PeerNotifier::peerNameChanged,
                                       [&](Xmpp::Peer *peer) { heard.append(peer->name()); });
    QThread *worker = QThread::create([] { store()->loadPeers(); });
    worker->start();
    // wait() blocks this thread without running its event loop, so the renames are still queued
    // when the store is cleared.
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    // The clearing has to come between the worker's end and processEvents(); that gap is what the
    // test is about.
    store()->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, QStringList());

    // A peer still held is announced as before.
    QThread *again = QThread::create([] { store()->loadPeers(); });
    again->start();
    ASSERT_TRUE(again->wait(60000));
    delete again;
    QCoreApplication::processEvents();
    // One announcement for each peer, in the order of the contact list.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("u2"), QStringLiteral("u9")}));
    QObject::disconnect(connection);
}

// Adding, sticking and clearing on this thread overlap with look-ups of the same fifty ids on a
// worker. The result of a look-up is ignored, since it depends on timing; what counts is that
// nothing crashes or hangs.
TEST_F(PeerStoreTest, WorkersLookUpWhileTheGuiThreadAddsAndClears)
{
    std::atomic<bool> stop{false};
    std::atomic<int> lookups{0};
    QThread *worker = QThread::create([&] {
        while (!stop.load()) {
            for (int i = 0; i < 50; ++i) {
                store()->peer(QStringLiteral("u%1").arg(i));
                store()->isContact(QStringLiteral("u%1").arg(i));
                store()->groupIds();
                store()->stickyRank(QStringLiteral("u%1").arg(i));
            }
            ++lookups;
        }
    });
    worker->start();
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 50; ++i) {
            addUser(QStringLiteral("u%1").arg(i));
            store()->addContactId(QStringLiteral("u%1").arg(i), false);
            store()->stickToTop(QStringLiteral("u%1").arg(i), false);
        }
        // Clearing after each round lets the worker meet both filled and emptied lists.
        store()->clear();
    }
    // Has to be set before the wait, as the worker's loop ends on nothing else.
    stop = true;
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    // The worker got through all fifty ids at least once.
    EXPECT_GT(lookups.load(), 0);
    // Peers a worker made and dropped go to the GUI thread to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
