#include "peer_fixture.h"

#include "protobuf/serialization.h"
#include "storage/localdatabase.h"
#include "protobuf/velkchat.pb.h"
#include "support/log_capture.h"
#include "xmpp/model/group.h"
#include "xmpp/model/peernotifier.h"
#include "xmpp/model/user.h"

#include <QSignalSpy>
#include <QThread>

#include <limits>

using Xmpp::Peer;
using Xmpp::User;

namespace {

class UserTest : public PeerTest
{
};

TEST_F(UserTest, NewUserHoldsItsDefaultsAndNothingOfItIsStored)
{
    User user(QStringLiteral("u7"));
    EXPECT_EQ(user.type(), User::Stranger);
    EXPECT_TRUE(user.pushState());
    EXPECT_TRUE(user.publicSwitch());
    EXPECT_EQ(user.gender(), User::Unknown);
    EXPECT_EQ(user.appPlt(), User::iOS);
    EXPECT_EQ(user.showPhone(), Peer::NoSet);
    EXPECT_EQ(user.screenshotPunish(), Peer::NoSet);
    EXPECT_EQ(user.unreadCount(), 0);
    EXPECT_EQ(user.sessionCapacity() + user.sessionCapacityLimit() + user.accountCapacity()
                  + user.accountCapacityLimit(), 0u);
    EXPECT_TRUE(Xmpp::PeerPictures::isBlank(user.avatarImage()));
    // Keys are built from the kind, the id and the property name, and the other tests rely on this
    // form when they touch entries directly.
    EXPECT_EQ(user.propertyKey(QStringLiteral("velkId")), QStringLiteral("user:u7:velkId"));
    user.setUnreadCount(4);
    user.setSessionCapacity(9);
    EXPECT_FALSE(entry(QStringLiteral("user:u7:nickname")).isValid());
}

// The server picks the unread count it reports; counting new messages on
// from the largest one must not turn the chat's badge and the window's
// counter negative.
TEST_F(UserTest, UnreadCountStopsAtTheLargestCount)
{
    User user(QStringLiteral("u7"));
    // One below the limit, so the first addition reaches the largest int exactly and the second
    // would overflow if it were not held there.
    user.setUnreadCount(std::numeric_limits<int>::max() - 1);
    user.addUnread(1);
    EXPECT_EQ(user.unreadCount(), std::numeric_limits<int>::max());
    user.addUnread(1);
    EXPECT_EQ(user.unreadCount(), std::numeric_limits<int>::max());
}

// The search name follows the name that is shown: an alias takes precedence over the nickname, and
// its pinyin, in lower case, becomes the search form. Remark and department get pinyin forms of
// their own.
TEST_F(UserTest, SearchFormsFollowTheNameParts)
{
    User user(QStringLiteral("u7"));
    user.setNickname(QString::fromUtf16(u"张三"));
    EXPECT_EQ(user.nicknamePinyin(), QStringLiteral("zhangsan"));
    EXPECT_EQ(user.searchName(), QStringLiteral("zhangsan"));
    user.setAlias(QStringLiteral("Boss"));
    EXPECT_EQ(user.aliasPinyin(), QStringLiteral("boss"));
    EXPECT_EQ(user.fullName(), QStringLiteral("Boss"));
    EXPECT_EQ(user.searchName(), QStringLiteral("boss"));
    // A text the pinyin drops whole keeps the old pinyin form; the search
    // name is the text in lower case.
    user.setAlias(QStringLiteral("  "));
    EXPECT_EQ(user.aliasPinyin(), QStringLiteral("boss"));
    EXPECT_EQ(user.searchName(), QStringLiteral("  "));
    user.setRemark(QString::fromUtf16(u"中文"));
    user.setDepartment(QStringLiteral("R&D"));
    EXPECT_EQ(user.remarkPinyin(), QStringLiteral("zhongwen"));
    EXPECT_EQ(user.departmentPinyin(), QStringLiteral("r&d"));
    EXPECT_EQ(user.searchName(), QStringLiteral("  ")) << "remark and department do not touch the search name";
}

TEST_F(UserTest, SettingTheSameNicknameWritesAgainButAnnouncesNothing)
{
    Xmpp::PeerNotifier *notifier = Xmpp::PeerNotifier::instance();
    User user(QStringLiteral("u7"));
    user.setNickname(QStringLiteral("Li"));
    QSignalSpy names(notifier, &Xmpp::PeerNotifier::peerNameChanged);
    // The entry is removed behind the user's back; finding it again shows that setting an equal
    // value still writes.
    Local::infoDbRemove(QStringLiteral("user:u7:nickname"));
    user.setNickname(QStringLiteral("Li"));
    EXPECT_EQ(entry(QStringLiteral("user:u7:nickname")).toString(), QStringLiteral("Li"));
    EXPECT_EQ(names.count(), 0);
    user.setNickname(QStringLiteral("Wang"));
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(0).value<Xmpp::Peer *>(), &user);
    EXPECT_EQ(names.at(0).at(1).toString(), QString());
    // The last argument is the search form from before the change: "li", although the nickname is
    // already Wang.
    EXPECT_EQ(names.at(0).at(2).toString(), QStringLiteral("li"));
}

