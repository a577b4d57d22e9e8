/*
 * Runs the messenger's login window in the test process against a local server. The suite set-up
 * starts the server, writes a deployment file naming its port, and only then builds the
 * application, which must show its login page before any test runs. The helpers look up the
 * window, page and box afresh on each call, since signing in and out replaces them. Both the
 * suite's tear-down and each test's go through signOut, which needs the server and application
 * still alive.
 */
#include "login_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "app/app_registry.h"
#include "app/application.h"
#include "app/deployment_file.h"
#include "app/services.h"
#include "app/session_services.h"
#include "boxes/confirm_box.h"
#include "core/logs.h"
#include "gui/animation.h"
#include "gui/box_button.h"
#include "gui/flat_checkbox.h"
#include "gui/flat_input.h"
#include "gui/flat_label.h"
#include "gui/gui_media.h"
#include "gui_test_support.h"
#include "intro/intro_account_step.h"
#include "intro/intro_hooks.h"
#include "intro/intro_password_step.h"
#include "intro/intro_widget.h"
#include "kxmpp/stream/client_rig.h"
#include "storage/storagepaths.h"
#include "style_test_support.h"
#include "support/log_tails.h"
#include "support/runtime_folder.h"
#include "window/background_widget.h"
#include "window/kwindow.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/savedaccounts.h"

DevServer* LoginWindowTest::server = nullptr;

namespace {

// Members are destroyed in reverse order, so the application goes before the animations, and both
// before the folders.
struct Program {
    QTemporaryDir working;
    RuntimeFolder runtime;
    // Boxes and pages animate as in the messenger.
    std::unique_ptr<AnimationManager> animations;
    std::unique_ptr<Application> application;
};

// Built at the first call and kept until the process exits, hence the explicit resets in
// TearDownTestSuite.
Program& program() {
    static Program instance;
    return instance;
}

}  // namespace

