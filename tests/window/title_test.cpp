// The window's own title bar after a real sign-in: its entries for the
// server's switches, the update and information buttons, the hit test that
// drags the window, the maximize switch and its text-and-icon buttons.
#include <QTest>

#include <functional>
#include <limits>

#include "app/app_registry.h"
#include "app/quitting.h"
#include "app/update_restart.h"
#include "app/window_state.h"
#include "boxes/about_box.h"
#include "boxes/confirm_box.h"
#include "boxes/menu_boxes.h"
#include "boxes/simple_fold_list_box.h"
#include "boxes/upgrade_boxes.h"
#include "gui/animation.h"
#include "gui/flat_button.h"
#include "gui/gui_media.h"
#include "gui_test_support.h"
#include "history/history.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "main_widget_fixture.h"
#include "page_doubles.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "style/style_screen.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/request_reminder.h"
#include "window/title_buttons.h"
#include "window/title_widget.h"
#include "window/unread_badge.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/velkmanager/departmentmanager.h"

namespace {

XmppServerInfo* info() {
    XmppServerInfo::ensureCreated();
    return XmppServerInfo::instance();
}

QStringList shownEntries(TitleWidget* title) {
    QStringList result;
    for (FlatButton* button : title->findChildren<FlatButton*>()) {
        if (!button->isHidden()) {
            result << button->text();
        }
    }
    return result;
}

}  // namespace

class TitleTest : public TitledMainWidgetTest {
protected:
    void SetUp() override {
        MainWidgetTest::SetUp();
        ASSERT_TRUE(title());
        window()->resize(1000, 620);
        ASSERT_TRUE(waitUntil([] { return title()->nameShown(); }, 10000));
        saved_ = *info();
    }

    void TearDown() override {
        *info() = saved_;
        Boxes::menuBoxes() = Boxes::MenuBoxes();
        if (window()->layer()) {
            window()->hideLayer(true);
        }
        MainWidgetTest::TearDown();
    }

    static TitleWidget* title() { return dynamic_cast<TitleWidget*>(window()->titleBar()); }

    XmppServerInfo saved_;
};

TEST_F(TitleTest, TheMenuFollowsTheServersSwitches) {
    const QString settings = langText(lng_menu_settings), contacts = langText(lng_menu_contacts),
                  groups = langText(lng_menu_groups), channel = langText(lng_channel_box_title),
                  bot = langText(lng_bot_box_title), top = langText(lng_top_article_title_button),
                  workspace = langText(lng_menu_workspace), about = langText(lng_menu_about);
    struct Case {
        const char* tokenLogin;
        bool topArticle, workspace;
        QStringList entries;
    } cases[] = {
        {"", false, false, {settings, contacts, groups, channel, bot, about}},
        {"", true, true, {settings, contacts, groups, channel, bot, top, workspace, about}},
        {"korvandis", false, false, {settings, contacts, groups, about}},
        {"quorb", true, false, {settings, contacts, groups, top, about}},
    };
    for (const Case& c : cases) {
        info()->tokenLogin = QString::fromLatin1(c.tokenLogin);
        info()->topArticle = c.topArticle;
        info()->globalParams.workspace_open = c.workspace;
        title()->updateButtons();
        EXPECT_EQ(shownEntries(title()), c.entries) << c.tokenLogin << c.topArticle << c.workspace;
    }
    // A partner platform's Channel and Bot do nothing even when asked.
    int made = 0;
    Boxes::menuBoxes().createChannelBox = [&made]() -> LayeredWidget* { return ++made, nullptr; };
    Boxes::menuBoxes().createBotBox = [&made]() -> LayeredWidget* { return ++made, nullptr; };
    info()->tokenLogin = QStringLiteral("korvandis");
    title()->onChannels();
    title()->onBots();
    EXPECT_EQ(made, 0);
    info()->tokenLogin.clear();
    title()->onChannels();
    title()->onBots();
    EXPECT_EQ(made, 2);

    // About needs no sign-in and opens the box itself.
    title()->onAbout();
    EXPECT_TRUE(qobject_cast<AboutBox*>(shownBox()));
    window()->hideLayer(true);
}