// The three labels join the same parts in different orders: fullName is department, group,
// nickname; departmentDutyGroup is department, duty, group; departmentWithNickname is the latter
// with the nickname added. An empty part drops out together with its separator, so the second row
// gives "Sales - Li" and not "Sales -  - Li".
TEST_F(UserTest, LabelsThroughTheDepartmentNames)
{
    // Only department 12 has a name here. The rows with 0 and 99 therefore show that no id and an
    // unknown id both leave the department out.
    departments_.names.insert(12, QStringLiteral("Sales"));
    const struct {
        quint64 department;
        const char *group;
        const char *duty;
        const char *fullName;
        const char *dutyGroup;
        const char *withNickname;
    } rows[] = {
        {12, "East", "Lead", "Sales - East - Li", "Sales - Lead - East", "Sales - Lead - East - Li"},
        {12, "", "", "Sales - Li", "Sales", "Sales - Li"},
        {0, "East", "", "East - Li", "East", "East - Li"},
        {99, "", "Lead", "Li", "Lead", "Lead - Li"},  // an unknown department adds nothing
        {0, "", "", "Li", "", "Li"},
    };
    for (const auto &row : rows) {
        // A new user for each row, so no part set by an earlier row can carry over.
        User user(QStringLiteral("u7"));
        user.setNickname(QStringLiteral("Li"));
        user.setDepartmentID(row.department);
        user.setDepartmentGroup(QString::fromUtf8(row.group));
        user.setDuty(QString::fromUtf8(row.duty));
        EXPECT_EQ(user.fullName(), QString::fromUtf8(row.fullName));
        EXPECT_EQ(user.departmentDutyGroup(), QString::fromUtf8(row.dutyGroup));
        EXPECT_EQ(user.departmentWithNickname(), QString::fromUtf8(row.withNickname));
    }
}

TEST_F(UserTest, BindingIdIsTrimmedAndWrittenOnlyWhenItChanges)
{
    User user(QStringLiteral("u7"));
    LogCapture log;
    user.setBindingId(QStringLiteral("  velk.bt_42 "));
    EXPECT_EQ(user.bindingId(), QStringLiteral("velk.bt_42"));
    EXPECT_EQ(entry(QStringLiteral("user:u7:bindingId")).toString(), QStringLiteral("velk.bt_42"));
    // With the entry gone, a write by either of the next two calls would bring it back. The second
    // differs only by a leading space, so the comparison has to come after the trimming.
    Local::infoDbRemove(QStringLiteral("user:u7:bindingId"));
    user.setBindingId(QStringLiteral("velk.bt_42"));
    user.setBindingId(QStringLiteral(" velk.bt_42"));
    EXPECT_FALSE(entry(QStringLiteral("user:u7:bindingId")).isValid());
    EXPECT_EQ(log.text().count(QStringLiteral("user binding id changed:velk.bt_42")), 1);

    // The type is decided by the part before the first underscore, so "velk.usb_x_y" counts as
    // "velk.usb", and an id without an underscore is taken whole. A part that is not known, even
    // the empty one of "_velk.bt", falls back to VSKey; only an empty id gives None.
    const struct {
        const char *binding;
        User::VelkType type;
    } rows[] = {
        {"", User::None},         {"velk.bt", User::VBKey},    {"velk.tf_1", User::VTKey},
        {"velk.usb_x_y", User::VUKey}, {"velk.sw_1", User::VSKey}, {"other_1", User::VSKey},
        {"_velk.bt", User::VSKey},
    };
    for (const auto &row : rows) {
        user.setBindingId(QString::fromUtf8(row.binding));
        EXPECT_EQ(user.velkType(), row.type) << row.binding;
    }

    // The peer picks its binding id, whole records of it: stored whole,
    // logged short.
    LogCapture huge;
    // Eight characters of prefix and 102400 letters make 102408, far beyond what one log line
    // should carry.
    const QString picked = QStringLiteral("velk.sw_") + QString(100 * 1024, QLatin1Char('b'));
    user.setBindingId(picked);
    EXPECT_EQ(entry(QStringLiteral("user:u7:bindingId")).toString(), picked);
    const QStringList lines = huge.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A single line means the change was logged once.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_LT(lines.first().size(), 700);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("user binding id changed:velk.sw_bbb")));
    // The shortened line names the full length, 102408, so a reader of the log can tell that text
    // was left out.
    EXPECT_TRUE(lines.first().contains(QString::number(picked.size())));
}

