// The chat's top bar over the main widget after a real sign-in: which
// controls show for each page, peer kind and role and for a selection, the
// Remote Destroy rule, the squeeze of the selection row, the confirmations, the
// press and the server's owner change.
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "app/window_state.h"
#include "boxes/confirm_box.h"
#include "gui/flat_button.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langfill.h"
#include "lang/langtext.h"
#include "page_doubles.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/top_bar_widget.h"
#include "window/window_hooks.h"
#include "xmpp/model/bot.h"
#include "xmpp/model/group.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

namespace {

Xmpp::Peer* peer(const char* name) {
    return Xmpp::XmppPeerStorage::instance()->peer(QString::fromLatin1(name));
}

Xmpp::Group* group() {
    return Xmpp::XmppPeerStorage::instance()->group(QStringLiteral("u1001_1"));
}

QString text(LanguageKey key) {
    return langText(key);
}

}  // namespace

class TopBarTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        // The real bar over the doubles.
        fillWindowHooks();
        installPageDoubles(&log);
        // A second group of the account's, seeded before any sign-in.
        ASSERT_TRUE(server->seed({{"groups", QJsonObject{{"u1001_62", QJsonObject{{"name", "Second team"},
                                                                                   {"owner", "u1001"},
                                                                                   {"managers", QJsonArray()},
                                                                                   {"members", QJsonArray{"u1003"}}}}}}}));
    }

    void SetUp() override {
        App::setWideMode(true);
        MainWidgetTest::SetUp();
        ASSERT_TRUE(waitUntil([] { return peer("u1002") && group() && peer("c1") && peer("bot_helpdesk"); }, 15000));
        ASSERT_TRUE(waitUntil([] { return !mainWidget()->showing(); }, 20000));
        window()->resize(1000, 620);
        owner_ = group()->owner();
        managers_ = group()->groupManagers();
        members_ = group()->members();
        remoteDestroy_ = group()->remoteDestroy();
        memberHide_ = group()->memberHide();
    }

    void TearDown() override {
        group()->setOwner(owner_);
        group()->setGroupManagers(managers_);
        group()->setMembers(members_);
        group()->setRemoteDestroy(remoteDestroy_);
        group()->setMemberHide(memberHide_);
        MainWidgetTest::TearDown();
    }

    static TopBarWidget* bar() { return dynamic_cast<TopBarWidget*>(mainWidget()->chatHeader()); }
    static NavChatPage* page() { return static_cast<NavChatPage*>(mainWidget()->historyWidget()); }
    static QStringList openChat(const QString& name) {
        page()->open = name;
        bar()->updateControls();
        return bar()->visibleControls();
    }

    QString owner_;
    QVariantMap managers_;
    QStringList members_;
    bool remoteDestroy_ = true, memberHide_ = false;
};

