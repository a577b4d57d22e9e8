#include "app/application.h"

#include <QApplication>
#include <QLocale>
#include <QMimeDatabase>
#include <QNetworkProxyFactory>

#include <cstdio>

#include "app/activity_filter.h"
#include "app/app_registry.h"
#include "app/away_presence.h"
#include "app/avatar_upload.h"
#include "app/interface_startup.h"
#include "app/quitting.h"
#include "app/services.h"
#include "app/update_check.h"
#include "core/clock.h"
#include "core/clock_jump_watcher.h"
#include "core/instance_guard.h"
#include "core/logs.h"
#include "core/start_options.h"
#include "lang/langtext.h"
#include "lang/translator.h"
#include "platform/running_instance.h"
#include "platform/time_change_watcher.h"
#include "storage/mapfile.h"
#include "style/style_shutdown.h"
#include "xmpp/net/networkmonitoring.h"
#include "xmpp/session/xmppmanager.h"

namespace {

// The main window's focus check, also used by the window itself.
const int kFocusTimeoutMs = 1000;

QString& timeFormatValue() {
    static QString value = QStringLiteral("hh:mm");
    return value;
}

}  // namespace

namespace App {

QString timeFormat() {
    return timeFormatValue();
}

}  // namespace App

Application::Application(QApplication& toolkit, const QString& instanceServerName, bool holdsDataFolder)
    : updateCheck_(std::make_unique<App::UpdateCheck>()), away_(std::make_unique<AwayPresence>()),
      avatars_(std::make_unique<App::AvatarUpload>(App::sessionAvatarServer())) {
    if (App::app()) {
        LOG_ERROR(QStringLiteral("Application Error: another Application was created, terminating.."));
        QCoreApplication::exit(0);
    }
    App::setApp(this);
    SingleTimer::setAdjustSource(this);
    connect(new ClockJumpWatcher(this), &ClockJumpWatcher::jumped, this, &Application::adjustSingleTimers);
    // A set of the wall clock is known at once, not at the watcher's next look.
    connect(new Platform::TimeChangeWatcher(this), &Platform::TimeChangeWatcher::changed, this,
            &Application::adjustSingleTimers);
    LOG_INFO(QStringLiteral("Application Info: creation.."));
    activityFilter_ = new EventFilterForKeys(this);
    toolkit.installEventFilter(activityFilter_);

    translator_ = startInterfaceTables();
    App::Services& services = App::services();
    if (services.cloudFiles) {
        services.cloudFiles->init();
    }
    if (services.crashReport) {
        services.crashReport->checkCrashReport();
    }
    if (services.animations) {
        services.animations->recreate();
    }
    if (services.history) {
        services.history->initStyleValues();
    }
    LOG_INFO(QStringLiteral("Application Info: inited.."));

    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QString systemTimeFormat = QLocale::system().timeFormat(QLocale::ShortFormat);
    if (!systemTimeFormat.isEmpty()) {
        timeFormatValue() = systemTimeFormat;
    }
    // Warms the toolkit's MIME database before the first file is picked.
    QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain"));

    guard_ = std::make_unique<InstanceGuard>(instanceServerName, startOptions(), holdsDataFolder);
    connect(guard_.get(), &InstanceGuard::firstInstance, this, &Application::startApp);
    connect(guard_.get(), &InstanceGuard::noCopyToReach, this, [] {
        // Nobody took the command, yet the folder is held: the copy that
        // holds it cannot be reached from here.
        LOG_ERROR(QStringLiteral("Application Error: the data folder is in use by a copy this one cannot reach, quiting.."));
        std::fprintf(stderr, "The data folder is in use by another running copy of the messenger.\n");
        App::quit();
    });
    connect(guard_.get(), &InstanceGuard::runningCopyAnswered, this,
            [](quint64 processId) { psActivateRunningInstance(processId, langText(lng_app_title)); });
    connect(guard_.get(), &InstanceGuard::quitRequested, this, [] { App::quit(); });
    connect(guard_.get(), &InstanceGuard::showRequested, this, &Application::activateWindow);
    // What a later copy was started for: files to send, a clicked link, a
    // user or a group to chat with.
    connect(guard_.get(), &InstanceGuard::sendPathsQueued, this, &Application::openStartTargets);
    connect(guard_.get(), &InstanceGuard::startUrlQueued, this, &Application::openStartTargets);
    connect(guard_.get(), &InstanceGuard::userTargetReceived, this, [this](const QString& user) {
        startOptions().pendingUserTarget = user;
        openStartTargets();
    });
    connect(guard_.get(), &InstanceGuard::groupTargetReceived, this, [this](const QString& group) {
        startOptions().pendingGroupTarget = group;
        openStartTargets();
    });
    connect(&toolkit, &QCoreApplication::aboutToQuit, this, &Application::closeApplication);
    guard_->probe();

    connect(this, &Application::changedTestMode, this, &Application::onChangedTestMode);
}

