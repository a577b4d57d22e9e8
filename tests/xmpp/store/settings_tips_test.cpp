/*
 * Exercises how account settings and tips notices are stored, read back and created. The settings
 * tests go through the cached record that userSetting hands out, the info database entry behind
 * it, and the byte layout between the two; a server map is a second way in. The tips tests check
 * the JSON form on its own, then let the message store build messages that carry it. The cache and
 * the database are shared by the whole process, so tests that touch them run on a fixture and ask
 * for a reload before trusting a record.
 */
#include "message_fixture.h"

#include "storage/localdatabase.h"
#include "support/log_capture.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/tipscontent.h"
#include "xmpp/store/usersettings.h"

using Xmpp::UserSettings;

namespace {

// The session name and the domain set by the fixture, joined. It is also the tail of the database
// key, so it has to match the account that the fixture opens.
const QString kAddress = QStringLiteral("u1001@tarnovelix.test");

TEST_F(StoreTest, SettingsOfAFreshAccountAreTheDefaults)
{
    EXPECT_EQ(Xmpp::currentUserJid(), kAddress);
    // The reload flag matters here: a record cached by an earlier test in the same process would
    // otherwise be returned in place of the defaults.
    const UserSettings &settings = Xmpp::userSetting(kAddress, true);
    EXPECT_EQ(settings.appLock, 0);
    EXPECT_TRUE(settings.sendRecvReadReceipts);
    EXPECT_TRUE(settings.sendDestroyReceipts);
    EXPECT_TRUE(settings.showReceiptsLabel);
    EXPECT_TRUE(settings.searchMeByVelkId);
    EXPECT_FALSE(settings.publicSwitch);
}

TEST_F(StoreTest, SettingsKeepTheirByteOrderAndReadBackAfterARestart)
{
    // This is a reference to the cached record itself. The assignments below change it in place,
    // and setUserSetting then needs just the address to write it out.
    UserSettings &settings = Xmpp::userSetting(kAddress, true);
    settings.sendDestroyReceipts = false;
    settings.sendRecvReadReceipts = true;
    settings.appLock = 3;
    settings.appLockPattern = QStringLiteral("Z");
    settings.privateConfigText = QStringLiteral("not stored");
    Xmpp::setUserSetting(kAddress);

    // Two flags, the lock mode, the pattern as a QString, then ten flags
    // with the destroy receipts before the read receipts.
    const QByteArray stored = Local::infoDbGet(QStringLiteral("user:settings:") + kAddress).toByteArray();
    // The value is 22 bytes: 2 flags, 4 for the lock mode, 4 + 2 for the pattern (byte length 2,
    // then 005a for "Z"), and 10 flags. Moving a field would make entries already on disk read
    // back wrongly.
    EXPECT_EQ(stored.toHex(), QByteArray("0000" "00000003" "00000002005a" "00000000" "010101" "00" "0101"));

    restart();
    // Without reload the cached record stands even though the entry changed.
    Local::infoDbPut(QStringLiteral("user:settings:") + kAddress, UserSettings().toStored());
    // The 3 also shows that the settings cache outlives restart(): the entry now holds defaults,
    // so a fresh read would give 0.
    EXPECT_EQ(Xmpp::userSetting(kAddress).appLock, 3);
    // The defaults written above have replaced the entry, so the saved bytes go back before the
    // reload.
    ASSERT_TRUE(Local::infoDbPut(QStringLiteral("user:settings:") + kAddress, stored));
    const UserSettings &read = Xmpp::userSetting(kAddress, true);
    EXPECT_FALSE(read.sendDestroyReceipts);
    EXPECT_TRUE(read.sendRecvReadReceipts);
    EXPECT_EQ(read.appLockPattern, QStringLiteral("Z"));
    // The text was set on the cached record before saving; finding it gone shows that a reload
    // replaces the whole record and does not merge into it.
    EXPECT_TRUE(read.privateConfigText.isEmpty());

    // A shorter value: the missing flags read as false.
    const UserSettings shortened = UserSettings::fromStored(stored.left(10));
    // Ten bytes end right after the pattern's length word. The lock mode is complete, the pattern
    // announces 2 bytes that are not there and comes out empty, and searchMeByVelkId is false
    // although a fresh record has it true.
    EXPECT_EQ(shortened.appLock, 3);
    EXPECT_TRUE(shortened.appLockPattern.isEmpty());
    EXPECT_FALSE(shortened.searchMeByVelkId);
}

TEST(UserSettings, ServerMapSetsOnlyTheFieldsItNames)
{
    UserSettings settings;
    settings.applyServerMap({{QStringLiteral("publicSwitch"), QStringLiteral("on")},
                             {QStringLiteral("appLock"), QStringLiteral("pattern")}});
    EXPECT_TRUE(settings.publicSwitch);
    EXPECT_EQ(settings.appLock, 3);
    EXPECT_TRUE(settings.sendRecvReadReceipts);
    // Switch texts are matched with case: "on" sets a flag, while "ON" counts as off and clears
    // one that was true.
    settings.applyServerMap({{QStringLiteral("appLock"), QStringLiteral("close")},
                             {QStringLiteral("sendRecvReadReceipts"), QStringLiteral("ON")}});
    EXPECT_EQ(settings.appLock, 0);
    EXPECT_FALSE(settings.sendRecvReadReceipts);
    for (const auto &mode : {std::make_pair("vbkey", 2), std::make_pair("touchid", 1), std::make_pair("", 0)})
        EXPECT_EQ(UserSettings::appLockModeFromText(QString::fromLatin1(mode.first)), mode.second);
}

TEST(TipsContent, ReadsWhatItWritesAndDefaultsWhatIsMissing)
{
    Xmpp::TipsContent empty;
    EXPECT_TRUE(empty.fromJson(QString()));
    EXPECT_EQ(empty.type, 0);
    EXPECT_TRUE(empty.source.isEmpty());
    EXPECT_FALSE(empty.sw);

    Xmpp::TipsContent content;
    content.type = 12;
    content.source = QStringLiteral("u2");
    content.targetNick = QStringLiteral("Zoë");
    content.sw = true;
    const QString json = content.toJson();
    // Keys come out in alphabetical order with no spaces, unset fields are written too, and
    // non-ASCII letters are kept as they are.
    EXPECT_EQ(json, QStringLiteral("{\"info\":\"\",\"source\":\"u2\",\"sourceNick\":\"\",\"sw\":true,\"target\":\"\","
                                   "\"targetNick\":\"Zoë\",\"type\":12}"));
    Xmpp::TipsContent back;
    back.fromJson(json);
    EXPECT_EQ(back.type, 12);
    EXPECT_EQ(back.targetNick, QStringLiteral("Zoë"));
    EXPECT_TRUE(back.sw);

    // A type that is no whole number within int range falls back to 0, be it a fraction, a string
    // or 1e12. Even text that does not parse returns true, so the result of fromJson does not tell
    // whether the input was usable.
    for (const char *odd : {"[1]", "{\"type\":1.5}", "{\"type\":\"3\"}", "{\"type\":1e12}", "not json"}) {
        Xmpp::TipsContent read;
        EXPECT_TRUE(read.fromJson(QString::fromLatin1(odd)));
        EXPECT_EQ(read.type, 0) << odd;
    }
}

TEST_F(MessageStoreTest, TipsMessagesAreRefusedTwiceOrWithoutTypeAndOtherwiseLinked)
{
    add(QStringLiteral("t10"), QStringLiteral("u2"), 10, 1);
    // Has to exist before the refused calls, since their log lines are checked below.
    LogCapture log;
    EXPECT_EQ(messages()->createTipsMessage(QStringLiteral("u2"), 0, QStringLiteral("tip0"), {}, {}, {}, {}, false, {},
                                            {}, {}),
              nullptr);
    EXPECT_EQ(messages()->createTipsMessage(QString(), 5, QStringLiteral("tip0"), {}, {}, {}, {}, false, {}, {}, {}),
              nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("invalid peer or tips type for msg creation")));

