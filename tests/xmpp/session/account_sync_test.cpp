// Applying account-sync replies, built as the server sends them, to the
// real peer store and settings record on leveldb.
#include "../store/store_fixture.h"

#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/accountsync.h"
#include "xmpp/iq/serverdiscovery.h"
#include "xmpp/session/syncversions.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

using namespace Xmpp;

namespace {

// Writes each event as a short text in the order it came, such as "added(u1)" or "switch3=1".
// Comparing the whole list checks the order as well as the absence of further events.
class Recorder : public AccountSyncEvents
{
public:
    void userAdded(User *user) override { seen << "added(" + user->name() + ")"; }
    void channelAdded(const QString &id) override { seen << "channel+(" + id + ")"; }
    void channelRemoved(const QString &id) override { seen << "channel-(" + id + ")"; }
    void groupRemoved(const QString &id) override { seen << "group-(" + id + ")"; }
    void selfUpdated() override { seen << QStringLiteral("self"); }
    void customerServiceNamed(const QString &id) override { seen << "service(" + id + ")"; }
    void switchChanged(Switch which, bool value) override
    {
        seen << QStringLiteral("switch%1=%2").arg(int(which)).arg(value);
    }
    void securityModeRequired() override { seen << QStringLiteral("security"); }
    QStringList seen;
};

// Builds a reply with the result head that applyAllSyncReply insists on. Code 0 is success; any
// other code stands for an error answer that may still carry data.
AllSyncResponse reply(quint32 code = 0)
{
    AllSyncResponse r;
    r.mutable_result()->set_return_code(code);
    r.mutable_result()->set_description("ok");
    return r;
}

// The version set here belongs to the single entry. The version of the whole list is set apart by
// each test on the part itself, and that is the one which ends up in held.
void addFriend(FriendsSyncResponse *part, const char *id, const char *nickname)
{
    UserPublicSyncResponse *p = part->add_addfriends();
    p->set_username(id);
    p->set_versioncode(1);
    p->set_nickname(nickname);
}

class AccountSync : public StoreTest
{
protected:
    XmppPeerStorage *store() { return XmppPeerStorage::instance(); }
    // Answering a request that asked for the versions held.
    bool apply(const AllSyncResponse &r)
    {
        // held is passed both as the versions asked for and as the ones to bring up to date. A
        // test in which the two differ calls applyAllSyncReply directly.
        return applyAllSyncReply(Protobuf::serializeToByteArray(r), held, held, events);
    }
    // A contact takes two steps: the user record, and the id in the contact list. isContact() is
    // about the list, so a record alone would not do.
    void knowContact(const QString &id)
    {
        User record(id);
        store()->addUser(record, false);
        store()->addContactId(id, false);
    }