// A failed ASSERT leaves only this function, with the later steps undone; SetUp therefore checks
// the server and window again.
void LoginWindowTest::SetUpTestSuite() {
    DevServer::Options options;
    options.demoCommandLine = true;
    options.refuseByChallenge = true;
    server = new DevServer(options);
    ASSERT_TRUE(server->start()) << qPrintable(server->errorString());

    Program& p = program();
    const QString working = p.working.path() + QLatin1Char('/');
    Logs::startIn(working);
    Local::setWorkingDir(working);
    NetworkMonitoring::setDefaultHost(QStringLiteral("localhost"));
    QFile file(p.working.filePath(App::deploymentFileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The port fills %1 first; the second call fills %2 to %5 in one pass, so a percent sign in a
    // path is not taken for a marker. The key is 64 characters long, the iv 32.
    file.write(QStringLiteral("[server]\ndiscovery_host = 127.0.0.1:%1\nca_file = %2\nnamespace_base = %3\n"
                              "server_public_key = test-server-key\n[data]\nblock_key = %4\nblock_iv = %5\n")
                   .arg(server->appPort())
                   .arg(server->certificatePath(), server->namespaceBase(), QStringLiteral("3c").repeated(32),
                        QStringLiteral("c3").repeated(16))
                   .toUtf8());
    // Closing flushes the buffered text, which loadDeployment reads next.
    file.close();
    ASSERT_TRUE(App::loadDeployment(p.working.path()));

    startGuiAt(k100);
    App::fillSessionServices();
    fillIntroHooks();
    // Signing in ends at this blank page, which is enough for mainPage() to be non-null. The
    // window is its Qt parent and so owns it.
    App::windowPages().createMain = [](QWidget* window) { return new BlankMainPage(window); };
    App::services().createMainWindow = [] { return std::make_unique<KWindow>(); };
    p.animations = std::make_unique<AnimationManager>();
    p.application = std::make_unique<Application>(static_cast<QApplication&>(*QCoreApplication::instance()),
                                                  QStringLiteral("Global\\login-") + QUuid::createUuid().toString());
    // The application started the styles again at the screen's scale (the
    // 200 % run's): the sprite sheet follows, as the messenger's own media
    // set-up loads it after the styles.
    loadGuiMediaFromResources();
    ASSERT_TRUE(QTest::qWaitFor([] { return window() && introPage(); }, 20000));
    window()->show();
}

void LoginWindowTest::TearDownTestSuite() {
    signOut();
    printLogTailsIfFailed(program().working.filePath(QStringLiteral("DebugLogs")), {QStringLiteral("*.txt")},
                          QStringLiteral("the messenger's"));
    // Before the toolkit's application object goes.
    program().application.reset();
    program().animations.reset();
    // Deleted after the application, so that the session never outlives its server.
    delete server;
    server = nullptr;
}

void LoginWindowTest::SetUp() {
    ASSERT_TRUE(server && window());
    Xmpp::SavedAccounts::instance()->setLastAccount(QString());
}

void LoginWindowTest::TearDown() {
    server->clearFaults();
    server->control(QStringLiteral("sasl-refusal"));
    signOut();
}

// The cast is unchecked: it holds because createMainWindow above makes a KWindow. Null stays null.
KWindow* LoginWindowTest::window() {
    return static_cast<KWindow*>(App::mainWindow());
}

IntroWidget* LoginWindowTest::introPage() {
    App::WindowPage* page = window() ? window()->introPage() : nullptr;
    return page ? static_cast<IntroWidget*>(page) : nullptr;
}

// A layer already hiding counts as no box, so signOut does not wait for its animation to end. The
// window must exist.
QWidget* LoginWindowTest::shownBox() {
    BackgroundWidget* layer = window()->layer();
    return layer && !layer->hiding() ? layer->box() : nullptr;
}

// Empty when there is no box or no label; with several labels, only the first one found is read.
QString LoginWindowTest::shownBoxText() {
    QWidget* box = shownBox();
    FlatLabel* label = box ? box->findChild<FlatLabel*>() : nullptr;
    return label ? label->text() : QString();
}

void LoginWindowTest::confirmShownBox() {
    auto* box = qobject_cast<ConfirmBox*>(shownBox());
    ASSERT_TRUE(box);
    QTest::mouseClick(box->confirmButton(), Qt::LeftButton, {}, box->confirmButton()->rect().center());
}

// Works from any state, signed in or not. Neither wait's result is checked, so after a timeout the
// caller simply goes on.
void LoginWindowTest::signOut() {
    if (window() && (window()->mainPage() || shownBox())) {
        window()->onLogoutSure();
    }
    Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
    if (session) {
        session->logout();
        waitUntil([&] { return session->connectState() == Xmpp::XmppManager::NotConnected; }, 10000);
    }
    waitUntil([] { return introPage() && !shownBox(); }, 5000);
}

// Both conditions are needed: while the pages change over, the main page may exist beside the
// login page.
bool LoginWindowTest::signInOnThePage(const QString& account, const QString& password, bool remember) {
    return submitOnThePage(account, password, remember) &&
           waitUntil([] { return window()->mainPage() && !introPage(); }, 30000);
}

// True means only that the form was submitted, not that the server accepted it.
bool LoginWindowTest::submitOnThePage(const QString& account, const QString& password, bool remember) {
    IntroWidget* page = introPage();
    if (!page) {
        return false;
    }
    // An earlier attempt may have left the page at the password step.
    if (page->currentStep() != IntroWidget::Step::Account) {
        page->showStep(IntroWidget::Step::Account, true);
    }
    auto* accountStep = static_cast<IntroAccountStep*>(page->stepWidget(IntroWidget::Step::Account));
    accountStep->accountField()->clear();
    QTest::keyClicks(accountStep->accountField(), account);
    QTest::keyClick(accountStep->accountField(), Qt::Key_Return);
    // Nothing is awaited after Return, so the password step's widget must be available at once.
    auto* passwordStep = static_cast<IntroPasswordStep*>(page->stepWidget(IntroWidget::Step::Password));
    passwordStep->passwordField()->clear();
    QTest::keyClicks(passwordStep->passwordField(), password);
    if (passwordStep->rememberBox()->checked() != remember) {
        passwordStep->rememberBox()->setChecked(remember);
    }
    QTest::keyClick(passwordStep->passwordField(), Qt::Key_Return);
    return true;
}

// The condition never holds, so the full time passes; useful before checking that something did
// not happen.
void LoginWindowTest::settle(int ms) {
    waitUntil([] { return false; }, ms);
}
