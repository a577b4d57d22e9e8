/*
 * Checks the sentence shown for each kind of tips notice against a small fixed set of users and
 * groups. A table row is turned into tips content, then into JSON on a throwaway message, and
 * tipsMessageText reads it back from there, so the JSON form is covered on the way. Names depend
 * on the peer store filled in SetUp, on the chat the message belongs to and on who is signed in.
 * The last two tests cover names that look like text commands and a language text replaced at run
 * time.
 */
#include "store_fixture.h"

#include "lang/langkeys.h"
#include "lang/langtext.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/tipscontent.h"
#include "xmpp/store/tipstext.h"

using Xmpp::XmppPeerStorage;

namespace {

// The underscore in these ids is what makes textOf treat a chat as a group.
const QString kTeam = QStringLiteral("u2_1");
const QString kSolo = QStringLiteral("u5_5");
const QString kGone = QStringLiteral("u8_8");
// The name of the fixture's session; a notice that looks this id up shows "You" in its place.
const QString kMe = QStringLiteral("u1001");

// Rows are filled by position, so the order of the fields is part of the table. All but the last
// go into the content; the last names the chat.
struct Notice {
    int type;
    bool sw;
    QString source;
    QString sourceNick;
    QString target;
    QString targetNick;
    QString info;
    QString with;
};

// u2 "Anna" is "A in team" in the team, u3 "Bob" has no name of his own
// there, u7 "Gail" is "G in team"; the solo group holds only the signed-in
// user; the gone group is not held.
class TipsTextTest : public StoreTest {
protected:
    void SetUp() override {
        // Has to come first: it opens the databases and empties the peer store that the rest
        // fills.
        StoreTest::SetUp();
        // The first entry spells out the pair type, which fixes the element type for the shorter
        // ones after it.
        for (const auto& [id, nick] : {std::pair<QString, QString>("u2", "Anna"), {"u3", "Bob"}, {"u7", "Gail"}}) {
            Xmpp::User record(id);
            record.setNickname(nick);
            XmppPeerStorage::instance()->addUser(record, false);
        }
        Xmpp::Group team(kTeam);
        team.setNickname("team");
        team.setMembers({"u2", kMe, "u3", "u7"});
        // u3 is left out on purpose of the table: in the team it falls back to the user's own
        // nickname, "Bob".
        team.setMemberNicks({{"u2", "A in team"}, {"u7", "G in team"}});
        XmppPeerStorage::instance()->addGroup(team, false);
        Xmpp::Group solo(kSolo);
        solo.setNickname("solo");
        solo.setMembers({kMe});
        XmppPeerStorage::instance()->addGroup(solo, false);
    }