// The Groups entry lists the account's groups; a click on one opens its
// chat, as its row in the chat list would.
TEST_F(TitleTest, TheNameTakesTheDepartmentThatArrivesAfterTheSync) {
    const int withDepartment = title()->nameTextWidth();
    DepartmentManager* departments = DepartmentManager::instance();
    departments->clear();
    title()->onLogin();
    const int without = title()->nameTextWidth();
    ASSERT_LT(without, withDepartment);
    departments->requestDepartments();
    EXPECT_TRUE(waitUntil([&] { return title()->nameTextWidth() == withDepartment; }, 10000));
}

TEST_F(TitleTest, AGroupClickedInTheGroupsBoxOpensItsChat) {
    title()->onGroups();
    auto* box = qobject_cast<SimpleFoldListBox*>(shownBox());
    ASSERT_TRUE(box);
    ASSERT_FALSE(box->groups().isEmpty());
    const QString group = box->groups().first();
    box->stepAppearance(1.);
    takeLog();
    const QPoint first = box->rowRect(0).center();
    Pointer::press(box->list(), first);
    Pointer::release(box->list(), first);
    ASSERT_TRUE(waitUntil([&] { return chatPage()->openPeerName() == group; }, 5000)) << qPrintable(takeLog().join('\n'));
    EXPECT_TRUE(takeLog().contains("show " + group));
    EXPECT_TRUE(waitUntil([] { return !window()->layer(); }, 5000));
}

TEST_F(TitleTest, TheInformationTextsAndTheConference) {
    EXPECT_TRUE(TitleWidget::informsText().isEmpty());
    Xmpp::XmppManager::instance()->takeSubscriptionRequest(QStringLiteral("u1009@tarno.test"), QStringLiteral("hi"));
    EXPECT_EQ(TitleWidget::informsText(), langText(lng_menu_inform_user));
    title()->checkApplicationInfo();
    EXPECT_FALSE(title()->informButton()->isHidden());
    EXPECT_EQ(title()->informButton()->text(), langText(lng_menu_inform_user));
    Boxes::menuBoxes().conferenceRunning = [] { return true; };
    EXPECT_EQ(TitleWidget::informsText(), langText(lng_menu_inform_video_conference));
}

TEST_F(TitleTest, TheHitTestDragsByTheEmptyAreaOnly) {
    TitleWidget* bar = title();
    const QRect name = bar->nameBox();
    const int y = bar->height() / 2;
    struct Case {
        QPoint point;
        int area;
    } cases[] = {
        {{name.left() + 2, y}, 0},
        {{name.left() + bar->nameTextWidth() + 4, y}, 4},
        {{bar->closeButton()->geometry().center()}, 2},
        {{60, y}, 1},
        {{15, 15}, 1},
        {{bar->width() + 5, y}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bar->hitTest(c.point), c.area) << c.point.x() << "," << c.point.y();
    }
    // The window answers for the bar in its own coordinates.
    EXPECT_EQ(window()->hitTest(QPoint(name.left() + bar->nameTextWidth() + 4, y)), 4);

    const QPoint empty(name.left() + bar->nameTextWidth() + 4, y);
    bar->setDimLevel(0.5);
    EXPECT_EQ(bar->hitTest(empty), 0) << "dimmed right of the chat list";
    EXPECT_EQ(bar->hitTest(QPoint(60, y)), 1);
    bar->setDimLevel(0);
    EXPECT_FALSE(bar->hider());
    window()->showLayer(new InformBox(QStringLiteral("box")), true);
    EXPECT_EQ(bar->hitTest(empty), 0) << "a shown layer";

    // The lock hides the box until the unlock: nothing covers the bar then.
    App::windowPages().createPasscode = [](QWidget* window) { return new BlankMainPage(window); };
    window()->lockWithPasscode();
    App::windowPages().createPasscode = nullptr;
    ASSERT_TRUE(window()->layer());
    EXPECT_EQ(bar->hitTest(empty), 4) << "a layer waiting under the lock";
    window()->unlockPasscode();
    EXPECT_EQ(bar->hitTest(empty), 0) << "the layer back at the unlock";
}

