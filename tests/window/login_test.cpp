// The main window's login and logout handling in the messenger as its
// program assembles it, against the local organisation server.
#include <QPointer>
#include <QTest>

#include "app/quitting.h"
#include "boxes/confirm_box.h"
#include "boxes/upgrade_boxes.h"
#include "core/start_options.h"
#include "gui/box_button.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "intro/intro_widget.h"
#include "intro/relogin_boxes.h"
#include "intro/sign_in.h"
#include "kxmpp/stream/client_rig.h"
#include "lang/langtext.h"
#include "login_window.h"
#include "storage/localdatabase.h"
#include "storage/mapfile.h"
#include "support/log_capture.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "window/passcode_widget.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/savedaccounts.h"

using Xmpp::XmppManager;

namespace {

XmppManager* session() {
    return XmppManager::instance();
}

Xmpp::SavedAccounts* accounts() {
    return Xmpp::SavedAccounts::instance();
}

void saveAccount(const QString& name, const QString& kind, const QString& credential) {
    accounts()->add(name);
    accounts()->setLastAccount(name);
    accounts()->setLoginType(name, kind);
    accounts()->setPasswordSavedDuration(name, 3153600000000LL);
    accounts()->setPassword(name, credential);
}

bool online() {
    return waitUntil([] { return session()->connectProgress == XmppManager::ProgressOnline; }, 30000);
}

}  // namespace

TEST_F(LoginWindowTest, ThePageSignsInTheWindowOpensTheDatabasesAndLogoutComesBackToThePage) {
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    // The databases are the account's and open.
    EXPECT_TRUE(Local::infoDbPut(QStringLiteral("login:test"), QVariant(1)));
    EXPECT_TRUE(online()) << session()->connectProgress;

    window()->onLogout();
    ASSERT_TRUE(shownBox());
    EXPECT_EQ(shownBoxText(), langText(lng_sure_logout));
    EXPECT_FALSE(window()->layer()->modal());
    confirmShownBox();
    ASSERT_TRUE(waitUntil([] { return introPage() != nullptr; }, 5000));
    EXPECT_FALSE(window()->mainPage());
    EXPECT_TRUE(waitUntil([] { return session()->connectState() == XmppManager::NotConnected; }, 10000));
    EXPECT_FALSE(Local::infoDbPut(QStringLiteral("login:test"), QVariant(2)));
}

// The lock screen's "Log out" link is the way out for whoever forgot the
// passcode: its question shows over the lock screen, cancelling leaves the
// lock, confirming signs out to the login page.
TEST_F(LoginWindowTest, TheLockScreensLogoutLinkAsksThenSignsOut) {
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    App::windowPages().createPasscode = [](QWidget* window) -> App::WindowPage* {
        return new PasscodeWidget(static_cast<KWindow*>(window));
    };
    window()->lockWithPasscode();
    App::windowPages().createPasscode = nullptr;
    auto* lock = dynamic_cast<PasscodeWidget*>(window()->passcodePage());
    ASSERT_TRUE(lock);
    LinkButton* link = lock->logoutLink();
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        ASSERT_TRUE(shownBox()) << "no question over the lock screen";
        EXPECT_EQ(shownBoxText(), langText(lng_sure_logout));
        if (!confirm) {
            auto* box = qobject_cast<ConfirmBox*>(shownBox());
            ASSERT_TRUE(box);
            QTest::mouseClick(box->cancelButton(), Qt::LeftButton, {}, box->cancelButton()->rect().center());
            settle(500);
            EXPECT_EQ(window()->passcodePage(), lock);
            EXPECT_TRUE(window()->mainPage());
        }
    }
    confirmShownBox();
    ASSERT_TRUE(waitUntil([] { return introPage() != nullptr; }, 5000));
    EXPECT_FALSE(window()->passcodePage());
    EXPECT_FALSE(window()->mainPage());
    EXPECT_TRUE(waitUntil([] { return session()->connectState() == XmppManager::NotConnected; }, 10000));
}