// Words match exactly, case included, and a word or number that is not known falls back to a fixed
// value instead of failing: "friend" gives Stranger, "On" gives false, "Male" gives Unknown, and
// both "linux" and platform number 7 give Android.
TEST_F(UserTest, WordConversions)
{
    EXPECT_EQ(User::userTypeStringByEnum(User::Friend), QStringLiteral("Friend"));
    EXPECT_EQ(User::userTypeStringByEnum(User::Stranger), QStringLiteral("Stranger"));
    EXPECT_EQ(User::userTypeEnumByString(QStringLiteral("friend")), User::Stranger);
    EXPECT_TRUE(User::switchBooleanByString(QStringLiteral("on")));
    EXPECT_FALSE(User::switchBooleanByString(QStringLiteral("On")));
    EXPECT_EQ(User::switchStringByBoolean(false), QStringLiteral("off"));
    EXPECT_EQ(User::genderEnumByVCardString(QStringLiteral("female")), User::Female);
    EXPECT_EQ(User::genderEnumByVCardString(QStringLiteral("Male")), User::Unknown);
    EXPECT_EQ(User::genderVCardStringByEnum(User::Unknown), QString());
    EXPECT_EQ(User::platformEnumByString(QStringLiteral("OSX")), User::OSX);
    EXPECT_EQ(User::platformEnumByString(QStringLiteral("linux")), User::Android);
    EXPECT_EQ(User::platformStringByEnum(User::WP), QStringLiteral("WP"));
    EXPECT_EQ(User::platformStringByEnum(User::Platform(7)), QStringLiteral("Android"));
}

// Fields present in the record replace the user's values and absent ones such as the remark are
// left alone. The two photo addresses go together: a thumbnail without an original empties the
// original. Switches arrive as booleans and become On or Off, so NoSet remains for what the server
// never sent.
TEST_F(UserTest, PublicRecordFillsPresentFieldsAndTheOwnSettings)
{
    UserPublicSyncResponse record;
    record.set_username("u1001");
    record.set_nickname("Li");
    record.set_sex(::Female);
    record.set_photo_thumb_url("thumb");  // the original is absent: it reads as ""
    record.set_app_plt(::Android);
    record.set_show_phone_switch(true);
    record.set_screenshot_punish(false);
    record.set_departmentid(12);
    record.set_label("[\"a\",\"b\"]");
    // This is the account's own id in the fixture, which is what lets the record reach the account
    // settings.
    User self(QStringLiteral("u1001"));
    self.setAvatarSrc(QStringLiteral("old"));
    self.setRemark(QStringLiteral("kept"));
    EXPECT_TRUE(self.parseUserPublicSyncResponse(&record));
    // A null record is accepted and answered with true; the checks below show that it leaves the
    // values of the first call in place.
    EXPECT_TRUE(self.parseUserPublicSyncResponse(nullptr));
    EXPECT_EQ(self.nickname(), QStringLiteral("Li"));
    EXPECT_EQ(self.gender(), User::Female);
    EXPECT_EQ(self.avatarThumb(), QStringLiteral("thumb"));
    EXPECT_EQ(self.avatarSrc(), QString());
    EXPECT_EQ(self.remark(), QStringLiteral("kept"));
    EXPECT_EQ(self.appPlt(), User::Android);
    EXPECT_EQ(self.showPhone(), Peer::On);
    EXPECT_EQ(self.screenshotPunish(), Peer::Off);
    EXPECT_EQ(self.departmentID(), 12u);
    // The label field is the text of a JSON array, which is taken apart into a list.
    EXPECT_EQ(self.labels(), (QStringList{"a", "b"}));
    EXPECT_EQ(settings_.showPhone, 1);
    EXPECT_EQ(settings_.screenshotPunish, 0);
    // The key went from "old" to "": the female picture is shown.
    EXPECT_EQ(TestPictures::what(self.avatarImage()), QString::fromLatin1(Xmpp::PeerPictures::kFemaleAvatar));

    TestAccountSettings others;
    // A second settings record replaces the fixture's. Its value of -1 means nothing was written
    // to it.
    Xmpp::setAccountSettingsRecord(&others);
    User friendUser(QStringLiteral("u2"));
    // The same record is used again with only the platform changed, so it still carries the phone
    // switch that must not reach the settings.
    record.set_app_plt(::Linux);
    friendUser.parseUserPublicSyncResponse(&record);
    EXPECT_EQ(others.showPhone, -1) << "only the account's own profile reaches its settings";
    EXPECT_EQ(friendUser.appPlt(), User::Linux);
}