TEST_F(TitleTest, MaximizingPutsTheCloseButtonAtTheEdge) {
    TitleWidget* bar = title();
    bar->setMaximized(true);
    EXPECT_EQ(bar->closeButton()->geometry().right() + 1, bar->width());
    bar->stateChanged(Qt::WindowNoState);
    EXPECT_EQ(bar->closeButton()->geometry().right() + 1, bar->width() - int(titleRightMargin));
    bar->stateChanged(Qt::WindowMinimized);
    EXPECT_EQ(bar->closeButton()->geometry().right() + 1, bar->width() - int(titleRightMargin));
}

// A chooser still waiting for the user's pick of a chat.
class WaitingChooser : public ChooserDouble {
public:
    using ChooserDouble::ChooserDouble;
    bool hasChosenTarget() const override { return false; }
};

// In one column the chooser stands aside for the chat list, the window
// buttons go and the bar's Cancel is the way out of choosing; the window
// buttons come back beside the information button as well.
TEST_F(TitleTest, InOneColumnTheBarsCancelGivesTheForwardUp) {
    window()->resize(600, 620);
    ASSERT_FALSE(App::wideMode());
    FlatButton* cancel = nullptr;
    for (FlatButton* button : title()->findChildren<FlatButton*>()) {
        if (button->text() == langText(lng_cancel)) {
            cancel = button;
        }
    }
    ASSERT_TRUE(cancel);
    for (const bool request : {false, true}) {
        if (request) {
            Xmpp::XmppManager::instance()->takeSubscriptionRequest(QStringLiteral("u1009@tarno.test"),
                                                                   QStringLiteral("hi"));
        }
        QPointer<WaitingChooser> chooser = new WaitingChooser(mainWidget());
        mainWidget()->showForwardLayer(chooser);
        ASSERT_FALSE(cancel->isHidden()) << request;
        EXPECT_TRUE(title()->closeButton()->isHidden()) << request;

        const QPoint middle = cancel->rect().center();
        Pointer::press(cancel, middle);
        Pointer::release(cancel, middle);
        EXPECT_TRUE(waitUntil([&] { return !chooser; }, 5000)) << request;
        EXPECT_FALSE(mainWidget()->forwardChooser()) << request;
        EXPECT_TRUE(cancel->isHidden()) << request;
        EXPECT_FALSE(title()->closeButton()->isHidden()) << request;
        EXPECT_EQ(title()->informButton()->isHidden(), !request);
    }
    window()->resize(1000, 620);
}

// Bruno's chat holds an unread count made from the one it had, and the
// window stands in one column, until the end of the case.
class UnreadInOneColumn {
public:
    UnreadInOneColumn(QWidget* window, const std::function<int(int)>& count)
        : window_(window), history_(Histories::findOrInsert(QStringLiteral("u1002"), 0)), was_(history_->unreadCount()) {
        history_->setUnreadCount(count(was_), true);
        window_->resize(600, 620);
    }
    ~UnreadInOneColumn() {
        history_->setUnreadCount(was_, true);
        window_->resize(1000, 620);
    }

private:
    QWidget* window_;
    History* history_;
    const int was_;
};

// In one column the bar carries the count of unread messages on the brand
// icon, over it and not under the icon's button; in the wide layout none.
TEST_F(TitleTest, InOneColumnTheUnreadBadgeStandsOverTheBrandIcon) {
    const UnreadInOneColumn held(window(), [](int was) { return was + 3; });
    ASSERT_FALSE(App::wideMode());
    TitleWidget* bar = title();
    bar->updateUnreadBadge();
    const QImage badge = bar->unreadBadge().toImage();
    ASSERT_FALSE(badge.isNull());
    // Its right and bottom edges meet the icon's; its middle, where the
    // figure stands, shows on the bar as the badge has it.
    const QRect icon = bar->brandButton()->geometry();
    const QPoint middle(badge.width() / 2, badge.height() / 2);
    const QPoint onBar = icon.bottomRight() + QPoint(1, 1) - QPoint(badge.width(), badge.height()) + middle;
    EXPECT_EQ(bar->grab().toImage().pixelColor(onBar), badge.pixelColor(middle));

    window()->resize(1000, 620);
    EXPECT_NE(bar->grab().toImage().pixelColor(onBar), badge.pixelColor(middle));
}