// The saved account's kind chooses the route; a missing password asks.
TEST_F(LoginWindowTest, TheSavedAccountChoosesTheRoute) {
    saveAccount(QStringLiteral("u1002"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"), QString());
    window()->setupMain(false);
    ASSERT_TRUE(window()->passwordLoginBox());
    EXPECT_EQ(shownBox(), window()->passwordLoginBox());
    EXPECT_TRUE(window()->layer()->modal());
    EXPECT_TRUE(window()->layer()->drawsShadow());
    EXPECT_EQ(session()->connectState(), XmppManager::NotConnected);
    loginPasswordBox* box = window()->passwordLoginBox();
    window()->setupXmpp();
    EXPECT_EQ(window()->passwordLoginBox(), box);
    // The box signs in and closes; the saved account keeps no password.
    QTest::keyClicks(box->field(), QStringLiteral("demo-1002"));
    QTest::keyClick(box->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return !shownBox(); }, 30000)) << qPrintable(box->errorText());
    EXPECT_FALSE(window()->passwordLoginBox());
    EXPECT_TRUE(online());
    EXPECT_EQ(accounts()->passwordSavedDuration(QStringLiteral("u1002")), 0);
    signOut();

    // A remembered password signs in by itself.
    saveAccount(QStringLiteral("u1002"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"), QStringLiteral("demo-1002"));
    window()->setupMain(false);
    EXPECT_FALSE(shownBox());
    EXPECT_TRUE(online());
}

// A token account with no stored token signs in with "0", which the server
// refuses: the code box asks, once, and its code signs in.
TEST_F(LoginWindowTest, ARefusedTokenAsksForACodeOnce) {
    saveAccount(QStringLiteral("u1003"), QStringLiteral("DRUV-DESKTOP"), QString());
    LogCapture log;
    window()->setupMain(false);
    ASSERT_TRUE(waitUntil([] { return window()->codeLoginBox() != nullptr; }, 20000));
    EXPECT_TRUE(log.contains(QStringLiteral("KWindow::onXmppSetupFailed code:401")));
    loginCodeVerifyBox* box = window()->codeLoginBox();
    window()->onXmppSetupFailed(Xmpp::AuthFailBadPassword, QString());
    EXPECT_EQ(window()->codeLoginBox(), box);
    EXPECT_TRUE(window()->layer()->modal());

    QTest::mouseClick(box->requestButton(), Qt::LeftButton, {}, box->requestButton()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return box->signIn().hasCodeSession(); }, 20000)) << qPrintable(box->errorText());
    QTest::keyClicks(box->field(), QStringLiteral("demo-1003"));
    QTest::mouseClick(box->loginButton(), Qt::LeftButton, {}, box->loginButton()->rect().center());
    ASSERT_TRUE(waitUntil([] { return !shownBox(); }, 30000)) << qPrintable(box->errorText());
    EXPECT_TRUE(online());
}