    Xmpp::Message *tips = messages()->createTipsMessage(QStringLiteral("u2"), 5, QStringLiteral("tip1"),
                                                        QStringLiteral("u3"), QStringLiteral("Bo"), {}, {}, true,
                                                        QStringLiteral("file.txt"), QString(), QString());
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->type(), Xmpp::Message::Tips);
    EXPECT_EQ(tips->dir(), Xmpp::Message::Send);
    EXPECT_TRUE(tips->security());
    EXPECT_TRUE(tips->src().isEmpty());
    EXPECT_FALSE(tips->timestamp().isEmpty());
    EXPECT_EQ(tips->seqNo(), 0u);
    Xmpp::TipsContent content;
    content.fromJson(tips->content());
    EXPECT_EQ(content.info, QStringLiteral("file.txt"));
    // History lists the newest first. The tip was given no time, so it gets one of its own and
    // lands ahead of t10, while its number stays 0.
    EXPECT_EQ(history(QStringLiteral("u2")), (QStringList{QStringLiteral("tip1"), QStringLiteral("t10")}));

    // The id alone makes it a duplicate: the other arguments differ from the first call, and the
    // chat is left as it was.
    EXPECT_EQ(messages()->createTipsMessage(QStringLiteral("u2"), 5, QStringLiteral("tip1"), {}, {}, {}, {}, false, {},
                                            {}, {}),
              nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("duplicate tips message")));
    EXPECT_EQ(history(QStringLiteral("u2")), (QStringList{QStringLiteral("tip1"), QStringLiteral("t10")}));

    // With time and number it is placed by time, even for a stranger's chat.
    Xmpp::Message *dated = messages()->createTipsMessage(QStringLiteral("u3"), 7, QStringLiteral("tip2"), {}, {}, {},
                                                         {}, false, {}, QStringLiteral("5"), QStringLiteral("9"));
    ASSERT_NE(dated, nullptr);
    EXPECT_EQ(dated->seqNo(), 9u);
    EXPECT_EQ(messages()->messageBySeq(QStringLiteral("u3"), 9), dated);
    EXPECT_EQ(history(QStringLiteral("u3")), QStringList{QStringLiteral("tip2")});
}

}  // namespace