// The server reports each chat's unread count: at the top of the range, a
// pending subscription on top of it must not wrap the badge's count round
// to a negative one that shows nothing.
TEST_F(TitleTest, AnUnreadCountAtTheTopOfItsRangeWithARequestKeepsTheBadge) {
    const UnreadInOneColumn held(window(), [](int) { return std::numeric_limits<int>::max(); });
    Xmpp::XmppManager::instance()->takeSubscriptionRequest(QStringLiteral("u1009@tarno.test"), QStringLiteral("hi"));
    EXPECT_EQ(currentUnreadBadge().count, std::numeric_limits<int>::max());
    ASSERT_FALSE(App::wideMode());
    title()->updateUnreadBadge();
    EXPECT_FALSE(title()->unreadBadge().isNull());
}

TEST_F(TitleTest, TheLockScreenHidesTheMenuAndOpensNoBox) {
    App::windowPages().createPasscode = [](QWidget* window) { return new BlankMainPage(window); };
    window()->lockWithPasscode();
    App::windowPages().createPasscode = nullptr;
    ASSERT_TRUE(window()->passcodePage());
    EXPECT_EQ(shownEntries(title()), QStringList());
    title()->onAbout();
    title()->onInformClicked();
    EXPECT_FALSE(window()->layer());
}

// A click on the tray's reminder balloon while the window is locked cannot
// show the applications box over the lock screen: the reminder keeps
// running until the box can show, after the unlock.
TEST_F(TitleTest, ABalloonClickWhileLockedKeepsTheRequestReminder) {
    Xmpp::XmppManager::instance()->takeSubscriptionRequest(QStringLiteral("u1009@tarno.test"), QStringLiteral("hi"));
    RequestReminder* reminder = mainWidget()->requestReminder();
    reminder->remind(QStringLiteral("u1009 asks"));
    App::windowPages().createPasscode = [](QWidget* window) { return new BlankMainPage(window); };
    window()->lockWithPasscode();
    App::windowPages().createPasscode = nullptr;
    ASSERT_TRUE(window()->passcodePage());
    window()->showUserOrGroupRequest();
    EXPECT_FALSE(window()->layer());
    EXPECT_TRUE(reminder->running());

    window()->unlockPasscode();
    window()->showUserOrGroupRequest();
    EXPECT_TRUE(window()->layer());
    EXPECT_FALSE(reminder->running());
}

// The brand button switches the security mode while the server offers the
// plain mode beside it, after a confirmation; without a security key it
// cannot be opened again; not offered, the button does nothing.
TEST_F(TitleTest, TheSecurityToggleAsksFirstAndWorksOnlyWhileThePlainModeIsOffered) {
    const bool mode = Local::settings().securityMode;
    Local::settings().securityMode = true;
    info()->globalSwitches[XmppServerInfo::kAllowLeaveSecurityMode] = true;
    title()->onVelkClicked();
    ASSERT_EQ(shownBoxText(), langText(lng_velk_close_comfirm));
    auto* confirm = qobject_cast<ConfirmBox*>(shownBox());
    ASSERT_TRUE(confirm);
    confirm->onConfirm();
    EXPECT_FALSE(Local::settings().securityMode);
    window()->hideLayer(true);
    settle(300);

    title()->onVelkClicked();
    EXPECT_EQ(shownBoxText(), langText(lng_velk_not_binding)) << "u1001 has no security key";
    EXPECT_FALSE(Local::settings().securityMode);
    window()->hideLayer(true);
    settle(300);

    Local::settings().securityMode = true;
    info()->globalSwitches[XmppServerInfo::kAllowLeaveSecurityMode] = false;
    title()->onVelkClicked();
    EXPECT_FALSE(shownBox());
    EXPECT_TRUE(Local::settings().securityMode);
    Local::settings().securityMode = mode;
}

