/*
 * Checks how channel and bot records are read from protobuf, stored as entries and merged into a
 * peer that is already held. For a merge, a second object with the same id is filled with persist
 * off and handed to updateFrom of the stored one. What the merge leaves alone matters as much as
 * what it changes: the end of the chat and the public id must survive. Pictures are checked by the
 * name TestPictures gives them and by counting the notifier's signals.
 */
#include "peer_fixture.h"

#include "protobuf/velkchat.pb.h"
#include "storage/localdatabase.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/peernotifier.h"

#include <QSignalSpy>

using Xmpp::Bot;
using Xmpp::Channel;
using Xmpp::Peer;

namespace {

class ChannelBotTest : public PeerTest
{
protected:
    // The notifier is shared by all peers, so this counts picture changes of any of them. The
    // fixture is built anew for each test, and the count with it.
    QSignalSpy photos_{Xmpp::PeerNotifier::instance(), &Xmpp::PeerNotifier::peerPhotoChanged};
};

// Carries neither a picture nor a public id; the first test depends on both being absent.
ChannelInfo channelRecord()
{
    ChannelInfo record;
    record.set_versioncode(3);
    record.set_inner_id("c1");
    record.set_name("News");
    record.set_organization("Org");
    record.set_manager("u5");
    record.set_create_time(10);
    record.set_update_time(20);
    return record;
}

TEST_F(ChannelBotTest, ChannelRecordWithoutPictureShowsTheDefaultAndKeepsThePublicId)
{
    Channel channel(QStringLiteral("c1"));
    channel.setVelkId(QStringLiteral("news-id"));
    channel.setTitleImgKey(QStringLiteral("k1"));
    EXPECT_EQ(TestPictures::what(channel.avatarImage()), QStringLiteral("cloud:c1:k1"));
    // Drops what the setup raised, so the single signal counted below belongs to parseChannelInfo.
    photos_.clear();
    channel.parseChannelInfo(channelRecord());
    // The two absent values are treated differently: a missing picture clears the key and brings
    // back the default avatar, while a missing public id leaves the earlier one in place.
    EXPECT_EQ(channel.titleImgKey(), QString());
    EXPECT_EQ(TestPictures::what(channel.avatarImage()), QString::fromLatin1(Xmpp::PeerPictures::kChannelAvatar));
    EXPECT_EQ(photos_.count(), 1);
    EXPECT_EQ(channel.velkId(), QStringLiteral("news-id"));
    EXPECT_EQ(channel.fullName(), QStringLiteral("News"));
    EXPECT_EQ(channel.createTime(), 10u);
    EXPECT_EQ(entry(QStringLiteral("channel:c1:organization")).toString(), QStringLiteral("Org"));
    EXPECT_EQ(channel.screenshotPunish(), Peer::Off);
    // Off is only the value read when nothing is stored; parsing the record must not write an
    // entry for it.
    EXPECT_FALSE(entry(QStringLiteral("channel:c1:screenshotSwitch")).isValid());
}

TEST_F(ChannelBotTest, ChannelMergeOverwritesEvenWithEmptyValues)
{
    Channel stored(QStringLiteral("c1"));
    stored.setLastMessage(QStringLiteral("m1"));
    stored.setVelkId(QStringLiteral("kept"));
    stored.setFirstSeqNo(4);
    Channel fresh(QStringLiteral("c1"));
    // This object only carries values to the merge. Its flag must not travel along, or the stored
    // channel would stop saving.
    fresh.persist = false;
    fresh.setNickname(QStringLiteral("News"));
    // A channel has push on unless told otherwise, as the restored one below shows, so false in
    // the stored channel can only come from the merge.
    fresh.setPushState(false);
    stored.updateFrom(fresh);
    EXPECT_TRUE(stored.persist) << "a channel keeps its own flag";
    // The record knows nothing of the chat: the end of the held chain stays.
    EXPECT_EQ(stored.lastMessage(), QStringLiteral("m1"));
    EXPECT_EQ(stored.velkId(), QStringLiteral("kept"));
    EXPECT_EQ(stored.firstSeqNo(), 4);
    EXPECT_FALSE(stored.pushState());
    EXPECT_EQ(entry(QStringLiteral("channel:c1:nickname")).toString(), QStringLiteral("News"));
}

TEST_F(ChannelBotTest, RestoredChannelRefreshesItsPictureAndKeepsPushState)
{
    // The entries are there before the object is, as after a restart. None is put for the push
    // state, so loading has to leave it on.
    Local::infoDbPut(QStringLiteral("channel:c1:nickname"), QStringLiteral("News"));
    Local::infoDbPut(QStringLiteral("channel:c1:titleImgKey"), QStringLiteral("k2"));
    Channel channel(QStringLiteral("c1"));
    ASSERT_TRUE(channel.loadAllProperties());
    EXPECT_TRUE(channel.pushState());
    // Loading must renew the picture as well as the key; otherwise the channel would show the
    // default avatar until its next change.
    EXPECT_EQ(TestPictures::what(channel.avatarImage()), QStringLiteral("cloud:c1:k2"));
}

BotInfo botRecord()
{
    BotInfo record;
    record.set_versioncode(5);
    record.set_inner_id("b1");
    record.set_name("Helper");
    record.set_create_time(1);
    record.set_update_time(2);
    return record;
}

TEST_F(ChannelBotTest, BotMenuIsCompactJsonInRecordOrder)
{
    // No items give an empty text, not an empty array. Items keep the order of the record, while
    // the keys inside each follow the alphabet. An item without a type is written with type 0, as
    // Ask shows.
    const struct {
        std::vector<std::tuple<const char *, int, const char *>> items;  // name, type (-1 absent), content
        const char *json;
    } rows[] = {
        {{}, ""},
        {{{"Help", BotMenuTypeURL, "h"}}, R"([{"content":"h","name":"Help","type":0}])"},
        {{{"Ask", -1, "a b"}, {"Say", BotMenuTypeText, "\xe4\xbd\xa0"}},
         "[{\"content\":\"a b\",\"name\":\"Ask\",\"type\":0},{\"content\":\"\xe4\xbd\xa0\",\"name\":\"Say\",\"type\":1}]"},
    };
    for (const auto &row : rows) {
        BotInfo record = botRecord();
        for (const auto &[name, type, content] : row.items) {
            BotMenuItem *item = record.add_menu();
            item->set_name(name);
            item->set_content(content);
            // Leaves the field really unset for -1, so the parser meets an absent type and not a
            // number.
            if (type >= 0)
                item->set_type(BotMenuType(type));
        }
        Bot bot(QStringLiteral("b1"));
        EXPECT_TRUE(bot.parseBotInfo(record));
        // Compared as UTF-8 bytes, which also shows that text outside ASCII is written as it is
        // and not as escapes.
        EXPECT_EQ(bot.menuITemsJsonData().toUtf8(), QByteArray(row.json));
    }
}

TEST_F(ChannelBotTest, BotMergeFollowsTheVersion)
{
    Bot stored(QStringLiteral("b1"));
    stored.parseBotInfo(botRecord());
    stored.setVelkId(QStringLiteral("kept"));
    stored.setLastMessage(QStringLiteral("m1"));
    EXPECT_EQ(stored.screenshotPunish(), Peer::Off);
    EXPECT_TRUE(stored.pushState());

    Bot older(QStringLiteral("b1"));
    older.persist = false;
    BotInfo oldRecord = botRecord();
    // Version 4 against the stored 5: the merge is refused and the name stays Helper.
    oldRecord.set_versioncode(4);
    oldRecord.set_name("Old");
    older.parseBotInfo(oldRecord);
    EXPECT_FALSE(stored.updateFrom(older));
    EXPECT_EQ(stored.nickname(), QStringLiteral("Helper"));

    // The higher version 9 does not help, because the id differs.
    Bot other(QStringLiteral("b2"));
    other.setVersioncode(9);
    EXPECT_FALSE(stored.updateFrom(other));

    // An equal version is enough: 5 against 5 is merged, so a new name arrives even when the
    // version has not moved.
    Bot same(QStringLiteral("b1"));
    same.persist = false;
    BotInfo sameRecord = botRecord();
    sameRecord.set_name("Renamed");
    same.parseBotInfo(sameRecord);
    EXPECT_TRUE(stored.updateFrom(same));
    EXPECT_EQ(stored.nickname(), QStringLiteral("Renamed"));
    EXPECT_EQ(stored.velkId(), QStringLiteral("kept"));
    EXPECT_EQ(stored.lastMessage(), QStringLiteral("m1"));
    EXPECT_EQ(entry(QStringLiteral("bot:b1:nickname")).toString(), QStringLiteral("Renamed"));
}

TEST_F(ChannelBotTest, SettingTheSamePictureKeyIsSilent)
{
    Bot bot(QStringLiteral("b1"));
    bot.setTitleImgKey(QStringLiteral("k1"));
    EXPECT_EQ(photos_.count(), 1);
    bot.setTitleImgKey(QStringLiteral("k1"));
    EXPECT_EQ(photos_.count(), 1);
    Bot plain(QStringLiteral("b2"));
    // The key was empty already, so there is no signal, but the call still has to give the bot its
    // default picture.
    plain.setTitleImgKey(QString());
    EXPECT_EQ(photos_.count(), 1) << "an unchanged empty key fills the blank picture silently";
    EXPECT_EQ(TestPictures::what(plain.avatarImage()), QString::fromLatin1(Xmpp::PeerPictures::kBotAvatar));
}

}  // namespace
