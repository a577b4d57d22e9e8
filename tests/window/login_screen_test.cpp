// The login page and the logout confirmation on a real X screen, driven by
// xdotool as a user drives them; pictures of the login and the main page go
// to the build folder (screenshots/login-*-<scale>.png).
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include "boxes/confirm_box.h"
#include "gui/box_button.h"
#include "intro/intro_widget.h"
#include "kxmpp/stream/client_rig.h"
#include "login_window.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "xmpp/session/xmppmanager.h"

namespace {

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

}  // namespace

class LoginScreenTest : public LoginWindowTest {
protected:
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
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), id}));
    ASSERT_TRUE(waitUntil([] { return window()->isActiveWindow(); }, 5000));
    settle(500);
    picture(QStringLiteral("page"));

    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("u1001")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitUntil([] { return introPage()->currentStep() == IntroWidget::Step::Password; }, 5000))
        << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("demo-1001")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitUntil([] { return window()->mainPage() != nullptr; }, 30000));
    EXPECT_TRUE(waitUntil([] {
        return Xmpp::XmppManager::instance()->connectProgress == Xmpp::XmppManager::ProgressOnline;
    }, 30000));
    picture(QStringLiteral("main"));

    window()->onLogout();
    auto* box = qobject_cast<ConfirmBox*>(shownBox());
    ASSERT_TRUE(box);
    ASSERT_TRUE(waitUntil([&] { return box->confirmButton()->isVisible(); }, 5000));
    settle(400);
    picture(QStringLiteral("logout-confirmation"));
    const QPoint target = box->confirmButton()->mapToGlobal(box->confirmButton()->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([] { return introPage() != nullptr && !window()->mainPage(); }, 10000));
    EXPECT_TRUE(waitUntil([] {
        return Xmpp::XmppManager::instance()->connectState() == Xmpp::XmppManager::NotConnected;
    }, 10000));
}
