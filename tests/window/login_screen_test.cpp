// The login page and the logout confirmation on a real X screen, driven by
// xdotool as a user drives them; pictures of the login and the main page go
// to the build folder (screenshots/login-*-<scale>.png).
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include "boxes/confirm_box.h"
#include "gui/box_button.h"
#include "gui/country_input.h"
#include "gui/input_box.h"
#include "intro/enterprise_box.h"
#include "intro/intro_account_step.h"
#include "intro/intro_widget.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "login_window.h"
#include "storage/mapfile.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "xmpp/session/xmppmanager.h"

namespace {

bool xdotool(const QStringList& arguments) {
    // Blocks until xdotool has ended, and Qt events are not handled meanwhile, so callers wait for
    // the effect afterwards. A program that cannot be started or crashes gives a negative code,
    // and so false, like a failed command.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Takes a point in the widget's own coordinates: (10, 5) in a widget whose corner is at (200, 100)
// on the screen clicks at (210, 105). The position is read once, before xdotool starts, so a
// widget still moving can be missed.
bool clickAt(QWidget* widget, const QPoint& local) {
    const QPoint target = widget->mapToGlobal(local);
    return xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

bool typeText(const QString& text) {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

}  // namespace

class LoginScreenTest : public LoginWindowTest {
protected:
    // Renders the window's widgets instead of reading the screen, so other windows do not show in
    // it. With TVX_SCREEN_SCALE unset, "page" is saved as login-page-100.png. A failed save fails
    // the test but lets it run on.
    static void picture(const QString& name) {
        const QString folder = qEnvironmentVariable("TVX_BINARY_DIR") + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        const QString scale = qEnvironmentVariable("TVX_SCREEN_SCALE", QStringLiteral("100"));
        EXPECT_TRUE(window()->grab().save(QStringLiteral("%1/login-%2-%3.png").arg(folder, name, scale)));
    }
};

TEST_F(LoginScreenTest, AUserSignsInWithTheKeyboardAndLogsOutWithAClick) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    const QString id = QString::number(window()->winId());
    // Typed keys go to the focused window. The focus change takes effect some time after the
    // command returns, hence the wait for the window to become active.
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), id}));
    ASSERT_TRUE(waitUntil([] { return window()->isActiveWindow(); }, 5000));
    settle(500);
    picture(QStringLiteral("page"));

    ASSERT_TRUE(typeText(QStringLiteral("u1001")));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // The password may only be typed once its step is current; sooner, the keys could still land
    // in the account step.
    ASSERT_TRUE(waitUntil([] { return introPage()->currentStep() == IntroWidget::Step::Password; }, 5000))
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    ASSERT_TRUE(typeText(QStringLiteral("demo-1001")));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitUntil([] { return window()->mainPage() != nullptr; }, 30000));
    // The main page can be there before the session is online, so the two are waited for
    // separately.
    EXPECT_TRUE(waitUntil([] {
        return Xmpp::XmppManager::instance()->connectProgress == Xmpp::XmppManager::ProgressOnline;
    }, 30000));
    picture(QStringLiteral("main"));

    // The logout starts by a direct call; only its confirmation is clicked with the mouse.
    window()->onLogout();
    auto* box = qobject_cast<ConfirmBox*>(shownBox());
    ASSERT_TRUE(box);
    ASSERT_TRUE(waitUntil([&] { return box->confirmButton()->isVisible(); }, 5000));
    settle(400);
    picture(QStringLiteral("logout-confirmation"));
    ASSERT_TRUE(clickAt(box->confirmButton(), box->confirmButton()->rect().center()));
    // Both halves count: the login page is back and the main page is gone. The connection may
    // close later and has its own wait below.
    ASSERT_TRUE(waitUntil([] { return introPage() != nullptr && !window()->mainPage(); }, 10000));
    EXPECT_TRUE(waitUntil([] {
        return Xmpp::XmppManager::instance()->connectState() == Xmpp::XmppManager::NotConnected;
    }, 10000));
}

TEST_F(LoginScreenTest, AUserChoosesTheServerByItsNameInTheSearchBox) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QString::number(window()->winId())}));
    ASSERT_TRUE(waitUntil([] { return window()->isActiveWindow(); }, 5000));
    // The page after a logout may offer the last account: back to the first step.
    if (introPage()->currentStep() != IntroWidget::Step::Account) {
        introPage()->showStep(IntroWidget::Step::Account, true);
    }
    // The static cast is unchecked and relies on the Account step's widget being an
    // IntroAccountStep.
    auto* step = static_cast<IntroAccountStep*>(introPage()->stepWidget(IntroWidget::Step::Account));
    EnterpriseInput* field = step->serverField();
    ASSERT_TRUE(waitUntil([&] { return field->isVisible(); }, 5000));
    settle(300);
    // Halfway across but a third of the way down: in a field of 300 by 60 the click lands at (150,
    // 20).
    ASSERT_TRUE(clickAt(field, QPoint(field->width() / 2, field->height() / 3)));
    ASSERT_TRUE(waitUntil([] { return qobject_cast<EnterpriseBox*>(shownBox()) != nullptr; }, 5000));
    auto* box = qobject_cast<EnterpriseBox*>(shownBox());
    // Being visible is not enough, as the keys sent below need the box's field to hold the focus.
    ASSERT_TRUE(waitUntil([&] { return box->field()->isVisible() && box->field()->inFocus(); }, 5000));
    settle(300);
    picture(QStringLiteral("server-box"));

    // Selects and deletes whatever the field already holds, so that the typed name stands alone.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    ASSERT_TRUE(typeText(QStringLiteral("no-such-server")));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // An error text alone does not end the wait; the search must be over as well, so the box is
    // ready for the next name.
    ASSERT_TRUE(waitUntil([&] { return !box->errorText().isEmpty() && !box->searching(); }, 20000));
    EXPECT_EQ(box->errorText(), langText(lng_invalid_server));
    settle(300);
    picture(QStringLiteral("server-refused"));

    // The box is destroyed once the server is chosen, which would leave the plain pointer
    // dangling. The guarded one turns null then, and the last wait looks at nothing else.
    QPointer<EnterpriseBox> watched(box);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    ASSERT_TRUE(typeText(server->domain()));
    // This try is submitted with the button, where the refused one used Return.
    ASSERT_TRUE(clickAt(box->selectButton(), box->selectButton()->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return !watched; }, 20000)) << "the box closes once the server is chosen";
    // The two checks differ on purpose: the field shows the server's display name, while the
    // stored selection is its domain.
    EXPECT_EQ(field->text(), QStringLiteral("Tarnovelix local server"));
    EXPECT_EQ(Local::serverSelection(), server->domain());
    settle(300);
    picture(QStringLiteral("server-chosen"));
}