TEST_F(UserTest, StrangerRecordFillsPresentFields)
{
    StrangerInfo record;
    record.set_username("u9");
    record.set_nickname("Zhou");
    record.set_photo_original_url("big");
    record.set_group("East");
    User user(QStringLiteral("u9"));
    // Set beforehand and absent from the record, so it shows that the parse does not clear what
    // was not sent.
    user.setLocation(QStringLiteral("kept"));
    user.parseStrangerInfo(record);
    EXPECT_EQ(user.nickname(), QStringLiteral("Zhou"));
    EXPECT_EQ(user.avatarSrc(), QStringLiteral("big"));
    EXPECT_EQ(user.departmentGroup(), QStringLiteral("East"));
    EXPECT_EQ(user.location(), QStringLiteral("kept"));
    // The picture already follows the new key, although this test never calls refreshAvatar
    // itself.
    EXPECT_EQ(TestPictures::what(user.avatarImage()), QStringLiteral("cloud:u9:big"));
}

// The merge takes what the other user has set and keeps the rest. A null string counts as not set,
// so the nickname Li survives, while an empty string that is not null is copied.
TEST_F(UserTest, MergingTakesTheOthersValuesAndPersistFlag)
{
    User stored(QStringLiteral("u7"));
    stored.setNickname(QStringLiteral("Li"));
    stored.setAlias(QStringLiteral("Boss"));
    stored.setLastMessage(QStringLiteral("m1"));
    stored.setFirstSeqNo(5);
    User fresh(QStringLiteral("u7"));
    // Cleared before the setters run: both users share the id u7, so a setter here would otherwise
    // write the very entry that is checked at the end.
    fresh.persist = false;
    fresh.setRemark(QString(""));  // set, though empty: copied
    fresh.setDuty(QStringLiteral("Lead"));
    fresh.setAlias(QStringLiteral("ignored"));
    stored.updateFrom(fresh);
    EXPECT_FALSE(stored.persist);
    EXPECT_EQ(stored.nickname(), QStringLiteral("Li"));
    EXPECT_EQ(stored.alias(), QStringLiteral("Boss")) << "alias is not merged";
    EXPECT_EQ(stored.remark(), QString(""));
    EXPECT_EQ(stored.duty(), QStringLiteral("Lead"));
    // The other user never had a last message or a sequence number, so these stay as they were.
    EXPECT_EQ(stored.lastMessage(), QStringLiteral("m1"));
    EXPECT_EQ(stored.firstSeqNo(), 5);
    // The entry would exist if the merge had written the duty while the stored user's own flag was
    // still set.
    EXPECT_FALSE(entry(QStringLiteral("user:u7:duty")).isValid()) << "the other's clear flag writes nothing";
}

