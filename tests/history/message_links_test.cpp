// The message links of votes, reviews, shares and articles, and the
// default avatars of peers and cards.

#include "media_recorders.h"
#include "style_test_support.h"

#include "gui/image.h"
#include "history/default_avatars.h"
#include "history/message_links.h"
#include "xmpp/model/user.h"

#include <gtest/gtest.h>

namespace {

class MessageLinks : public ::testing::Test {
protected:
    void SetUp() override {
        startStylesAt(k100);
        setMediaShell(&shell);
    }
    // The shell is registered by its address and is destroyed together with the fixture, so the
    // registration has to end first.
    void TearDown() override { setMediaShell(nullptr); }
    RecordingShell shell;
};

TEST_F(MessageLinks, EachLinkTellsItsKindByName) {
    const std::pair<std::shared_ptr<ITextLink>, const char*> links[] = {
        {std::make_shared<GroupVoteOpenLink>(QStringLiteral("u2_1"), 7), "GroupVoteOpenLink"},
        {std::make_shared<GroupReviewOpenLink>(QStringLiteral("u2_1"), 7), "GroupReviewOpenLink"},
        // The chat view treats a share like a vote.
        {std::make_shared<ShareMsgOpenLink>(QStringLiteral("https://news.tarno.test/a")), "GroupVoteOpenLink"},
        {std::make_shared<ChannelArticleOpenLink>(QStringLiteral("c1"), QStringLiteral("a1"), QString()),
         "ChannelArticleOpenLink"},
        {std::make_shared<FailedMsgResendLink>(QStringLiteral("u2"), QStringLiteral("m1")), "FailedMsgResendLink"},
        {std::make_shared<GroupReadStateLink>(QStringLiteral("u2_1"), QStringLiteral("m1")), "GroupReadStateLink"},
        {std::make_shared<PeerTextLink>(QStringLiteral("u2")), "PeerLink"},
    };
    for (const auto& [link, name] : links) {
        EXPECT_EQ(QString(link->type()), QString::fromLatin1(name));
        // qstrlen leaves out the terminating zero. A type whose size counted it, 9 for "PeerLink"
        // instead of 8, would fail here.
        EXPECT_EQ(link->type().size(), int(qstrlen(name)));
        // Without a main widget, nothing but a share acts.
        link->onClick(Qt::LeftButton);
    }
    // All seven links were clicked, and the share alone left a call.
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("shared https://news.tarno.test/a")});
    // A negative vote id is kept as given.
    EXPECT_EQ(GroupVoteOpenLink(QStringLiteral("u2_1"), -1).voteId(), -1);
}

TEST_F(MessageLinks, ASharedPageOpensOnlyAsAWebAddressOnTheLeftButton) {
    const struct {
        const char* address;
        const char* opened;  // null: nothing opens
    } cases[] = {
        {"  https://news.tarno.test/page?id=3  ", "https://news.tarno.test/page?id=3"},
        {"http://intranet.tarno.test", "http://intranet.tarno.test"},
        {"HTTPS://News.Tarno.Test/x", "https://news.tarno.test/x"},
        {"", nullptr},
        {"   ", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"tarnovelix://join?group=1", nullptr},
        {"https://", nullptr},
        {"https://bad host/", nullptr},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so that a call left by one address cannot count for the next.
        shell.calls.clear();
        ShareMsgOpenLink link(QString::fromUtf8(c.address));
        // These clicks come first, so that even an address that does open is shown to ignore the
        // other buttons.
        link.onClick(Qt::RightButton);
        link.onClick(Qt::MiddleButton);
        EXPECT_TRUE(shell.calls.isEmpty());
        link.onClick(Qt::LeftButton);
        const QStringList expected =
            c.opened ? QStringList{QStringLiteral("shared ") + QString::fromLatin1(c.opened)} : QStringList();
        EXPECT_EQ(shell.calls, expected) << c.address;
    }
}

TEST_F(MessageLinks, DefaultAvatarsByGenderAndKind) {
    Xmpp::User male(QStringLiteral("u3"));
    Xmpp::User female(QStringLiteral("u4"));
    Xmpp::User unknown(QStringLiteral("u5"));
    male.setGender(Xmpp::User::Male);
    female.setGender(Xmpp::User::Female);
    unknown.setGender(Xmpp::User::Unknown);
    // The pictures are compared by address, so equal means the same object. The plain 0 and 1
    // choose the overload taking a number, nullptr the one taking a user. An unknown gender, a
    // male one and a missing user all get picture 0.
    EXPECT_EQ(defaultUserAvatar(&unknown), defaultUserAvatar(0));
    EXPECT_EQ(defaultUserAvatar(&male), defaultUserAvatar(0));
    EXPECT_EQ(defaultUserAvatar(&female), defaultUserAvatar(1));
    EXPECT_EQ(defaultUserAvatar(nullptr), defaultUserAvatar(0));
    EXPECT_NE(defaultUserAvatar(0), defaultUserAvatar(1));
    Image* const all[] = {defaultUserAvatar(0), defaultUserAvatar(1), defaultGroupAvatar(), defaultChannelAvatar(),
                          defaultBotAvatar(),   defaultCardAvatar()};
    // The pointer is checked before its size is read, and every default picture measures 150 by
    // 150.
    for (Image* picture : all) {
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), 150);
        EXPECT_EQ(picture->height(), 150);
    }
    // One picture for every card, the same on each call.
    EXPECT_EQ(defaultCardAvatar(), defaultCardAvatar());
    EXPECT_EQ(defaultGroupAvatar(), defaultGroupAvatar());
}

}  // namespace