Application::~Application() {
    App::Services& services = App::services();
    if (services.conference) {
        services.conference->shutDownSipAgent();
        services.conference->releaseEngine();
    }
    App::setQuitting();
    if (mainWindow_) {
        mainWindow_->detachFromParent();
    }
    if (services.animations) {
        services.animations->destroy();
    }
    closeApplication();
    if (services.media) {
        services.media->deinitMedia(true);
    }
    if (services.browserLink) {
        services.browserLink->shutDown();
    }
    if (services.cloudFiles) {
        services.cloudFiles->clear();
    }
    if (App::app() == this) {
        App::setApp(nullptr);
        SingleTimer::setAdjustSource(nullptr);
    }
    App::deleteUploader();
    updateCheck_->stop();
    mainWindow_.reset();
    if (services.media) {
        services.media->releaseBackground();
    }
    destroyStyles();
    translator_.reset();
}

void Application::startApp() {
    LOG_INFO(QStringLiteral("Application Info: starting app.."));
    NetworkMonitoring::startMonitoring();
    App::Services& services = App::services();
    if (services.media) {
        services.media->initMedia();
    }
    if (services.createMainWindow) {
        mainWindow_ = services.createMainWindow();
    }
    Local::readMap(QByteArray());
    if (services.session) {
        services.session->start();
    }
    if (Xmpp::XmppManager* session = Xmpp::XmppManager::instance()) {
        connect(session, &Xmpp::XmppManager::velkConnectStateChanged, this, &Application::onUpdateStatus,
                Qt::UniqueConnection);
    }
    if (mainWindow_) {
        mainWindow_->hookWindowSignals();
    }
    LOG_INFO(QStringLiteral("Application Info: window created.."));
    Local::readMap(QByteArray());
    LOG_INFO(QStringLiteral("Application Info: showing."));

    App::SavedAccountsSeam* accounts = services.savedAccounts;
    const QString account = accounts ? accounts->currentName() : QString();
    const bool autoLogin = (accounts && accounts->canAutoLogin(account)) || !startOptions().startToken.isEmpty();
    if (autoLogin) {
        LOG_INFO(QStringLiteral("Application auto login."));
        if (mainWindow_) {
            mainWindow_->setupMain(false);
        }
    } else {
        LOG_INFO(QStringLiteral("Application manual login."));
        if (mainWindow_) {
            mainWindow_->showLogin(false, !account.isEmpty());
        }
    }
    if (mainWindow_) {
        mainWindow_->setupTrayMenu();
        mainWindow_->startActivityCheck(kFocusTimeoutMs);
    }
    // A link this copy was started with waits for the main widget.
    openStartTargets();
}

void Application::onServerDiscoverSucceed() {
    updateCheck_->start(false, true);
}

void Application::uploadProfilePhoto(const QImage& image, const QString& peer) {
    avatars_->uploadProfilePhoto(image, peer);
}

void Application::photoUpdated(const QString& peer, const QString& fullKey, const QString& thumbKey, quint64 unused) {
    avatars_->photoUpdated(peer, fullKey, thumbKey, unused);
}

void Application::onLoginSucceed() {
    updateCheck_->start(false, true);
    away_->sendBackAfterLogin();
}

void Application::onUserActivity() {
    away_->onUserActivity();
}

void Application::onUpdateStatus() {
    away_->onUpdateStatus();
}

void Application::closeApplication() {
    if (guard_) {
        guard_->closeServer();
    }
}

void Application::onChangedTestMode() {
    StartOptions& options = startOptions();
    options.testMode = !options.testMode;
    LOG_INFO(QStringLiteral("switch testmode to %1").arg(options.testMode ? 1 : 0));
    if (mainWindow_) {
        mainWindow_->showTip(options.testMode ? QStringLiteral("open test mode") : QStringLiteral("close test mode"));
    }
}

void Application::activateWindow() {
    if (mainWindow_) {
        mainWindow_->activate();
    }
}

void Application::openStartTargets() {
    if (mainWindow_) {
        mainWindow_->openStartTargets();
    }
}