TEST_F(TopBarTest, TheControlsFollowThePageThePeerAndTheRole) {
    ASSERT_TRUE(bar());
    const QString members = langPlural(lng_chat_status_members__count0, lt_count, group()->members().size());
    struct Case {
        const char* chat;
        QStringList controls;
    } chats[] = {
        {"u1002", {text(lng_info_uer), text(lng_media_type_user)}},
        {"u1001_1", {members, text(lng_info_goup), text(lng_attach_attention), text(lng_media_type_group)}},
        {"c1", {text(lng_info_channel), text(lng_media_type_channel_history)}},
        {"bot_helpdesk", {text(lng_info_bot)}},
        {"u1001", {text(lng_overview_type_title)}},
        {"", {}},
    };
    for (const Case& c : chats) {
        EXPECT_EQ(openChat(QString::fromLatin1(c.chat)), c.controls) << c.chat;
    }
    // The attention panel open: its other button, at the same place.
    page()->attentionPanel = true;
    openChat(QStringLiteral("u1001_1"));
    page()->attentionPanel = false;

    // A group hiding its members shows the count to its owner and managers
    // only; an empty list reads as no members.
    group()->setMemberHide(true);
    group()->setOwner(QStringLiteral("u1003"));
    EXPECT_FALSE(openChat(QStringLiteral("u1001_1")).contains(members));
    group()->setGroupManagers({{QStringLiteral("u1001"), 1}});
    EXPECT_TRUE(openChat(QStringLiteral("u1001_1")).contains(members));
    group()->setMembers({});
    EXPECT_TRUE(openChat(QStringLiteral("u1001_1")).contains(QStringLiteral("no members")));

    // Profiles: a contact, the group by role, a subscribed channel and bot.
    page()->open.clear();
    struct Profile {
        const char* peer;
        const char* owner;
        QStringList controls;
    } profiles[] = {
        {"u1002", "", {text(lng_profile_delete_contact)}},
        {"u1001_1", "u1001", {text(lng_profile_disband_group), text(lng_profile_transfer_group_owner)}},
        {"u1001_1", "u1003", {text(lng_profile_delete_and_exit)}},
        {"c1", "", {text(lng_channel_unsubscribe_btn)}},
        {"bot_helpdesk", "", {text(lng_bot_unsubscribe_btn)}},
    };
    group()->setMembers(members_ + QStringList{QStringLiteral("u1001")});
    for (const Profile& c : profiles) {
        if (*c.owner) {
            group()->setOwner(QString::fromLatin1(c.owner));
        }
        mainWidget()->showBackFromStack();
        mainWidget()->showPeerProfile(peer(c.peer), false);
        ASSERT_TRUE(mainWidget()->profilePage()) << c.peer;
        EXPECT_EQ(bar()->visibleControls(), c.controls) << c.peer << " owned by " << c.owner;
    }
    // A group the account is not in shows none of the three.
    group()->setMembers({QStringLiteral("u1003")});
    mainWidget()->showPeerProfile(peer("u1001_1"), false);
    EXPECT_EQ(bar()->visibleControls(), QStringList());
    // A subscribed bot that is no longer public cannot be unsubscribed here.
    Xmpp::Bot* bot = peer("bot_helpdesk")->asBot();
    bot->setIsPublic(false);
    mainWidget()->showPeerProfile(bot, false);
    const QStringList privateBot = bar()->visibleControls();
    bot->setIsPublic(true);
    EXPECT_FALSE(privateBot.contains(text(lng_bot_unsubscribe_btn)));
}

TEST_F(TopBarTest, TheSelectionRowAndTheRemoteDestroyRule) {
    using Item = App::ChatPagePart::SelectedMessage;
    const QString cancel = text(lng_selected_clear), forward = text(lng_selected_forward),
                  remove = text(lng_selected_delete), destroy = text(lng_selected_remote_destroy);
    page()->selected = {{QStringLiteral("u1001"), 1}};
    openChat(QStringLiteral("u1002"));
    bar()->setSelectionInfo(1, true, true);
    EXPECT_EQ(bar()->visibleControls(), (QStringList{cancel, destroy, forward, remove}));
    EXPECT_EQ(bar()->selectionText(), langPlural(lng_selected_count__count0, lt_count, 1));

    struct Case {
        const char* chat;
        QVector<Item> items;
        bool remoteDestroy, ownerOrManager;
        bool shown;
    } cases[] = {
        {"u1002", {{"u1001", 1}, {"u1001", 2}}, true, false, true},
        {"u1002", {{"u1001", 1}, {"u1002", 1}}, true, false, false},
        {"u1001_1", {{"u1001", 8}}, true, true, false},
        {"u1001_1", {{"u1001", 9}}, true, true, false},
        {"u1001_1", {{"u1001", 1}}, false, false, false},
        {"u1001_1", {{"u1001", 1}}, false, true, true},
        {"u1001_1", {{"u1001", 1}}, true, false, true},
        {"c1", {{"u1001", 1}}, true, false, false},
        {"bot_helpdesk", {{"u1001", 1}}, true, false, false},
        {"u1001", {{"u1001", 1}}, true, false, false},
    };
    for (const Case& c : cases) {
        group()->setRemoteDestroy(c.remoteDestroy);
        group()->setOwner(c.ownerOrManager ? QStringLiteral("u1001") : QStringLiteral("u1003"));
        group()->setGroupManagers({});
        EXPECT_EQ(TopBarWidget::remoteDestroyAllowed(peer(c.chat), c.items), c.shown)
            << c.chat << " " << c.items.size() << " " << c.remoteDestroy << c.ownerOrManager;
    }
    // The notebook's selection moves to a category.
    page()->selected = {{QStringLiteral("u1001"), 1}};
    openChat(QStringLiteral("u1001"));
    bar()->setSelectionInfo(1, true, false);
    EXPECT_EQ(bar()->visibleControls(), (QStringList{cancel, remove, text(lng_context_move_to_category)}));

    // No click while selected; the actions go to the chat page.
    QSignalSpy clicks(bar(), &TopBarWidget::clicked);
    QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 0);
    log.clear();
    bar()->onForwardSelection();
    bar()->onCleanFileSelection();
    EXPECT_EQ(log, QStringList{QStringLiteral("page action 0")});
    bar()->setSelectionInfo(0, false, false);
    QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);

    // The overview's own selection: files, Clean File in the notebook's
    // category -3.
    mainWidget()->showOverview(peer("u1001"), 3, -3, false);
    bar()->setSelectionInfo(2, true, true);
    EXPECT_EQ(bar()->selectionText(), langPlural(lng_selected_file_count__count0, lt_count, 2));
    EXPECT_EQ(bar()->visibleControls(), (QStringList{cancel, forward, remove, text(lng_context_clean_file)}));
    log.clear();
    bar()->onRemoteDestroySelection();
    bar()->onCleanFileSelection();
    EXPECT_EQ(log, QStringList{QStringLiteral("overview action 5")});
}

