// From the password step's submit to the first paint of the main page,
// beside session-probe's sign-in (password login, loginSucceed, the
// account's databases opened) to the same local organisation server. The
// page adds its checks, the saved accounts, the window's page switch and
// the paint.
#include "support/dev_server.h"
#include "support/log_capture.h"

#include "app/deployment_file.h"
#include "app/window_pages.h"
#include "gui/animation.h"
#include "gui/flat_button.h"
#include "gui/flat_input.h"
#include "gui/gui_media.h"
#include "intro/intro_hooks.h"
#include "intro/intro_password_step.h"
#include "intro/intro_widget.h"
#include "intro/sign_in.h"
#include "resources/art_resources.h"
#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "style/style_startup.h"
#include "window/kwindow.h"
#include "xmpp/e2e/keystoredatabase.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/addressing.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/savedaccounts.h"
#include "xmpp/store/usersettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using Xmpp::XmppManager;

// Both benchmarks sign in with this pair, so it has to match one of the demo accounts the local
// server offers.
const QString kAccount = QStringLiteral("u1001");
const QString kPassword = QStringLiteral("demo-1001");

// Spins the event loop until done() holds or the time runs out. Without WaitForMoreEvents,
// processEvents returns once nothing is pending, so the wait adds little to the measured time. A
// condition that already holds returns at once, with no events processed.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Asked again rather than returning a fixed result, so a condition met during the last pass
    // still counts as success.
    return done();
}

// The main content: it notes its first paint.
class PaintedPage : public QWidget, public App::WindowPage {
public:
    // The flag belongs to the caller and is written on every paint, so it must outlive the page.
    explicit PaintedPage(QWidget* parent, bool* painted) : QWidget(parent), painted_(painted) {}
    QWidget* pageWidget() override { return this; }
    void slideIn(const QPixmap&, bool) override {}
    void stopAnimation() override {}
    void setInnerFocus() override {}

protected:
    void paintEvent(QPaintEvent*) override { *painted_ = true; }

private:
    bool* painted_;
};

// The server, the working folder and the session, as the messenger has
// them after reading its deployment file; discovery done.
DevServer* server() {
    static std::unique_ptr<DevServer> running;
    static QTemporaryDir working;
    if (running) {
        return running.get();
    }
    DevServer::Options options;
    // The demo accounts with their key bundles, which a sign-in fetches.
    options.demoCommandLine = true;
    running = std::make_unique<DevServer>(options);
    if (!running->start()) {
        qFatal("the local server did not start: %s", qPrintable(running->errorString()));
    }
    LogCapture log;
    Local::setWorkingDir(working.path() + QLatin1Char('/'));
    NetworkMonitoring::setDefaultHost(QStringLiteral("localhost"));
    QFile file(working.filePath(App::deploymentFileName()));
    file.open(QIODevice::WriteOnly);
    // The port fills %1 first. The call with four strings then fills %2 to %5 in one pass, so a
    // percent sign inside a path is not taken for a placeholder.
    file.write(QStringLiteral("[server]\ndiscovery_host = 127.0.0.1:%1\nca_file = %2\nnamespace_base = %3\n"
                              "server_public_key = test-server-key\n[data]\nblock_key = %4\nblock_iv = %5\n")
                   .arg(running->appPort())
                   .arg(running->certificatePath(), running->namespaceBase(), QStringLiteral("3c").repeated(32),
                        QStringLiteral("c3").repeated(16))
                   .toUtf8());
    // Closing flushes the text, so loadDeployment on the next line reads the whole file.
    file.close();
    App::loadDeployment(working.path());
    XmppManager::init();
    XmppManager::initialiseData();
    bool discovered = false;
    QObject::connect(XmppManager::instance(), &XmppManager::serverDiscoverSucceed, [&] { discovered = true; });
    XmppManager::discoverLocalServer();
    if (!waitFor([&] { return discovered; })) {
        // Neither benchmark can run without the server, so this ends the process instead of
        // skipping one run.
        qFatal("the local server was not discovered");
    }
    return running.get();
}

// Returns to the signed-out state each iteration starts from. Events still run during the wait, so
// the databases are closed and the session data cleared only after it.
void signOut() {
    XmppManager* manager = XmppManager::instance();
    manager->logout();
    waitFor([&] { return manager->connectState() == XmppManager::NotConnected; });
    Local::closeDb();
    XmppManager::clearSessionData();
}

void BM_ProbeSignIn(benchmark::State& state) {
    server();
    XmppManager* manager = XmppManager::instance();
    bool opened = false;
    // Context of the connection below: when it goes out of scope the handler is disconnected, so
    // the page benchmark does not run it and the captured flag is not touched later.
    QObject watcher;
    QObject::connect(manager, &XmppManager::loginSucceed, &watcher, [&] {
        SMKeysStore* keys = SMKeysStore::instance();
        const QString user = XmppManager::currentUsername();
        // The key is looked up under the signed-in user, so this can only run once the login has
        // succeeded. If opening fails the flag stays false, and the wait below times out into the
        // error.
        opened = Local::openDb(Xmpp::currentUserJid(), keys->headKey(user, user));
        attachKeyStoreToAccountDatabase(*keys);
    });
    for (auto _ : state) {
        // Left true by the previous iteration, it would end the wait before the new sign-in had
        // finished.
        opened = false;
        manager->passwordLogin(kAccount, kPassword, QStringLiteral("desk"), true);
        if (!waitFor([&] { return opened; })) {
            state.SkipWithError("no sign-in");
            break;
        }
        state.PauseTiming();
        signOut();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProbeSignIn)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_LoginPageSignIn(benchmark::State& state) {
    server();
    // The comma expression in a static initialiser runs the three loaders in order, once per
    // process, even if the benchmark is entered again.
    static const bool styles = (startStyles(), initArtResources(), loadGuiMediaFromResources(), true);
    Q_UNUSED(styles);
    AnimationManager animations;
    fillIntroHooks();
    bool painted = false;
    // The factory holds a reference to the local flag, so it must not stay installed after this
    // function returns.
    App::windowPages().createMain = [&](QWidget* window) { return new PaintedPage(window, &painted); };
    Xmpp::SavedAccounts::instance()->add(kAccount);
    Xmpp::SavedAccounts::instance()->setLastAccount(kAccount);
    KWindow window;
    window.prepareWindow();
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        window.showIntro(false, true);
        auto* page = static_cast<IntroWidget*>(window.introPage());
        auto* step = static_cast<IntroPasswordStep*>(page->stepWidget(IntroWidget::Step::Password));
        step->passwordField()->setText(kPassword);
        // Outside an Application the page's hand-over goes to this window.
        QObject::connect(&page->signIn(), &SignIn::succeeded, &window, [&] { window.setupMain(true); });
        // Cleared after the intro is shown and just before the submit, so only a paint that
        // follows the submit stops the clock.
        painted = false;
        state.ResumeTiming();
        step->onSubmit();
        if (!waitFor([&] { return painted; })) {
            state.SkipWithError("no main page");
            break;
        }
        state.PauseTiming();
        signOut();
        state.ResumeTiming();
    }
    window.clearPages();
    // Puts default hooks back, dropping the factory that refers to the local flag. A failed
    // iteration leaves the loop by break, so it reaches this too.
    App::windowPages() = App::WindowPages();
}
// The same fixed count as the probe, so both averages rest on 15 sign-ins.
BENCHMARK(BM_LoginPageSignIn)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