    static QString textOf(const Notice& notice) {
        Xmpp::TipsContent content;
        content.type = notice.type;
        content.sw = notice.sw;
        content.source = notice.source;
        content.sourceNick = notice.sourceNick;
        content.target = notice.target;
        content.targetNick = notice.targetNick;
        content.info = notice.info;
        Xmpp::Message message("tips-1");
        message.setType(Xmpp::Message::Tips);
        message.setWith(notice.with);
        // Goes by the id alone, so "u2" and "weather" are single chats, while "bot_helper" counts
        // as a group chat just as "u2_1" does.
        message.setChatType(notice.with.contains('_') ? Xmpp::Message::GroupChat : Xmpp::Message::SingleChat);
        message.setContent(content.toJson());
        return Xmpp::tipsMessageText(&message);
    }
};

TEST_F(TipsTextTest, EveryNoticeTypeWithTheBuiltInTexts) {
    // The team's members in their stored order, each under the name used in the team. The
    // signed-in user, second in that order, is left out.
    const QString members = "A in team,Bob,G in team";
    // 26 letters and ".txt" make 30 characters, the longest file name shown whole. One more
    // character and the name is cut to its first 28 with "..." added, so name31 ends in "1." and
    // then the three dots.
    const QString name30 = "abcdefghijklmnopqrstuvwxyz.txt";
    const QString name31 = "abcdefghijklmnopqrstuvwxyz1.txt";
    // A pair straddling the cut is left out whole.
    const QString pairAtCut = QString(27, 'p') + QString::fromUtf8("\xF0\x9F\x93\x84") + "tail.doc";
    // One letter less puts the pair at 26 and 27, inside the first 28 characters, so it is kept.
    const QString pairAfterCut = QString(26, 'p') + QString::fromUtf8("\xF0\x9F\x93\x84") + "tail.doc";
    // An id is looked up by chat: u2 is "A in team" in the team but "Anna" in a single chat, and
    // an unknown u404 leaves the name blank. Types 34, 35, 55, 57 and 59 take a nickname from the
    // notice itself, which is why u7 appears as "Mallory" and not as "G in team". Type 36 drops
    // the member list when nobody else is in the group. Type 55 has separate wordings for when the
    // signed-in user acts, is the target, or is neither. Type 51 shows its info as given, braces
    // included, minus the command character.
    const struct {
        Notice notice;
        QString expected;
    } cases[] = {
        {{10, false, "u2", "", "", "", "", kTeam}, "A in team has made a screen shot"},
        {{10, false, "u2", "", "", "", "", "u2"}, "Anna has made a screen shot"},
        {{10, false, kMe, "", "", "", "", kTeam}, "You has made a screen shot"},
        {{10, false, "u404", "", "", "", "", "u404"}, " has made a screen shot"},
        {{20, false, "u2", "", "", "", "", "u2"}, "Anna and you become friends, please feel free to chat:)"},
        {{30, false, "u3", "", "", "", "", kTeam}, "You are invited to join in this group by Bob, there is: " + members},
        {{30, false, "u3", "", "", "", "", kSolo}, ""},
        {{30, false, "u3", "", "", "", "", kGone}, ""},
        {{31, false, "", "", "", "", "", kTeam}, "You you are approved to join in this group, there is: " + members},
        {{31, false, "", "", "", "", "", kSolo}, ""},
        {{31, false, "", "", "", "", "", kGone}, ""},
        {{32, false, kMe, "", "u7", "", "", kTeam}, "You invite G in team to join in this group"},
        {{32, false, "u2", "", "u7", "", "", kTeam}, "A in team invite G in team to join in this group"},
        {{33, false, "u3", "", "u2", "", "", kTeam}, "Bob approved A in team to join in this group"},
        {{33, false, kMe, "", "u2", "", "", kTeam}, "You approved A in team to join in this group"},
        {{34, false, "", "Eve", "", "Zed", "", kTeam}, "Eve has left from this group"},
        {{35, false, "", "Eve", "", "Zed", "", kTeam}, "Zed has kicked out of this group"},
        {{36, false, "", "", "", "", "", kTeam}, "You created this new group, there is: " + members},
        {{36, false, "", "", "", "", "", kSolo}, "You created this new group"},
        {{36, false, "", "", "", "", "", kGone}, ""},
        {{40, false, kMe, "", "u7", "", "", kTeam}, "You has migrated this group owner to G in team"},
        {{40, false, "u2", "", kMe, "", "", kTeam}, "A in team has migrated this group owner to You"},
        {{41, false, "u3", "", "", "", "", kTeam}, "Bob has changed the group name"},
        {{42, true, "u3", "", "", "", "", kTeam}, "Bob has changed the group news"},
        {{43, false, kMe, "", "", "", "", kTeam}, "You has changed the group avatar"},
        {{44, false, "u7", "", "", "", "", kTeam}, "G in team has changed the group Velk ID"},
        {{45, true, "u3", "", "", "", "", kTeam}, "Bob has opened the group screenshot punish"},
        {{45, false, "u3", "", "", "", "", kTeam}, "Bob has closed the group screenshot punish"},
        {{46, true, "u3", "", "", "", "", kTeam}, "Bob has opened the group forbidden mode"},
        {{46, false, "u3", "", "", "", "", kTeam}, "Bob has closed the group forbidden mode"},
        {{47, true, "u3", "", "", "", "", kTeam}, "Bob has opened the group audio only mode"},
        {{47, false, "u3", "", "", "", "", kTeam}, "Bob has closed the group audio only mode"},
        {{48, true, "u3", "", "", "", "", kTeam}, "Bob has opened the group public switch"},
        {{48, false, "u3", "", "", "", "", kTeam}, "Bob has closed the group public switch"},
        {{49, true, "u3", "", "", "", "", kTeam}, "Bob has opened the group velkid or nickname searchable switch"},
        {{49, false, "u3", "", "", "", "", kTeam}, "Bob has closed the group velkid or nickname searchable switch"},
        {{50, true, "u3", "", "", "", "", kTeam}, "Bob has opened group member sends attention message"},
        {{50, false, "u3", "", "", "", "", kTeam}, "Bob has closed group member sends attention message"},
        {{51, false, "u3", "", "", "", "Anything {owner} at all", kTeam}, "Anything {owner} at all"},
        {{51, false, "", "", "", "", "Not\x10 a command", kTeam}, "Not a command"},
        {{52, false, "", "", "", "", name30, kTeam}, "file " + name30 + " send failed"},
        {{52, false, "", "", "", "", name31, kTeam}, "file abcdefghijklmnopqrstuvwxyz1.... send failed"},
        {{53, false, "", "", "", "", pairAtCut, "u2"}, "file " + QString(27, 'p') + "... send succeed"},
        {{54, false, "", "", "", "", pairAfterCut, "u2"}, "file " + pairAfterCut.left(28) + "... received"},
        {{54, false, "", "", "", "", "", "u2"}, "file  received"},
        {{55, true, kMe, "", "u7", "Mallory", "", kTeam}, "You has hire Mallory as manager"},
        {{55, false, kMe, "", "u7", "Mallory", "", kTeam}, "You has remove Mallory from manager"},
        {{55, true, "u2", "", kMe, "Me", "", kTeam}, "You hired as manager"},
        {{55, false, "u2", "", "u7", "Mallory", "", kTeam}, "Mallory removed from manager"},
        {{56, true, "u3", "", "", "", "", kTeam}, "Bob has opened the group auto request agree"},
        {{56, false, "u3", "", "", "", "", kTeam}, "Bob has closed the group auto request agree"},
        {{57, false, "", "Weather", "", "", "", "weather"}, "Subscribe channel \u300cWeather\u300d succeed"},
        {{58, true, "u3", "", "", "", "", kTeam}, "Bob has opened the group remote destroy"},
        {{58, false, "u3", "", "", "", "", kTeam}, "Bob has closed the group remote destroy"},
        {{59, false, "", "Helper", "", "", "", "bot_helper"}, "Subscribe bot \u300cHelper\u300d succeed"},
        {{0, true, "u3", "Eve", "u7", "Zed", "info", kTeam}, ""},
        {{11, true, "u3", "Eve", "u7", "Zed", "info", kTeam}, ""},
        {{60, true, "u3", "Eve", "u7", "Zed", "info", kTeam}, ""},
        {{-45, true, "u3", "Eve", "u7", "Zed", "info", kTeam}, ""},
    };
    // The rows carry no names, so a failure prints type, switch and chat to find the one meant.
    // The comparison is word for word, grammar included.
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(c.notice).toStdString(), c.expected.toStdString()) << "type " << c.notice.type << " sw " << c.notice.sw << " in "
                                                << qPrintable(c.notice.with);
    }
    // A null message is accepted too.
    EXPECT_EQ(Xmpp::tipsMessageText(nullptr), "");
}

