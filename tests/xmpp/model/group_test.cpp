/*
 * Drives groups through each way their state can change: single setters, a full room record, a
 * change record, a pushed property set and a merge from another group. A test builds a Group by
 * id, feeds it protobuf messages filled in by hand, and then compares its getters, or the entries
 * stored under keys of the form group:id:property. The setters come first where a test needs a
 * known starting state, because a record touches only part of it. Member lists are written as
 * spaced text and turned into lists by one helper, so order and repeats count in every comparison
 * made with it.
 */
#include "peer_fixture.h"

#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peernotifier.h"

#include <QSignalSpy>

using Xmpp::Group;
using Xmpp::Peer;

namespace {

// Adds nothing to PeerTest; it only gives these tests a suite name of their own.
class GroupTest : public PeerTest
{
};

// Empty parts are skipped so that "" gives an empty list. Without that it would give a list
// holding one empty id, and the rows that mean "no members" would add a nameless one.
QStringList ids(const char *spaced) { return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

TEST_F(GroupTest, NewGroupDefaults)
{
    Group group(QStringLiteral("u1_2"));
    EXPECT_TRUE(group.security());
    EXPECT_TRUE(group.pushState());
    EXPECT_TRUE(group.velkIdSearchable());
    EXPECT_TRUE(group.groupPublicSwitchState());
    EXPECT_TRUE(group.memberSendTopMessage());
    EXPECT_TRUE(group.remoteDestroy());
    // NoSet is a state apart from Off: a record that carries the field as false gives Off, as the
    // full record test below expects.
    EXPECT_EQ(group.screenshotPunish(), Peer::NoSet);
    EXPECT_FALSE(group.voiceState() || group.forbiddenState() || group.autoRequestAgree() || group.memberHide());
    EXPECT_EQ(group.firstSeqNo(), 0);
}

TEST_F(GroupTest, NameFormsAndMemberNicknames)
{
    Group group(QStringLiteral("u1_2"));
    // The spy starts before the first rename, so its count covers every name change in this test.
    QSignalSpy names(Xmpp::PeerNotifier::instance(), &Xmpp::PeerNotifier::peerNameChanged);
    group.setNickname(QString::fromUtf16(u"重要"));
    // The first character has two readings, zhong and chong, and both go into the pinyin, followed
    // by yao for the second.
    EXPECT_EQ(group.nicknamePinyin(), QStringLiteral("zhongchongyao"));
    // The entry is removed behind the group's back, so that setting the same name again shows
    // whether it is written. It is, yet the signal count stays at 1: an unchanged name is stored
    // but not announced.
    Local::infoDbRemove(QStringLiteral("group:u1_2:nickname"));
    group.setNickname(QString::fromUtf16(u"重要"));
    EXPECT_TRUE(entry(QStringLiteral("group:u1_2:nickname")).isValid()) << "written again";
    EXPECT_EQ(names.count(), 1);
    // A name of blanks has no pinyin of its own. The pinyin of the previous name stays, while the
    // search name follows the new text.
    group.setNickname(QStringLiteral("  "));
    EXPECT_EQ(group.nicknamePinyin(), QStringLiteral("zhongchongyao"));
    EXPECT_EQ(group.searchName(), QStringLiteral("  "));
    group.setNews(QString::fromUtf16(u"中文"));
    EXPECT_EQ(group.newsPinyin(), QStringLiteral("zhongwen"));
    group.setMemberNicks({{"u1", QString::fromUtf16(u"张三")}, {"u2", "Bob"}, {"u3", ""}});
    EXPECT_EQ(group.memberNickPinyin(QStringLiteral("u1")), QStringLiteral("zhangsan"));
    EXPECT_EQ(group.memberNickPinyin(QStringLiteral("u2")), QStringLiteral("bob"));
    // An id that isn't in the nickname map yields an empty string.
    EXPECT_EQ(group.memberNickPinyin(QStringLiteral("u9")), QString());
}

// A group without an avatar key shows a picture composed from its members, so a changed member set
// must renew it; a group with a key keeps its picture whatever the members do. Order alone is no
// change: "a b" to "b a" leaves the picture as it is.
TEST_F(GroupTest, MemberSetChangesRecomposeOnlyStoredGroupsWithoutUpload)
{
    const struct {
        const char *before;
        const char *after;
        const char *avatar;
        bool recomposed;
    } rows[] = {
        {"a b", "b a", "", false},
        {"a b", "a b c", "", true},
        {"a b", "a", "", true},
        {"a b", "a c", "", true},
        {"a a", "a a", "", true},  // an old list with a repeat counts as changed
        {"a b", "c d", "key", false},
        {"", "", "", false},
    };
    // Every member that the rows name gets an avatar key of its own, so there is something to
    // compose from.
    for (const char *id : {"a", "b", "c", "d"})
        addUser(QString::fromLatin1(id), QStringLiteral("key-") + QLatin1String(id));
    for (const auto &row : rows) {
        Group group(QStringLiteral("u1_2"));
        group.setAvatar(QString::fromLatin1(row.avatar));
        // The starting list is set with persist off, so that the step from before to after is the
        // only member change made with it on.
        group.persist = false;
        group.setMembers(ids(row.before));
        group.persist = true;
        group.refreshAvatar(group.avatar());
        // The counters and the image are taken after refreshAvatar and right before the change, so
        // the work for the starting list isn't mistaken for a recomposition.
        const int before = pictures_.composed.load() + pictures_.cloudMade.load();
        const auto image = group.avatarImage();
        group.setMembers(ids(row.after));
        EXPECT_EQ(group.members(), ids(row.after));
        // A renewal can show in three ways, depending on how far it has got: the avatar is
        // incomplete, the image differs already, or a counter has moved. Testing one sign alone
        // could miss a picture that was finished before the check ran.
        const bool reset = !group.avatarComplete() || group.avatarImage() != image || pictures_.composed.load() + pictures_.cloudMade.load() != before;
        EXPECT_EQ(reset, row.recomposed) << row.before << " -> " << row.after << " avatar " << row.avatar;
    }
}

// A PublicGroup takes the same calls as a stored group, but none of them may leave an entry
// behind. The inner block ends its life before the lookups, so a write made on destruction would
// be noticed too.
TEST_F(GroupTest, PublicGroupWritesNothing)
{
    {
        Xmpp::PublicGroup group(QStringLiteral("u5_6"));
        MucRoomInfo info;
        info.set_mucroommname("u5_6");
        info.set_versioncode(1);
        info.set_subject("Open");
        info.set_owner("u5");
        info.add_memberinfolist()->set_username("u5");
        info.set_memberhide(true);
        group.parseMucRoomInfo(info);
        group.setMembers(ids("u5 u1001"));
        group.setLastMessage(QStringLiteral("m1"));
        group.setKeyBundle(QByteArray());
        group.updateFrom(Xmpp::PublicGroup(QStringLiteral("u5_6")));
    }
    // The creator is in the list although no call sets it: it is derived from the id, as u5 from
    // u5_6, and must stay out of the store as well.
    for (const char *property : {"nickname", "members", "owner", "memberHide", "lastMessage", "creator"})
        EXPECT_FALSE(entry(QStringLiteral("group:u5_6:%1").arg(QLatin1String(property))).isValid()) << property;
}

// The merge has two rules. Nickname and last reply survive when the other group has none, while
// news and members are replaced even by empty values. Whoever merges a partly filled group
// therefore loses the member list.
TEST_F(GroupTest, MergeKeepsSetValuesAndOverwritesTheRest)
{
    Group stored(QStringLiteral("u1_2"));
    stored.setNickname(QStringLiteral("Team"));
    stored.setNews(QStringLiteral("old news"));
    stored.setMembers(ids("u1 u2"));
    stored.setLastReply(QStringLiteral("r1"));
    Group fresh(QStringLiteral("u1_2"));
    fresh.setFirstSeqNo(3);
    stored.updateFrom(fresh);
    EXPECT_EQ(stored.nickname(), QStringLiteral("Team"));
    EXPECT_EQ(stored.news(), QString());
    EXPECT_EQ(stored.members(), QStringList());
    EXPECT_EQ(stored.lastReply(), QStringLiteral("r1"));
    EXPECT_EQ(stored.firstSeqNo(), 3);
}

// The smallest full record that the tests share, with subject "Room" and owner u1. It is returned
// by value, so a test can add fields to its own copy.
MucRoomInfo roomInfo(const char *id)
{
    MucRoomInfo info;
    info.set_mucroommname(id);
    info.set_versioncode(1);
    info.set_subject("Room");
    info.set_owner("u1");
    return info;
}

TEST_F(GroupTest, FullRecordSplitsTheIdAndMapsPresentFields)
{
    // The part before the first underscore is the creator. The create time is filled only when
    // there is exactly one underscore: x_y gives y, but x_y_z gives nothing.
    const struct {
        const char *id;
        const char *creator;
        const char *createTime;
    } rows[] = {{"x_y", "x", "y"}, {"x", "x", ""}, {"x_y_z", "x", ""}, {"_y", "", "y"}};
    for (const auto &row : rows) {
        // The group starts under another name, which shows that parsing takes the name from the
        // record too.
        Group group(QStringLiteral("placeholder"));
        group.parseMucRoomInfo(roomInfo(row.id));
        EXPECT_EQ(group.name(), QString::fromLatin1(row.id));
        EXPECT_EQ(group.creator(), QString::fromLatin1(row.creator)) << row.id;
        EXPECT_EQ(group.createTime(), QString::fromLatin1(row.createTime)) << row.id;
    }

    MucRoomInfo info = roomInfo("u1_2");
    // These two fields are present with the value false, which must count as an answer and not as
    // absence: the first moves NoSet to Off, the other turns off a switch that is on by default.
    info.set_screenshot_punish(false);
    info.set_only_audio(true);
    info.set_ispublic(false);
    // u2 comes twice on purpose. The member list keeps the repeat, while the nickname map can hold
    // only one entry for it.
    for (const char *member : {"u2", "u3", "u2"}) {
        // This local name hides the entry() lookup inside the loop only; the check at the end of
        // the test calls the lookup again.
        MucMemberInfo *entry = info.add_memberinfolist();
        entry->set_username(member);
        // Wrapped in a QByteArray so that the text is compared; two plain char pointers would
        // compare addresses.
        if (QByteArray(member) == "u3")
            entry->set_nickname("Three");
    }
    info.add_mucroommanagers("u2");
    Group group(QStringLiteral("u1_2"));
    // The record carries no news, so this text must still be there after parsing.
    group.setNews(QStringLiteral("kept"));
    group.parseMucRoomInfo(info);
    EXPECT_EQ(group.nickname(), QStringLiteral("Room"));
    EXPECT_EQ(group.owner(), QStringLiteral("u1"));
    EXPECT_EQ(group.screenshotPunish(), Peer::Off);
    EXPECT_TRUE(group.voiceState());
    EXPECT_FALSE(group.groupPublicSwitchState());
    EXPECT_EQ(group.news(), QStringLiteral("kept"));
    EXPECT_EQ(group.members(), ids("u2 u3 u2"));
    EXPECT_EQ(group.memberNicks(), (QVariantMap{{"u2", ""}, {"u3", "Three"}}));
    EXPECT_EQ(group.groupManagers(), (QVariantMap{{"u2", "u2"}}));
    EXPECT_EQ(entry(QStringLiteral("group:u1_2:screenshotPunish")).toInt(), int(Peer::Off));
}

TEST_F(GroupTest, ManagerListsOfBothRecords)
{
    Group group(QStringLiteral("u1_2"));
    MucRoomInfo info = roomInfo("u1_2");
    info.add_mucroommanagers("u2");
    group.parseMucRoomInfo(info);
    // A repeated protobuf field can't tell "no managers" from "not mentioned", so a separate flag
    // says that the list was emptied. The same record still lists u2 and now u3, and the flag wins
    // over both.
    info.set_emptymucroommanagers(true);
    info.add_mucroommanagers("u3");
    group.parseMucRoomInfo(info);
    EXPECT_EQ(group.groupManagers(), QVariantMap()) << "the empty flag beats the list";

    MucRoomInfo noneListed = roomInfo("u1_2");
    group.setGroupManagers({{"u4", "u4"}});
    group.parseMucRoomInfo(noneListed);
    EXPECT_EQ(group.groupManagers(), (QVariantMap{{"u4", "u4"}})) << "no list keeps the managers";

    MucRoomUpdateInfo update;
    update.set_mucroommname("u1_2");
    update.set_versioncode(2);
    update.set_owner("u1");
    update.set_emptymucroommanagers(true);
    update.add_mucroommanagers("u5");
    group.applyMucRoomUpdate(update);
    EXPECT_EQ(group.groupManagers(), QVariantMap());
}

TEST_F(GroupTest, ChangeRecordAddsUpdatesAndRemovesMembers)
{
    Group group(QStringLiteral("u1_2"));
    group.setOwner(QStringLiteral("u1"));
    group.setMembers(ids("u1 u2"));
    group.setMemberNicks({{"u1", "One"}, {"u2", "Two"}});

    MucRoomUpdateInfo update;
    update.set_mucroommname("u1_2");
    update.set_versioncode(2);
    update.set_owner("u1");
    MucMemberUpdateInfo *change = update.add_memberinfolist();
    // u2 has the nickname "Two" at this point. Being added again without a nickname resets it to
    // "", just as the update of u1 does.
    change->add_addmucmembers()->set_username("u2");  // already there: one occurrence
    MucMemberInfo *added = change->add_addmucmembers();
    added->set_username("u3");
    added->set_nickname("Three");
    change->add_updatemucmembers()->set_username("u1");  // without a nickname: ""
    group.applyMucRoomUpdate(update);
    EXPECT_EQ(group.members(), ids("u1 u2 u3"));
    EXPECT_EQ(group.memberNicks(), (QVariantMap{{"u1", ""}, {"u2", ""}, {"u3", "Three"}}));

    MucRoomUpdateInfo removal;
    removal.set_mucroommname("u1_2");
    removal.set_versioncode(3);
    removal.set_owner("u1");
    // Each id is removed by a change entry of its own. Once all are gone the owner u1 is put back
    // into the list, but its nickname isn't.
    for (const char *id : {"u1", "u2", "u3"})
        removal.add_memberinfolist()->add_deletemucmembers(id);
    group.applyMucRoomUpdate(removal);
    EXPECT_EQ(group.members(), ids("u1")) << "only the owner is left";
    EXPECT_EQ(group.memberNicks(), QVariantMap());

    MucRoomUpdateInfo noMembers;
    noMembers.set_mucroommname("u1_2");
    noMembers.set_versioncode(4);
    noMembers.set_owner("u1");
    noMembers.set_subject("Renamed");
    group.setMembers(ids("u1 u7"));
    // A record without member entries leaves the list alone, so u7 stays while the new subject
    // still becomes the nickname.
    group.applyMucRoomUpdate(noMembers);
    EXPECT_EQ(group.members(), ids("u1 u7"));
    EXPECT_EQ(group.nickname(), QStringLiteral("Renamed"));
}

TEST_F(GroupTest, ChangeRecordKeepsTheListOrderAndRepeats)
{
    // One change entry of a record: its added, then its updated, then its
    // removed members.
    const struct {
        const char *before;
        const char *added;
        const char *updated;
        const char *removed;
        const char *after;
    } rows[] = {
        {"u1 u2 u2 u3", "u4", "", "", "u1 u2 u2 u3 u4"},  // repeats already listed stay
        {"u1 u2 u3", "u2", "", "u2", "u1 u3"},            // added while listed, then removed
        {"u1 u2 u3", "u5 u5", "u5", "", "u1 u2 u3 u5"},   // listed once however often it comes
        {"u1 u2 u2 u3", "", "", "u2 u9", "u1 u3"},        // every repeat removed
        {"u1 u2 u3", "", "", "u1 u2 u3", "u0"},           // nobody left: the owner
    };
    for (const auto &row : rows) {
        Group group(QStringLiteral("u1_2"));
        // No row lists u0, so its appearance in a result can only come from the rule that an
        // emptied group falls back to its owner.
        group.setOwner(QStringLiteral("u0"));
        group.setMembers(ids(row.before));
        MucRoomUpdateInfo update;
        update.set_mucroommname("u1_2");
        MucMemberUpdateInfo *change = update.add_memberinfolist();
        for (const QString &id : ids(row.added))
            change->add_addmucmembers()->set_username(id.toStdString());
        for (const QString &id : ids(row.updated))
            change->add_updatemucmembers()->set_username(id.toStdString());
        for (const QString &id : ids(row.removed))
            change->add_deletemucmembers(id.toStdString());
        group.applyMucRoomUpdate(update);
        EXPECT_EQ(group.members(), ids(row.after))
            << row.before << " +" << row.added << " =" << row.updated << " -" << row.removed;
    }

    // A later change entry of the same record may list a removed id again:
    // it comes back at the end, not where it stood.
    Group group(QStringLiteral("u1_2"));
    group.setMembers(ids("u1 u2 u2 u3"));
    MucRoomUpdateInfo update;
    update.set_mucroommname("u1_2");
    update.add_memberinfolist()->add_deletemucmembers("u2");
    update.add_memberinfolist()->add_addmucmembers()->set_username("u2");
    // Traced entry by entry: removing u2 takes both repeats and leaves u1 u3; adding it gives u1
    // u3 u2; this entry appends u4 and drops u1, leaving u3 u2 u4; the last one appends u1.
    MucMemberUpdateInfo *last = update.add_memberinfolist();
    last->add_addmucmembers()->set_username("u4");
    last->add_deletemucmembers("u1");
    update.add_memberinfolist()->add_addmucmembers()->set_username("u1");
    group.applyMucRoomUpdate(update);
    EXPECT_EQ(group.members(), ids("u3 u2 u4 u1"));
}

TEST_F(GroupTest, FullRecordWhoseEntriesLackNamesLeavesTheOwner)
{
    MucRoomInfo info = roomInfo("u1_2");
    // A member entry without a username can't be listed. With no usable entry the list falls back
    // to the record's owner, u1.
    info.add_memberinfolist()->set_nickname("nameless");
    Group group(QStringLiteral("u1_2"));
    group.parseMucRoomInfo(info);
    EXPECT_EQ(group.members(), ids("u1"));
}

// A pushed public id makes the group searchable by it, unless the same push
// turns the search off; the sync's change records carry the switch
// themselves, so a public id there leaves it as it was.
TEST_F(GroupTest, APushedPublicIdMakesTheGroupSearchable)
{
    const struct {
        const char *velkId;
        // Three states in one int: -1 leaves the field out of the push, 0 sends false, and a
        // positive value would send true.
        int search;  // -1 absent
        bool pushed;
        bool searchable;
    } cases[] = {{"team-7", -1, true, true}, {"", -1, true, false}, {"team-7", 0, true, false},
                 {"team-7", -1, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.velkId << " search " << c.search << " pushed " << c.pushed);
        Group group(QStringLiteral("u1_2"));
        // A new group is searchable by default, so the switch is turned off first; otherwise a
        // push that turns it on would show no difference.
        group.setVelkIdSearchable(false);
        if (c.pushed) {
            MucRoomSetPropertiesRequest push;
            push.set_mucroommname("u1_2");
            push.set_velkid(c.velkId);
            if (c.search >= 0)
                push.set_velkidsearch(c.search != 0);
            group.applyMucRoomSetProperties(push);
        } else {
            MucRoomUpdateInfo update;
            update.set_mucroommname("u1_2");
            update.set_versioncode(2);
            update.set_owner("u1");
            update.set_velkid(c.velkId);
            group.applyMucRoomUpdate(update);
        }
        EXPECT_EQ(group.velkId(), QString::fromLatin1(c.velkId));
        EXPECT_EQ(group.velkIdSearchable(), c.searchable);
    }
}

}  // namespace