TEST_F(UserTest, RestoreKeepsConstructorDefaultsOfEntriesNeverWritten)
{
    // These entries are put in directly, so the user below is filled by the restore alone and not
    // by earlier setter calls.
    Local::infoDbPut(QStringLiteral("user:u7:nickname"), QStringLiteral("Li"));
    Local::infoDbPut(QStringLiteral("user:u7:labels"), QStringList{"a", "b"});
    Local::infoDbPut(QStringLiteral("user:u7:gender"), int(User::Female));
    Local::infoDbPut(QStringLiteral("user:u7:showPhone"), int(Peer::On));
    User user(QStringLiteral("u7"));
    ASSERT_TRUE(user.loadAllProperties());
    EXPECT_TRUE(user.persist);
    EXPECT_EQ(user.nickname(), QStringLiteral("Li"));
    // No search name was stored; the restore has to derive it from the nickname.
    EXPECT_EQ(user.searchName(), QStringLiteral("li"));
    EXPECT_EQ(user.labels(), (QStringList{"a", "b"}));
    EXPECT_EQ(user.gender(), User::Female);
    EXPECT_EQ(user.showPhone(), Peer::On);
    // Neither switch has an entry, and a missing one must not be read as false: both keep the true
    // they were constructed with.
    EXPECT_TRUE(user.pushState());
    EXPECT_TRUE(user.publicSwitch());
    EXPECT_EQ(user.type(), User::Stranger);
    EXPECT_FALSE(entry(QStringLiteral("user:u7:pushState")).isValid()) << "a restore writes nothing";

    // With no entry at all under its id, the load reports false, which lets a caller tell an
    // unknown user from a restored one.
    User missing(QStringLiteral("u8"));
    EXPECT_FALSE(missing.loadAllProperties());
}

// A later version or a damaged entry may hold a number the enumeration does
// not have: the property stays as constructed, the other entries still load.
TEST_F(UserTest, RestoreSkipsEnumerationNumbersTheTypeDoesNotHave)
{
    Local::infoDbPut(QStringLiteral("user:u7:nickname"), QStringLiteral("Li"));
    // Four numbers outside their enumerations, one of them negative, stand among valid entries.
    // The valid ones stored after them show that a bad entry does not end the load.
    Local::infoDbPut(QStringLiteral("user:u7:type"), 2);
    Local::infoDbPut(QStringLiteral("user:u7:gender"), -1);
    Local::infoDbPut(QStringLiteral("user:u7:appPlt"), 9);
    Local::infoDbPut(QStringLiteral("user:u7:showPhone"), 3);
    Local::infoDbPut(QStringLiteral("user:u7:screenshotPunish"), int(Peer::Off));
    Local::infoDbPut(QStringLiteral("user:u7:duty"), QStringLiteral("engineer"));
    User user(QStringLiteral("u7"));
    ASSERT_TRUE(user.loadAllProperties());
    EXPECT_EQ(user.type(), User::Stranger);
    EXPECT_EQ(user.gender(), User::Unknown);
    EXPECT_EQ(user.appPlt(), User::iOS);
    EXPECT_EQ(user.showPhone(), Peer::NoSet);
    EXPECT_EQ(user.screenshotPunish(), Peer::Off);
    EXPECT_EQ(user.duty(), QStringLiteral("engineer"));

    // The enumeration's own names still read.
    Local::infoDbPut(QStringLiteral("user:u7:gender"), QStringLiteral("Female"));
    // A new object starts from the Unknown default again, so Female can only have come from the
    // stored word.
    User named(QStringLiteral("u7"));
    ASSERT_TRUE(named.loadAllProperties());
    EXPECT_EQ(named.gender(), User::Female);
}

// Follows the picture from blank, through the stock picture for the gender, to the cloud picture
// for a key, and counts the photo signals on the way.
TEST_F(UserTest, PicturesByKeyAndGender)
{
    User user(QStringLiteral("u7"));
    EXPECT_TRUE(Xmpp::PeerPictures::isBlank(user.avatarImage()));
    QSignalSpy photos(Xmpp::PeerNotifier::instance(), &Xmpp::PeerNotifier::peerPhotoChanged);
    // First paint: an unchanged key fills the blank picture silently.
    EXPECT_EQ(TestPictures::what(user.currentAvatar()), QString::fromLatin1(Xmpp::PeerPictures::kMaleAvatar));
    EXPECT_EQ(photos.count(), 0);
    // The gender is changed without a photo signal: the count of one below belongs to the new key
    // alone.
    user.setGender(User::Female);
    // The old key has to be saved before the setter replaces it, because refreshAvatar is told
    // what the key was before the change.
    const QString old = user.avatarSrc();
    user.setAvatarSrc(QStringLiteral("k1"));
    user.refreshAvatar(old);
    EXPECT_EQ(TestPictures::what(user.currentAvatar()), QStringLiteral("cloud:u7:k1"));
    EXPECT_EQ(photos.count(), 1);
    // One cloud picture per (id, key), however many ask.
    User twin(QStringLiteral("u7"));
    twin.setAvatarSrc(QStringLiteral("k1"));
    // Equal pointers mean both users share one picture object, and the counter confirms that it
    // was made once.
    EXPECT_EQ(twin.currentAvatar(), user.currentAvatar());
    EXPECT_EQ(pictures_.cloudMade.load(), 1);

    // Pictures nobody holds leave the cache again.
    for (int i = 0; i < 1000; ++i)
        Xmpp::PeerPictures::cloud(QStringLiteral("u7"), QStringLiteral("once-%1").arg(i));
    // A thousand pictures were asked for and dropped at once, so the cache must have let most of
    // them go. The one for k1 is held by both users and has to outlive that.
    EXPECT_LE(Xmpp::PeerPictures::cachedCloudPictures(), 300);
    EXPECT_EQ(twin.currentAvatar(), user.currentAvatar()) << "a held picture stays";
}