// Each refusal the window answers: the box and its text, or only the log
// line; every box is modal with its shadow, and closing it logs out.
TEST_F(LoginWindowTest, RefusalsShowAModalBoxWhoseClosingLogsOut) {
    struct Case {
        int code;
        QString info;
        bool startToken;
        // Empty: no box.
        QString shown;
    };
    const QList<Case> cases = {
        {401, QString(), true, langText(lng_bad_access_token)},
        {998, QStringLiteral("Five desktops at once"), false, QStringLiteral("Five desktops at once")},
        {998, QString(), false, langText(lng_max_login_sessions)},
        {1002, QString(), false, langText(lng_bad_access_token)},
        {1003, QString(), false, langText(lng_bad_server_platform)},
        {9999, QString(), false, QString()},
        {403, QString(), false, QString()},
        {409, QString(), false, QString()},
    };
    saveAccount(QStringLiteral("u1001"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"), QStringLiteral("demo-1001"));
    for (const Case& c : cases) {
        ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), true)) << c.code;
        startOptions().startToken = c.startToken ? QStringLiteral("launcher-token") : QString();
        LogCapture log;
        emit session()->loginFailed(Xmpp::XmppAuthFailCode(c.code), c.info);
        EXPECT_TRUE(log.contains(QStringLiteral("KWindow::onXmppSetupFailed code:%1").arg(c.code)));
        startOptions().startToken.clear();
        if (c.startToken) {
            // The start token's refusal leaves the saved account's password alone.
            EXPECT_EQ(accounts()->password(QStringLiteral("u1001")), "demo-1001");
        }
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(shownBox()) << c.code;
            EXPECT_TRUE(window()->mainPage()) << c.code;
            signOut();
            continue;
        }
        ASSERT_TRUE(shownBox()) << c.code;
        EXPECT_EQ(shownBoxText(), c.shown) << c.code;
        EXPECT_TRUE(window()->layer()->modal()) << c.code;
        EXPECT_TRUE(window()->layer()->drawsShadow()) << c.code;
        QTest::keyClick(shownBox(), Qt::Key_Escape);
        EXPECT_TRUE(shownBox()) << c.code;
        confirmShownBox();
        ASSERT_TRUE(waitUntil([] { return introPage() && !window()->mainPage(); }, 5000)) << c.code;
    }
}

// The server refusing this version: the forced-upgrade box, modal, which
// neither Escape nor a click beside it closes; its button is the upgrade.
TEST_F(LoginWindowTest, AVersionTheServerRefusesShowsTheForcedUpgrade) {
    saveAccount(QStringLiteral("u1001"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"), QStringLiteral("demo-1001"));
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), true));
    emit session()->loginFailed(Xmpp::AuthFailServerError, QString());
    ASSERT_TRUE(qobject_cast<ForceUpgradeBox*>(shownBox()));
    EXPECT_EQ(shownBoxText(), langText(lng_version_upgrade_tips));
    EXPECT_TRUE(window()->layer()->modal());
    QTest::keyClick(shownBox(), Qt::Key_Escape);
    EXPECT_TRUE(qobject_cast<ForceUpgradeBox*>(shownBox()));
    window()->hideLayer(true);
}