TEST_F(TitleTest, SysButtonsHaveTheirSizeHoverPressAndHighlight) {
    ASSERT_TRUE(animationManager());
    QWidget parent;
    SysBtn empty(&parent, titleUpdateStyle);
    EXPECT_EQ(empty.size(), titleUpdateStyle.size);
    SysBtn texted(&parent, titleUpdateStyle, QStringLiteral("Update"));
    EXPECT_GT(texted.width(), titleUpdateStyle.size.width());

    const QColor normal = titleUpdateStyle.color->color, over = titleUpdateStyle.overColor->color;
    EXPECT_EQ(empty.paintColor(), normal);
    empty.setOverLevel(0.5);
    const QColor mid = empty.paintColor();
    EXPECT_NEAR(mid.redF(), (normal.redF() + over.redF()) / 2, 0.01);
    EXPECT_NEAR(mid.greenF(), (normal.greenF() + over.greenF()) / 2, 0.01);
    EXPECT_NEAR(mid.blueF(), (normal.blueF() + over.blueF()) / 2, 0.01);
    empty.setOverLevel(0);

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&empty, &enter);
    EXPECT_TRUE(empty.animating()) << "hover animates";
    EXPECT_EQ(empty.paintColor(), normal);
    QTest::mousePress(&empty, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(empty.animating()) << "a press jumps";
    EXPECT_EQ(empty.paintColor(), over);
}

// The icon is a shape in the button's colour over the title bar, whichever
// colour the bar has, not a square of that colour.
TEST_F(TitleTest, ASysButtonsIconIsItsShapeInTheButtonsColourOverTheBar) {
    for (const QColor& bar : {titleSecurityBg->color, QColor(Qt::darkGreen)}) {
        QWidget parent;
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, bar);
        parent.setPalette(palette);
        SysBtn button(&parent, titleInformStyle);
        parent.resize(button.size());
        const QImage picture = parent.grab().toImage();
        const QRgb colour = titleInformStyle.color->color.rgb();
        int inColour = 0, bare = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                inColour += pixel == colour;
                bare += pixel == bar.rgb();
            }
        }
        // In the grab's pixels.
        const qreal scale = picture.devicePixelRatio() / guiMedia().sprite.devicePixelRatio();
        const int icon = int(titleInformStyle.img.width() * titleInformStyle.img.height() * scale * scale);
        EXPECT_GT(inColour, 0) << bar.name().toStdString();
        EXPECT_LT(inColour, icon / 2) << bar.name().toStdString() << ": the whole icon square is coloured";
        EXPECT_GT(bare, picture.width() * picture.height() - icon) << bar.name().toStdString();
    }
}

// Last: an update once ready stays ready.
TEST_F(TitleTest, TheUpdateButtonOffersItsBoxOnceAndNeverOverAnotherBox) {
    TitleWidget* bar = title();
    const qint32 scale = Local::settings().configScale;
    Local::settings().configScale = (configuredScale ? configuredScale : 1) + 1;
    window()->showLayer(new InformBox(QStringLiteral("the user's box")), true);
    bar->updateButtons();
    EXPECT_EQ(bar->updateButton()->text(), langText(lng_menu_restart));
    EXPECT_TRUE(bar->informButton()->isHidden());
    EXPECT_FALSE(qobject_cast<UpgradeBox*>(shownBox())) << "never over the user's box";
    window()->hideLayer(true);
    settle(300);
    bar->updateButtons();
    EXPECT_TRUE(qobject_cast<UpgradeBox*>(shownBox()));
    window()->hideLayer(true);
    settle(300);
    // Switching chats brings it back no more.
    mainWidget()->showPeerHistory(QStringLiteral("u1002"), QString());
    bar->updateButtons();
    EXPECT_FALSE(shownBox());

    // Ready and a changed scale at once: the update wins, and is offered.
    App::setReadyUpdate(Platform::UpdateManifest());
    bar->updateButtons();
    EXPECT_EQ(bar->updateButton()->text(), langText(lng_menu_update));
    EXPECT_TRUE(qobject_cast<UpgradeBox*>(shownBox()));
    window()->hideLayer(true);
    Local::settings().configScale = scale;
}

// Alone in its run: quitting stays set.
TEST_F(TitleTest, ASecondUpdateClickWhileQuittingDoesNothing) {
    TitleWidget* bar = title();
    App::setQuitting();
    static_cast<UpdateBtn*>(bar->updateButton())->onClick();
    EXPECT_FALSE(App::restartRequests().updateRestartRequested);
    EXPECT_FALSE(App::restartRequests().restartRequested);
}