// The as-functions give the object itself for a matching kind and null for the others, so callers
// can use them as a test and a cast in one.
TEST_F(UserTest, KindsAndSelf)
{
    User user(QStringLiteral("u1001"));
    User service(QStringLiteral("customerservice"));
    Xmpp::Group group(QStringLiteral("u1_2"));
    EXPECT_TRUE(user.isSelf());
    // An account for customer service is still a user; only the id sets it apart.
    EXPECT_FALSE(service.isSelf());
    EXPECT_TRUE(service.isCustomerService());
    EXPECT_EQ(user.asUser(), &user);
    EXPECT_EQ(group.asUser(), nullptr);
    EXPECT_EQ(service.asUser(), &service);
    EXPECT_EQ(group.asGroup(), &group);
    EXPECT_EQ(user.asGroup(), nullptr);
    EXPECT_EQ(user.asBot(), nullptr);
    // The class decides the kind and not the id: a group with the service's id does not become a
    // user.
    Xmpp::Group namedLikeService(QStringLiteral("customerservice"));
    EXPECT_EQ(namedLikeService.asUser(), nullptr);
    EXPECT_EQ(user.link()->peerId(), QStringLiteral("u1001"));
    EXPECT_EQ(user.link()->typeName(), QStringLiteral("PeerLink"));
}

TEST_F(UserTest, NotifierIsSilentWithoutListenersAndQueuesFromWorkers)
{
    User user(QStringLiteral("u7"));
    int heard = 0;
    // Changed and processed before the connection is made, so this earlier change must not reach
    // the listener later.
    user.setNickname(QStringLiteral("before anyone listens"));
    QCoreApplication::processEvents();
    auto connection = QObject::connect(Xmpp::PeerNotifier::instance(), &Xmpp::PeerNotifier::peerNameChanged,
                                       [&](Xmpp::Peer *peer) {
                                           // The change is made on the worker, but the listener
                                           // has to run on the GUI thread, where touching widgets
                                           // is allowed.
                                           EXPECT_EQ(QThread::currentThread(), qApp->thread());
                                           EXPECT_EQ(peer, &user);
                                           ++heard;
                                       });
    EXPECT_EQ(heard, 0);
    QThread *worker = QThread::create([&] { user.setNickname(QStringLiteral("from a worker")); });
    worker->start();
    // Waiting for the thread does not process events, so the signal is still in the queue when the
    // next check runs. The user has to outlive it, because the signal carries a pointer to the
    // user.
    worker->wait();
    delete worker;
    EXPECT_EQ(heard, 0) << "queued to the GUI thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 1);
    // The listener refers to locals of this test and the notifier outlives them, so the connection
    // must end here.
    QObject::disconnect(connection);
}

// beginHistoryRequest sets the flag and returns true only if it was clear, so one caller wins and
// the rest are refused until endHistoryRequest clears it. A request that ends without that call
// would block the later ones.
TEST_F(UserTest, HistoryRequestFlagIsTakenOnce)
{
    User user(QStringLiteral("u7"));
    EXPECT_TRUE(user.beginHistoryRequest());
    EXPECT_FALSE(user.beginHistoryRequest());
    EXPECT_TRUE(user.historyPending());
    user.endHistoryRequest();
    EXPECT_FALSE(user.historyPending());
    EXPECT_TRUE(user.beginHistoryRequest());
}

}  // namespace