// The server refusing the saved password: it is forgotten and asked for.
TEST_F(LoginWindowTest, ARefusedSavedPasswordIsForgottenAndAskedFor) {
    saveAccount(QStringLiteral("u1002"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"), QStringLiteral("outdated"));
    window()->setupMain(false);
    ASSERT_TRUE(waitUntil([] { return window()->passwordLoginBox() != nullptr; }, 20000));
    EXPECT_TRUE(accounts()->password(QStringLiteral("u1002")).isEmpty());
    EXPECT_EQ(accounts()->lastAccount(), "u1002");
}

TEST_F(LoginWindowTest, TheServerEndingTheSessionHoldsTheStreamEndedFlagUntilLogout) {
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    ASSERT_TRUE(online());
    ASSERT_TRUE(server->endSessions(QStringLiteral("u1001"), QStringLiteral("Signed in on another desktop")));
    ASSERT_TRUE(waitUntil([] { return shownBox() != nullptr; }, 20000));
    EXPECT_EQ(shownBoxText(), "Signed in on another desktop");
    EXPECT_TRUE(window()->streamEnded());
    settle(1500);
    EXPECT_TRUE(window()->streamEnded());
    confirmShownBox();
    ASSERT_TRUE(waitUntil([] { return introPage() != nullptr; }, 5000));
    EXPECT_FALSE(window()->streamEnded());

    // The locked account's stream error, which the local server does not send.
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    emit session()->xmppStreamError(Xmpp::StreamErrorAccountLocked, QString());
    ASSERT_TRUE(shownBox());
    EXPECT_EQ(shownBoxText(), langText(lng_user_locked_and_exit));
    EXPECT_FALSE(window()->streamEnded());
    confirmShownBox();
    EXPECT_TRUE(waitUntil([] { return introPage() != nullptr; }, 5000));
}

// The connection breaks after the server let the first account in, while
// its sign-in still waits for its own key bundle: the page shows the
// failure, and the next account signs in on the page with its own
// databases and goes online.
TEST_F(LoginWindowTest, AConnectionLostHalfwayThroughASignInLetsTheNextAccountSignIn) {
    ASSERT_TRUE(server->setIqFault(DevServer::IqFault::unanswered(QStringLiteral("/protocol/xmpp/iq/keysbundlequery"), 1)));
    ASSERT_TRUE(submitOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    ASSERT_TRUE(waitUntil([] { return XmppManager::currentUsername() == "u1001"; }, 20000));
    ASSERT_TRUE(server->restartProsody()) << qPrintable(server->errorString());
    ASSERT_TRUE(waitUntil([] { return session()->connectState() == XmppManager::NotConnected; }, 10000));
    ASSERT_TRUE(introPage());
    server->clearFaults();

    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1002"), QStringLiteral("demo-1002"), false));
    EXPECT_EQ(XmppManager::currentUsername(), "u1002");
    EXPECT_TRUE(Local::infoDbPut(QStringLiteral("login:test"), QVariant(1)));
    EXPECT_TRUE(online()) << session()->connectProgress;
}

TEST_F(LoginWindowTest, AFailedDiscoveryForgetsTheServerAndTheLastAccount) {
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    Local::setServerSelection(QStringLiteral("tvx"), true);
    Local::setServerChoice(QStringLiteral("tvx"));
    ASSERT_EQ(accounts()->lastAccount(), "u1001");
    emit session()->serverDiscoverFailed();
    EXPECT_TRUE(Local::serverSelection().isEmpty());
    EXPECT_TRUE(Local::serverChoice().isEmpty());
    EXPECT_TRUE(accounts()->lastAccount().isEmpty());
    ASSERT_TRUE(shownBox());
    EXPECT_EQ(shownBoxText(), langText(lng_velk_error_server_discovery));
    EXPECT_TRUE(window()->layer()->modal());
    confirmShownBox();
    EXPECT_TRUE(waitUntil([] { return introPage() != nullptr; }, 5000));
}

TEST_F(LoginWindowTest, SyncDataStartsTheNextSignInFromEmptyDatabases) {
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    ASSERT_TRUE(online());
    ASSERT_TRUE(Local::infoDbPut(QStringLiteral("login:kept"), QVariant(7)));
    window()->onSyncData();
    EXPECT_EQ(shownBoxText(), langText(lng_sure_sync_data));
    confirmShownBox();
    ASSERT_TRUE(waitUntil([] { return introPage() != nullptr; }, 5000));
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    EXPECT_FALSE(Local::infoDbGet(QStringLiteral("login:kept")).isValid());
}

// The server refuses the remembered password once the window is locked (it
// was changed elsewhere): the box that asks for it shows over the lock, as
// its only ways on are that account's password or logging out, and the lock
// stays once it signed in.
TEST_F(LoginWindowTest, APasswordRefusedWhileLockedIsAskedForOverTheLock) {
    saveAccount(QStringLiteral("u1002"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"), QStringLiteral("outdated"));
    window()->setupMain(false);
    App::windowPages().createPasscode = [](QWidget* window) -> App::WindowPage* {
        return new PasscodeWidget(static_cast<KWindow*>(window));
    };
    window()->lockWithPasscode();
    App::windowPages().createPasscode = nullptr;
    ASSERT_TRUE(window()->passcodePage());
    QWidget* lock = window()->passcodePage()->pageWidget();
    LogCapture log;
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("KWindow::onXmppSetupFailed code:401")); }, 20000));
    settle(500);
    ASSERT_TRUE(window()->passwordLoginBox()) << "the refused password was not asked for";
    EXPECT_EQ(shownBox(), window()->passwordLoginBox());

    loginPasswordBox* box = window()->passwordLoginBox();
    QTest::keyClicks(box->field(), QStringLiteral("demo-1002"));
    QTest::keyClick(box->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return !shownBox(); }, 30000)) << qPrintable(box->errorText());
    EXPECT_TRUE(online());
    ASSERT_TRUE(window()->passcodePage());
    EXPECT_EQ(window()->passcodePage()->pageWidget(), lock);
}