// A language may put words around the count in a counted key's text, not
// only in its plural forms; the bar shows the whole text like every other
// place that shows the key.
TEST_F(TopBarTest, CountedTextsKeepTheWordsAroundTheirCount) {
    const QString count = QString(QChar(0x10)) + QChar(0x20) + QChar(0x20 + lt_count) + QChar(0x10);
    const LanguageKey keys[] = {lng_chat_status_members__tagged, lng_selected_count__tagged,
                                lng_selected_file_count__tagged};
    for (LanguageKey key : keys) {
        langFeedValue(key, QStringLiteral("<") + count + QStringLiteral(">"));
    }
    const QString members = QStringLiteral("<") +
                            langPlural(lng_chat_status_members__count0, lt_count, group()->members().size()) +
                            QStringLiteral(">");
    EXPECT_TRUE(openChat(QStringLiteral("u1001_1")).contains(members)) << members.toStdString();
    page()->selected = {{QStringLiteral("u1001"), 1}};
    openChat(QStringLiteral("u1002"));
    bar()->setSelectionInfo(3, true, true);
    EXPECT_EQ(bar()->selectionText(), QStringLiteral("<3 messages>"));
    mainWidget()->showOverview(peer("u1001"), 3, -3, false);
    bar()->setSelectionInfo(2, true, true);
    EXPECT_EQ(bar()->selectionText(), QStringLiteral("<2 files>"));
    for (LanguageKey key : keys) {
        langFeedValue(key, langBuiltinText(key));
    }
}

TEST_F(TopBarTest, ANarrowBarSqueezesTheSelectionRowDownToItsFloor) {
    page()->selected = {{QStringLiteral("u1001"), 1}};
    openChat(QStringLiteral("u1002"));
    bar()->setSelectionInfo(3, true, true);
    bar()->show();
    auto* forward = bar()->findChildren<FlatButton*>().at(2);
    ASSERT_EQ(forward->text(), text(lng_selected_forward));
    bar()->resize(1000, bar()->height());
    EXPECT_EQ(forward->width(), 101);
    int last = forward->width();
    for (int w = 700; w >= 100; w -= 50) {
        bar()->resize(w, bar()->height());
        EXPECT_LE(forward->width(), last) << w;
        last = forward->width();
    }
    // The floor: the text plus ten pixels.
    EXPECT_EQ(forward->width(), qMax(forward->textWidth(), bar()->findChildren<FlatButton*>().at(3)->textWidth()) + 10);
}

TEST_F(TopBarTest, TheSureSlotsLookThePeerUpAgain) {
    mainWidget()->showPeerProfile(peer("u1002"), false);
    bar()->onDeleteContact();
    auto* box = qobject_cast<ConfirmBox*>(shownBox());
    ASSERT_TRUE(box);
    EXPECT_TRUE(shownBoxText().contains(peer("u1002")->nickname()));
    // The profile changed to a group while the box was open: nothing goes.
    mainWidget()->showPeerProfile(peer("u1001_1"), false);
    const bool wasContact = Xmpp::XmppPeerStorage::instance()->isContact(QStringLiteral("u1002"));
    bar()->onDeleteContactSure();
    EXPECT_EQ(Xmpp::XmppPeerStorage::instance()->isContact(QStringLiteral("u1002")), wasContact);
    EXPECT_TRUE(mainWidget()->profilePage()) << "nothing happened";
}