    SyncVersions held{};
    Recorder events;
};

// The version asked for decides, not the one held when the answer comes:
// another answer may have moved it on, or a reset put it back to 0. A whole
// list answered with an error is not pruned, so its version is not held
// either: the next sync asks for the whole list again instead of only for
// what changed after a list whose left-out entries stayed.
TEST_F(AccountSync, FriendsListIsCompleteOnlyWhenAskedAtVersionZeroAndTheReplySucceeded)
{
    // In {0, 0, 7, false, 0} the whole list was asked for but the answer is an error, so u3 stays
    // and version 9 is not taken. In {4, 4, 7, false, 9} the same error comes with a change list,
    // which prunes nothing anyway, so 9 is taken. In {0, 6, 0, true, 9} the list is pruned
    // although 6 is held by then, because 0 was asked for.
    struct Case {
        quint64 asked;
        quint64 held;
        quint32 code;
        bool pruned;
        quint64 heldAfter;
    } cases[] = {{0, 0, 0, true, 9},  {4, 4, 0, false, 9}, {0, 0, 7, false, 0},
                 {0, 6, 7, false, 6}, {4, 4, 7, false, 9}, {0, 6, 0, true, 9},
                 {4, 0, 0, false, 9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "asked " << c.asked << " held " << c.held << " code " << c.code);
        // The store is a single instance shared by the rounds, so contacts left by the previous
        // case would hide a missing add or a wrong prune.
        store()->clear();
        knowContact(QStringLiteral("u3"));
        held = {};
        held[int(SyncKind::Friends)] = c.held;
        // Copied from held so that the two differ in the friends version alone.
        SyncVersions asked = held;
        asked[int(SyncKind::Friends)] = c.asked;
        events.seen.clear();
        AllSyncResponse r = reply(c.code);
        addFriend(r.mutable_friendssyncresponse(), "u1", "Ann");
        addFriend(r.mutable_friendssyncresponse(), "u2", "Bob");
        r.mutable_friendssyncresponse()->set_versioncode(9);
        ASSERT_TRUE(applyAllSyncReply(Protobuf::serializeToByteArray(r), asked, held, events));
        EXPECT_EQ(held[int(SyncKind::Friends)], c.heldAfter);
        // The entries are applied whatever the return code; the code decides only about pruning
        // and about the version.
        EXPECT_TRUE(store()->isContact(QStringLiteral("u1")));
        EXPECT_EQ(store()->user(QStringLiteral("u2"))->nickname(), QStringLiteral("Bob"));
        // The reply never mentions u3, so its fate shows whether the list was treated as complete.
        EXPECT_EQ(store()->isContact(QStringLiteral("u3")), !c.pruned);
        // Losing u3 raises none of these events, so the list is the same in every case.
        EXPECT_EQ(events.seen, QStringList({"added(u1)", "added(u2)"}));
    }
}

// The groups and the channels as the friends: after an error answer to the
// first sync of a machine, the next one asks for all three lists whole again
// and drops what they leave out; the other kinds' versions are held.
TEST_F(AccountSync, AnErrorAnswerToWholeListsLeavesThemToBeAskedWholeAgain)
{
    // held starts at zero here, so all three lists count as asked for whole, and code 7 makes the
    // reply an error answer.
    AllSyncResponse r = reply(7);
    addFriend(r.mutable_friendssyncresponse(), "u1", "Ann");
    r.mutable_friendssyncresponse()->set_versioncode(9);
    r.mutable_mucroomsyncresponse()->set_versioncode(10);
    r.mutable_channelssyncresponse()->add_addchannels()->set_inner_id("ch1");
    r.mutable_channelssyncresponse()->set_versioncode(11);
    r.mutable_userpublicsyncresponse()->set_username("u1001");
    r.mutable_userpublicsyncresponse()->set_versioncode(5);
    ASSERT_TRUE(apply(r));
    EXPECT_TRUE(store()->isContact(QStringLiteral("u1")));
    EXPECT_TRUE(store()->channelIds().contains(QStringLiteral("ch1")));
    // Of the versions 9, 10, 11 and 5 only the 5 is kept. It belongs to the account's own profile,
    // which is no list and so has no left-out entries to drop.
    EXPECT_EQ(held, (SyncVersions{5, 0, 0, 0, 0, 0, 0}));
    // Goes through the text of a real request and back, so it checks what the server would be
    // asked and not just the array.
    const SyncVersions next = askedSyncVersions(buildAllSyncRequest(held));
    for (SyncKind kind : {SyncKind::Friends, SyncKind::Groups, SyncKind::Channels})
        EXPECT_EQ(next[int(kind)], 0u) << int(kind);
}

// A version of all 64 bits is the mark of a kind a request leaves out: held,
// it would keep that kind out of every later sync of the account.
TEST_F(AccountSync, AVersionOfAllBitsSetIsAppliedButNotHeld)
{
    // Versions other than 0 make both parts change lists, so pruning plays no role in this test.
    held[int(SyncKind::Friends)] = 4;
    held[int(SyncKind::Groups)] = 5;
    AllSyncResponse r = reply();
    addFriend(r.mutable_friendssyncresponse(), "u1", "Ann");
    r.mutable_friendssyncresponse()->set_versioncode(kSyncVersionLeftOut);
    r.mutable_mucroomsyncresponse()->set_versioncode(6);
    ASSERT_TRUE(apply(r));
    EXPECT_TRUE(store()->isContact(QStringLiteral("u1")));
    // Friends keep the 4 they had, while the groups move from 5 to 6: refusing one version does
    // not hold back another kind in the same reply.
    EXPECT_EQ(held[int(SyncKind::Friends)], 4u);
    EXPECT_EQ(held[int(SyncKind::Groups)], 6u);
    EXPECT_EQ(askedSyncVersions(buildAllSyncRequest(held))[int(SyncKind::Friends)], 4u);
    // Friends can still be asked for on their own with the version that was kept.
    EXPECT_FALSE(buildAllSyncRequest(int(SyncKind::Friends), held[int(SyncKind::Friends)]).isEmpty());
}

TEST_F(AccountSync, AReplyThatDoesNotReadOrLacksItsHeadChangesNothing)
{
    knowContact(QStringLiteral("u3"));
    AllSyncResponse r = reply();
    addFriend(r.mutable_friendssyncresponse(), "u1", "Ann");
    r.mutable_friendssyncresponse()->set_versioncode(9);
    // The message is cut as raw bytes and encoded afterwards. The text is then valid base64, and
    // it is the reading of the message that fails, a different step from the one the "not base64
    // !!" text fails at.
    QByteArray bytes = Protobuf::serializeToBytes(r);
    const QByteArray cut = bytes.left(bytes.size() - 3).toBase64();
    AllSyncResponse headless = r;
    // This one reads without trouble and lacks nothing but the result, so it tests the check for
    // the head by itself.
    headless.clear_result();

    // Nothing is reset between the three texts, so a change made by any of them would still show
    // in the later rounds and in the event list at the end.
    for (const QByteArray &text : {cut, QByteArray("not base64 !!"), Protobuf::serializeToByteArray(headless)}) {
        EXPECT_FALSE(applyAllSyncReply(text, held, held, events));
        EXPECT_EQ(held[int(SyncKind::Friends)], 0u);
        // Friends were asked for at version 0. Had the reply been taken as a whole list, u3 would
        // have been pruned as an entry left out.
        EXPECT_TRUE(store()->isContact(QStringLiteral("u3")));
        EXPECT_FALSE(store()->isContact(QStringLiteral("u1")));
    }
    EXPECT_TRUE(events.seen.isEmpty());
}

TEST_F(AccountSync, IdsOfAWrongFormKeyNoPeer)
{
    // Each kind gets an id with a character that peer ids do not have, such as a colon, a slash or
    // an at sign. The delete list has one too, since a removal must not act on such an id either.
    AllSyncResponse r = reply();
    addFriend(r.mutable_friendssyncresponse(), "u1:evil", "x");
    addFriend(r.mutable_friendssyncresponse(), "../u2", "x");
    r.mutable_friendssyncresponse()->add_deletefriends("u3@x");
    r.mutable_friendssyncresponse()->set_versioncode(1);
    MucRoomInfo *room = r.mutable_mucroomsyncresponse()->add_addmucrooms();
    room->set_mucroommname("u5_17:x");
    room->set_subject("s");
    room->set_owner("u5");
    r.mutable_mucroomsyncresponse()->set_versioncode(1);
    ChannelInfo *channel = r.mutable_channelssyncresponse()->add_addchannels();
    channel->set_inner_id("ch:1/2");
    r.mutable_channelssyncresponse()->set_versioncode(1);
    // The reply as a whole is still accepted: wrong ids are passed over one by one, and do not
    // fail the sync.
    ASSERT_TRUE(apply(r));
    EXPECT_TRUE(store()->contactIds().isEmpty());
    EXPECT_TRUE(store()->groupIds().isEmpty());
    EXPECT_TRUE(store()->channelIds().isEmpty());
    EXPECT_TRUE(events.seen.isEmpty());
}

TEST_F(AccountSync, GroupPartAddsUpdatesDeletesAndPrunesAtZero)
{
    // This group is in the store but not in the reply. The groups are asked for at version 0, so
    // it has to go.
    Group old(QStringLiteral("u9_1"));
    old.setMembers({session_.name});
    store()->addGroup(old, false);
    ASSERT_EQ(store()->groupIds(), QStringList{"u9_1"});

    AllSyncResponse r = reply();
    MucRoomSyncResponse *part = r.mutable_mucroomsyncresponse();
    MucRoomInfo *room = part->add_addmucrooms();
    room->set_mucroommname("u5_17");
    room->set_subject("Team");
    room->set_owner("u5");
    MucMemberInfo *a = room->add_memberinfolist();
    a->set_username("u1001");
    a->set_nickname("me");
    room->add_memberinfolist()->set_username("u5");
    // The update names a room added by the same reply. The final name "Team 2" shows that updates
    // are applied after the additions; the other way round, "Team" would win or the update would
    // find no group.
    MucRoomUpdateInfo *update = part->add_updatemucrooms();
    update->set_mucroommname("u5_17");
    update->set_owner("u5");
    update->set_subject("Team 2");
    // A card describes a group member who need not be a contact. It fills in the user record, here
    // the avatar of u5.
    StrangerInfo *card = part->add_syncmucstrangers();
    card->set_username("u5");
    card->set_nickname("Eve");
    card->set_photo_original_url("big");
    part->set_versioncode(12);
    ASSERT_TRUE(apply(r));

    EXPECT_EQ(store()->groupIds(), QStringList{"u5_17"});
    Group *group = store()->group(QStringLiteral("u5_17"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->nickname(), QStringLiteral("Team 2"));
    EXPECT_EQ(group->creator(), QStringLiteral("u5"));
    // Members keep the order in which the reply lists them.
    EXPECT_EQ(group->members(), QStringList({"u1001", "u5"}));
    EXPECT_EQ(store()->user(QStringLiteral("u5"))->avatarSrc(), QStringLiteral("big"));
    EXPECT_EQ(held[int(SyncKind::Groups)], 12u);
    EXPECT_TRUE(events.seen.contains(QStringLiteral("group-(u9_1)")));

    // A change list after that deletes without touching the rest; a group
    // the store never held is no loss.
    events.seen.clear();
    // Version 12 is held by now, so this reply is a change list: what it does not mention stays,
    // and only the ids in its delete list go.
    AllSyncResponse later = reply();
    later.mutable_mucroomsyncresponse()->add_deletemucrooms("u5_17");
    later.mutable_mucroomsyncresponse()->add_deletemucrooms("u5_99");
    later.mutable_mucroomsyncresponse()->set_versioncode(13);
    ASSERT_TRUE(apply(later));
    EXPECT_TRUE(store()->groupIds().isEmpty());
    // The deletion of u5_99 raises no event, because there was nothing to remove.
    EXPECT_EQ(events.seen, QStringList{"group-(u5_17)"});
}

// New peers of a sync are stored, not only held: after a restart the
// contact, the group and the member card come back from the database.
TEST_F(AccountSync, NewPeersOfASyncComeBackAfterARestart)
{
    AllSyncResponse r = reply();
    addFriend(r.mutable_friendssyncresponse(), "u1", "Ann");
    // Reaches back to the entry addFriend has just appended, as the helper sets no picture.
    r.mutable_friendssyncresponse()->mutable_addfriends(0)->set_photo_thumb_url("thumb");
    r.mutable_friendssyncresponse()->set_versioncode(2);
    MucRoomInfo *room = r.mutable_mucroomsyncresponse()->add_addmucrooms();
    room->set_mucroommname("u5_17");
    room->set_subject("Team");
    room->set_owner("u5");
    room->add_memberinfolist()->set_username("u1001");
    room->add_memberinfolist()->set_username("u5");
    StrangerInfo *card = r.mutable_mucroomsyncresponse()->add_syncmucstrangers();
    card->set_username("u5");
    card->set_nickname("Eve");
    r.mutable_mucroomsyncresponse()->set_versioncode(3);
    ASSERT_TRUE(apply(r));
    restart();

    // Reads the peers back from the database, so the checks below see what the sync wrote and not
    // objects it left in memory.
    store()->loadPeers();
    EXPECT_EQ(store()->contactIds(), QStringList{"u1"});
    EXPECT_EQ(store()->groupIds(), QStringList{"u5_17"});
    User *friendUser = store()->user(QStringLiteral("u1"));
    ASSERT_TRUE(friendUser);
    EXPECT_EQ(friendUser->nickname(), QStringLiteral("Ann"));
    EXPECT_EQ(friendUser->avatarThumb(), QStringLiteral("thumb"));
    Group *group = store()->group(QStringLiteral("u5_17"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->nickname(), QStringLiteral("Team"));
    EXPECT_EQ(group->members(), QStringList({"u1001", "u5"}));
    // u5 came in as a group member and through a card only. Its record is stored although it is
    // missing from the contact ids above.
    User *member = store()->user(QStringLiteral("u5"));
    ASSERT_TRUE(member);
    EXPECT_EQ(member->nickname(), QStringLiteral("Eve"));
}

TEST_F(AccountSync, PrivateSettingsReachTheRecordAndThePeers)
{
    Group g(QStringLiteral("u12_17"));
    store()->addGroup(g, false);
    knowContact(QStringLiteral("u13"));
    // Set beforehand so that the alias deletion in the reply has something to clear.
    store()->user(QStringLiteral("u13"))->setAlias(QStringLiteral("old"));

    AllSyncResponse r = reply();
    UserPrivateSyncResponse *part = r.mutable_userprivatesyncresponse();
    part->set_username("u1001");
    part->set_versioncode(3);
    part->set_applock(PATTERN_LOCK);
    part->set_phonesearch(false);
    part->set_sendrecvreadreceipts(false);
    UserPrivateWithProperties *with = part->mutable_with_properties();
    auto push = [&](const char *id, bool value) {
        UserPrivateWithBoolean *entry = with->add_pushstatus();
        entry->set_with_id(id);
        entry->set_value(value);
    };
    // The form of the id decides the kind of peer: with a domain it is the user u12, with an
    // underscore the group u12_17. The last one, "x12", fits neither and must not make the reply
    // fail.
    push("u12@tarnovelix.test", false);
    push("u12_17", false);
    push("x12", false);
    UserPrivateWithString *focus = with->add_focuslist();
    focus->set_with_id("u12_17");
    // The list travels as JSON text inside a string field and has to be parsed into the two ids.
    focus->set_value("[\"u1\",\"u2\"]");
    part->mutable_delwithproperties()->add_delaliaswith("u13");
    ASSERT_TRUE(apply(r));

    // Taken from the database under the account's full address, so this proves that the settings
    // were saved and not merely changed in memory.
    const UserSettings settings = UserSettings::fromStored(
        Local::infoDbGet(QStringLiteral("user:settings:u1001@tarnovelix.test")).toByteArray());
    EXPECT_EQ(settings.appLock, 3);
    EXPECT_FALSE(settings.searchMeByPhoneNumber);
    EXPECT_FALSE(settings.sendRecvReadReceipts);
    // The reply does not set this field, and a field left out must not switch the setting off.
    EXPECT_TRUE(settings.searchMeByVelkId);
    EXPECT_FALSE(store()->user(QStringLiteral("u12"))->pushState());
    EXPECT_FALSE(store()->group(QStringLiteral("u12_17"))->pushState());
    EXPECT_EQ(store()->group(QStringLiteral("u12_17"))->focusList(), QStringList({"u1", "u2"}));
    EXPECT_TRUE(store()->user(QStringLiteral("u13"))->alias().isEmpty());
    EXPECT_EQ(held[int(SyncKind::OwnPrivateSettings)], 3u);
    // The whole part raises one event for the account itself; the changes to the peers are not
    // reported here.
    EXPECT_EQ(events.seen, QStringList{"self"});
}

TEST_F(AccountSync, ChannelsSignalEveryRecordAndKeepDeletedObjects)
{
    // The store keeps channel objects and the list of channel ids apart. ch1 starts with both,
    // while ch9 has only its id, which is enough for its removal to be noticed.
    Channel known(QStringLiteral("ch1"));
    store()->addChannel(known, false);
    store()->addChannelId(QStringLiteral("ch1"), false);
    store()->addChannelId(QStringLiteral("ch9"), false);

    AllSyncResponse r = reply();
    ChannelsSyncResponse *part = r.mutable_channelssyncresponse();
    ChannelInfo *info = part->add_addchannels();
    info->set_inner_id("ch1");
    info->set_name("News");
    part->add_addchannels()->set_inner_id("ch2");
    // ch2 is added and deleted by the same reply. The deletion must come last, or the channel
    // would stay in the list.
    part->add_deletechannels("ch2");
    part->set_versioncode(4);
    ASSERT_TRUE(apply(r));
    // Additions come first, then the deletions named in the reply, then the pruning of what a
    // whole list leaves out, which here is ch9. ch1 is reported as added although it was known
    // before.
    EXPECT_EQ(events.seen, QStringList({"channel+(ch1)", "channel+(ch2)", "channel-(ch2)", "channel-(ch9)"}));
    EXPECT_EQ(store()->channelIds(), QStringList{"ch1"});
    EXPECT_EQ(store()->channel(QStringLiteral("ch1"))->nickname(), QStringLiteral("News"));
    // Only the id leaves the list; the object of a deleted channel can still be looked up.
    EXPECT_TRUE(store()->channel(QStringLiteral("ch2")));
}

TEST_F(AccountSync, GlobalParametersSignalOnlyChanges)
{
    // The parameters are shared by the whole process. Starting from the defaults makes the first
    // step's changes predictable.
    XmppServerInfo::instance()->globalParams = {};
    // The steps build on one another: each is compared with the state the previous one left, so
    // they cannot be reordered or run alone.
    struct Step {
        const char *name;
        std::function<void(GlobalParamsSyncResponse *)> fill;
        QStringList seen;
    } steps[] = {
        {"auto add on, workspace open",
         [](GlobalParamsSyncResponse *p) {
             p->set_auto_add_friend(true);
             p->mutable_workspace()->set_func_open(true);
             p->mutable_workspace()->set_name("Desk");
         },
         {"switch0=1", "switch3=1"}},
        {"same values", [](GlobalParamsSyncResponse *p) {
             p->set_auto_add_friend(true);
             p->mutable_workspace()->set_func_open(true);
             p->mutable_workspace()->set_name("Desk");
         }, {}},
        {"no workspace, no auto add", [](GlobalParamsSyncResponse *) {}, {"switch3=0"}},
        {"plain mode withdrawn", [](GlobalParamsSyncResponse *p) { p->set_support_plain_mode(false); },
         {"security"}},
        {"plain mode back", [](GlobalParamsSyncResponse *p) {
             p->set_support_plain_mode(true);
             p->set_support_group_watermark(true);
             p->set_forbidden_edit_user_basicinfo(true);
         }, {"switch1=1", "switch2=1"}},
    };
    // In the third step the empty part closes the workspace, giving switch3=0, but leaves auto add
    // as it was, so no switch0=0 follows. In the fourth, withdrawing plain mode asks for security
    // mode and changes no switch. In the last, its return raises no event of its own; the two
    // events come from the other two fields.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        events.seen.clear();
        AllSyncResponse r = reply();
        // The version is the same in every step, so it is the values that decide whether anything
        // is signalled.
        r.mutable_globalparamssyncresponse()->set_versioncode(2);
        step.fill(r.mutable_globalparamssyncresponse());
        ASSERT_TRUE(apply(r));
        EXPECT_EQ(events.seen, step.seen);
    }
    const XmppServerInfo::GlobalParams &p = XmppServerInfo::instance()->globalParams;
    // Still on from the second step, since the later replies did not mention it.
    EXPECT_TRUE(p.auto_add_friend);
    EXPECT_FALSE(p.workspace_open);
    // Closing the workspace does not erase its name.
    EXPECT_EQ(p.workspace_name, QStringLiteral("Desk"));
    // Follows the plain mode, which the last step allowed again.
    EXPECT_TRUE(XmppServerInfo::instance()->globalSwitches[XmppServerInfo::kAllowLeaveSecurityMode]);
    XmppServerInfo::instance()->globalParams = {};
}

TEST_F(AccountSync, CustomerServiceJoinsTheContactsUnderItsName)
{
    AllSyncResponse r = reply();
    VelkSekroSyncResponse *part = r.mutable_velksekrosyncresponse();
    part->set_username("customerservice");
    part->set_versioncode(6);
    part->set_nickname("Help");
    ASSERT_TRUE(apply(r));
    EXPECT_TRUE(store()->isContact(QStringLiteral("customerservice")));
    // The account is reported through an event of its own and not as an added user, although it
    // has become a contact.
    EXPECT_EQ(events.seen, QStringList{"service(customerservice)"});
    EXPECT_EQ(held[int(SyncKind::CustomerService)], 6u);
}

// The customer-service account is a contact through its own kind, never a
// friend: a whole friends list that does not name it must not take it out,
// which would drop its conversation, pin, alias and push switch. After a
// restart the session knows only the fixed name until the reply's own
// customer-service part names the configured one.
TEST_F(AccountSync, AWholeFriendsListKeepsTheCustomerServiceContact)
{
    // The first case uses the fixed name, which must be recognised with no part in the reply. The
    // other two names become known only through that part, so it has to be taken into account
    // before the friends list is pruned.
    struct Case {
        const char *service;
        bool servicePart;
    } cases[] = {{"customerservice", false}, {"sekro", true}, {"u900", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service);
        store()->clear();
        const QString service = QString::fromLatin1(c.service);
        knowContact(service);
        knowContact(QStringLiteral("u3"));
        // The alias, the push switch and the pin are all things a removal would take along, so
        // they show a contact that was dropped and added again as well as one that is gone.
        store()->user(service)->setAlias(QStringLiteral("Help desk"));
        store()->user(service)->setPushState(false);
        store()->stickToTop(service, true);
        // Created after the contacts are set up, so it sees just what the reply causes.
        PeerSignalLog log;
        AllSyncResponse r = reply();
        addFriend(r.mutable_friendssyncresponse(), "u1", "Ann");
        r.mutable_friendssyncresponse()->set_versioncode(9);
        if (c.servicePart) {
            VelkSekroSyncResponse *part = r.mutable_velksekrosyncresponse();
            part->set_username(c.service);
            part->set_versioncode(6);
            part->set_nickname("Help");
        }
        // Back to zero for each case; otherwise the version 9 of the round before would turn this
        // reply into a change list and nothing would be pruned.
        held = {};
        ASSERT_TRUE(apply(r));
        EXPECT_TRUE(store()->isContact(service));
        // Proves that the pruning did run, without which the other checks would pass for nothing.
        EXPECT_FALSE(store()->isContact(QStringLiteral("u3")));
        EXPECT_EQ(store()->user(service)->alias(), QStringLiteral("Help desk"));
        EXPECT_FALSE(store()->user(service)->pushState());
        EXPECT_TRUE(store()->stickyIds().contains(service));
        EXPECT_FALSE(log.seen.contains("removed(" + service + ")")) << log.seen.join(' ').toStdString();
    }
}

TEST_F(AccountSync, StoredVersionsComeBackWithServiceAndParametersAtZero)
{
    const QString address = QStringLiteral("u1001@tarnovelix.test");
    // An address with nothing stored reads as all zeros, so its first sync asks for everything.
    EXPECT_EQ(loadSyncVersions(address), SyncVersions{});
    storeSyncVersions(address, {1, 2, 3, 4, 5, 6, 7});
    restart();
    // The third and the seventh place, customer service and global parameters, come back as 0
    // whatever was stored, so both are asked for afresh after each start. The other five are kept.
    EXPECT_EQ(loadSyncVersions(address), SyncVersions({1, 2, 0, 4, 5, 6, 0}));
    // The number of the data format is written along with the versions, under a key of its own for
    // each address.
    EXPECT_EQ(infoEntry(QStringLiteral("sync:db:version:") + address).toInt(), kSyncDataVersion);
    // A stored mark of a kind left out reads as never received.
    storeSyncVersions(address, {1, 2, 3, kSyncVersionLeftOut, 5, 6, 7});
    // The fourth place held the mark and reads as 0, so that kind is asked for whole instead of
    // being left out for good.
    EXPECT_EQ(loadSyncVersions(address), SyncVersions({1, 2, 0, 0, 5, 6, 0}));
    // A request counts as full when it asks for the kinds from version 0; one for friends alone at
    // version 4 does not.
    EXPECT_TRUE(isFullSyncRequest(buildAllSyncRequest(SyncVersions{})));
    EXPECT_FALSE(isFullSyncRequest(buildAllSyncRequest(int(SyncKind::Friends), 4)));
    // What a request asked for reads back from its text, kinds left out as such.
    SyncVersions oneKind = leftOutSyncVersions();
    oneKind[int(SyncKind::Friends)] = 4;
    EXPECT_EQ(askedSyncVersions(buildAllSyncRequest(int(SyncKind::Friends), 4)), oneKind);
    // All seven versions travel as given. Setting two of them to 0 belongs to loading, not to
    // building a request.
    EXPECT_EQ(askedSyncVersions(buildAllSyncRequest({1, 2, 3, 4, 5, 6, 7})), SyncVersions({1, 2, 3, 4, 5, 6, 7}));
    // Text that cannot be read counts as having asked for nothing. No kind then appears as asked
    // at 0, the value that lets a list be pruned.
    EXPECT_EQ(askedSyncVersions("not base64 of a request"), leftOutSyncVersions());
}

}  // namespace

// The character checks on names from the server stop at the name's last
// character: a trailing line break is no part of any allowed form.
TEST(ServerNameForms, ALineBreakAtTheEndIsRefused)
{
    // In a regular expression a closing dollar sign also matches just before a final line break,
    // so a check that ends in one would accept "service_1\n". The pairs differ in that one
    // character.
    EXPECT_TRUE(Xmpp::isServerName(QStringLiteral("service_1")));
    EXPECT_FALSE(Xmpp::isServerName(QStringLiteral("service_1\n")));
    EXPECT_TRUE(Xmpp::isDeploymentName(QStringLiteral("tvx")));
    EXPECT_FALSE(Xmpp::isDeploymentName(QStringLiteral("tvx\n")));
}