// A wrong password typed in the box: the refusal shows under it, the session
// stays down, nothing writes the password to the log, and the box takes the
// next one, which signs in.
TEST_F(LoginWindowTest, ThePasswordBoxShowsARefusalAndTakesTheNextPassword) {
    saveAccount(QStringLiteral("u1002"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"), QStringLiteral("outdated"));
    window()->setupMain(false);
    ASSERT_TRUE(waitUntil([] { return window()->passwordLoginBox() != nullptr; }, 20000));
    loginPasswordBox* box = window()->passwordLoginBox();
    LogCapture log;
    QTest::keyClicks(box->field(), QStringLiteral("wrong-secret-77"));
    QTest::keyClick(box->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !box->errorText().isEmpty(); }, 20000));
    EXPECT_EQ(box->errorText(), langText(lng_bad_password));
    EXPECT_EQ(shownBox(), box);
    EXPECT_EQ(window()->passwordLoginBox(), box);
    EXPECT_FALSE(box->field()->isReadOnly());
    EXPECT_EQ(session()->connectState(), XmppManager::NotConnected);

    box->field()->clear();
    QTest::keyClicks(box->field(), QStringLiteral("demo-1002"));
    QTest::mouseClick(box->loginButton(), Qt::LeftButton, {}, box->loginButton()->rect().center());
    ASSERT_TRUE(waitUntil([] { return !shownBox(); }, 30000)) << qPrintable(box->errorText());
    EXPECT_TRUE(online());
    EXPECT_FALSE(log.contains(QStringLiteral("wrong-secret-77")));
    EXPECT_FALSE(log.contains(QStringLiteral("demo-1002")));
    EXPECT_TRUE(accounts()->password(QStringLiteral("u1002")).isEmpty());
}

// The box's "Log out", even while its sign-in runs, leaves the account: the
// login page, no box and no session, and the next account signs in there.
TEST_F(LoginWindowTest, TheReloginBoxsLogoutLeavesTheAccount) {
    saveAccount(QStringLiteral("u1002"), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"), QStringLiteral("outdated"));
    window()->setupMain(false);
    ASSERT_TRUE(waitUntil([] { return window()->passwordLoginBox() != nullptr; }, 20000));
    QPointer<loginPasswordBox> box = window()->passwordLoginBox();
    QTest::keyClicks(box->field(), QStringLiteral("demo-1002"));
    QTest::keyClick(box->field(), Qt::Key_Return);
    QTest::mouseClick(box->logoutLink(), Qt::LeftButton, {}, box->logoutLink()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return introPage() && !shownBox() && box.isNull(); }, 5000));
    EXPECT_FALSE(window()->passwordLoginBox());
    EXPECT_FALSE(window()->mainPage());
    settle(2000);
    EXPECT_EQ(session()->connectState(), XmppManager::NotConnected);
    EXPECT_TRUE(XmppManager::currentUsername().isEmpty());

    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    EXPECT_TRUE(online());
    EXPECT_FALSE(shownBox());
}

// Last in the program: quitting stays set for good.
TEST_F(LoginWindowTest, ZLogoutAndQuitEndsTheProgramOnce) {
    ASSERT_TRUE(signInOnThePage(QStringLiteral("u1001"), QStringLiteral("demo-1001"), false));
    window()->onLogoutAndQuit();
    EXPECT_EQ(shownBoxText(), langText(lng_sure_logout_and_quit));
    EXPECT_FALSE(App::quitting());
    confirmShownBox();
    EXPECT_TRUE(waitUntil([] { return App::quitting(); }, 5000));
    EXPECT_TRUE(introPage());
}