// The profile turned to another peer of the same kind while the box asked
// about the first one (a link, or the channel browser's late answer, shows
// a profile under the layer): confirming leaves both alone.
TEST_F(TopBarTest, AConfirmationActsOnlyOnThePeerItAskedAbout) {
    ASSERT_TRUE(waitUntil([] { return peer("u1003") && peer("u1001_62"); }, 15000));
    struct Case {
        const char* asked;
        const char* shownInstead;
        void (TopBarWidget::*ask)();
    };
    for (const Case& c : std::vector<Case>{
             {"u1002", "u1003", &TopBarWidget::onDeleteContact},
             {"u1001_1", "u1001_62", &TopBarWidget::onDisbandGroup},
             {"u1001_1", "u1001_62", &TopBarWidget::onDeleteAndExit},
         }) {
        SCOPED_TRACE(c.asked);
        mainWidget()->showPeerProfile(peer(c.asked), false);
        (bar()->*c.ask)();
        ASSERT_TRUE(qobject_cast<ConfirmBox*>(shownBox()));
        EXPECT_TRUE(shownBoxText().contains(peer(c.asked)->nickname()));
        mainWidget()->showPeerProfile(peer(c.shownInstead), false);
        confirmShownBox();
        EXPECT_TRUE(waitUntil([] { return !shownBox(); }, 20000)) << "the box closes";
        ASSERT_TRUE(mainWidget()->profilePage()) << "the other profile stays";
        EXPECT_EQ(mainWidget()->profilePage()->peer()->name(), QLatin1String(c.shownInstead));
    }
    settle(1500);
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->isContact(QStringLiteral("u1003")));
    const auto serverHolds = [](const QString& groupId) {
        for (const QJsonValue& row : server->rows(QStringLiteral("groups"))) {
            if (row[QStringLiteral("id")].toString() == groupId) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(serverHolds(QStringLiteral("u1001_62")));
    EXPECT_TRUE(Xmpp::XmppPeerStorage::instance()->groupIds().contains(QStringLiteral("u1001_62")));

    // Asked and confirmed on the same profile, the request goes.
    mainWidget()->showPeerProfile(peer("u1001_62"), false);
    bar()->onDisbandGroup();
    confirmShownBox();
    EXPECT_TRUE(waitUntil([&] { return !serverHolds(QStringLiteral("u1001_62")); }, 15000));
    EXPECT_FALSE(mainWidget()->profilePage());
}

// Last: the server's change stays for the server's run.
TEST_F(TopBarTest, AServerOwnerChangeSwapsTheGroupsButtons) {
    group()->setMembers(members_ + QStringList{QStringLiteral("u1001")});
    mainWidget()->showPeerProfile(peer("u1001_1"), false);
    ASSERT_EQ(bar()->visibleControls(),
              (QStringList{text(lng_profile_disband_group), text(lng_profile_transfer_group_owner)}));
    server->control(QStringLiteral("change-group"),
                    QJsonObject{{"group", "u1001_1"}, {"owner", "u1003"}});
    EXPECT_TRUE(waitUntil([] { return bar()->visibleControls() == QStringList{text(lng_profile_delete_and_exit)}; },
                          15000))
        << bar()->visibleControls().join(',').toStdString();
    server->control(QStringLiteral("change-group"), QJsonObject{{"group", "u1001_1"}, {"owner", "u1001"}});
}

// A selection changes what the bar itself paints (the page title or the
// count), not only which buttons show: what the screen shows of the bar is
// then what the bar paints now, with no title left under the count and no
// count of before. It shows the window, which the tests before it keep
// hidden: it runs last, on a real screen of its own entry.
TEST_F(TopBarTest, TheScreenShowsTheSelectionsCountAndNoTitleUnderIt) {
    page()->selected = {{QStringLiteral("u1002"), 1}};
    openChat(QStringLiteral("u1002"));
    QWidget* window = bar()->window();
    // Away from the bar, whose hover would paint all of it.
    QCursor::setPos(window->geometry().bottomRight() + QPoint(400, 400));
    window->show();
    bar()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    const auto onScreen = [&] {
        const QPoint at = bar()->mapTo(window, QPoint());
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), bar()->width(), bar()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // A second message selected changes only the count the bar paints.
    for (const quint32 count : {1u, 2u, 0u}) {
        bar()->setSelectionInfo(count, true, true);
        QTest::qWait(100);
        EXPECT_EQ(onScreen(), bar()->grab().toImage().convertToFormat(QImage::Format_RGB32)) << count;
    }
    bar()->hide();
    window->hide();
}