TEST_F(TipsTextTest, NamesAreFilledAsPlainTextInOnePass) {
    // A name carrying a placeholder, and the command opener that would start
    // one, shows as the text it is: no other name lands in it.
    const QString placeholder = QString(QChar(0x10)) + QChar(0x20) + QChar(0x20 + lt_others) + QChar(0x10);
    Xmpp::User record("u3");
    record.setNickname("Bob" + placeholder);
    // u3 is already held from SetUp. Setting the nickname on the returned record as well makes
    // sure the held one carries it, whatever adding a known user does with the new value.
    XmppPeerStorage::instance()->addUser(record, false)->setNickname("Bob" + placeholder);
    const QString text = textOf({30, false, "u3", "", "", "", "", kTeam});
    // One hit comes from the real member list; a second would mean the placeholder inside the name
    // had been filled too.
    EXPECT_EQ(text.count("A in team"), 1) << qPrintable(text);
    EXPECT_FALSE(text.contains(QChar(0x10)));
    EXPECT_TRUE(text.startsWith("You are invited to join in this group by Bob")) << qPrintable(text);
    // The hex escape ends at the brace because that is no hex digit; a letter from a to f right
    // after it would become part of the escape. The character is dropped and the braces stay plain
    // text.
    EXPECT_EQ(textOf({34, false, "", "Eve\x10{someone}", "", "", "", kTeam}), "Eve{someone} has left from this group");
}

TEST_F(TipsTextTest, AnApplicationTheSignedInUserApprovedHasItsOwnText) {
    // Language texts are shared by the whole process, so the built-in one is kept to be put back
    // at the end. The checks in between use EXPECT, which lets the test reach that last line even
    // when one fails.
    const QString builtin = langText(lng_tips_someone_join_group_by_application_from_you__tagged);
    ASSERT_TRUE(langFeedValue(lng_tips_someone_join_group_by_application_from_you__tagged, "you let in someone"));
    // The same type 33 picks its text by who approved: the replaced text shows up for the
    // signed-in user, while an approval by u3 still uses the other one.
    EXPECT_EQ(textOf({33, false, kMe, "", "u2", "", "", kTeam}), "you let in someone");
    EXPECT_EQ(textOf({33, false, "u3", "", "u2", "", "", kTeam}), "Bob approved A in team to join in this group");
    langFeedValue(lng_tips_someone_join_group_by_application_from_you__tagged, builtin);
}

}  // namespace
