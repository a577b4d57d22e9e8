// The main window's login and logout handling: the sign-in from the saved
// account or the start token, the boxes that ask for a refused credential
// again, the account's databases once signed in, every refusal and stream
// error ending in a box whose closing logs out, and the logout,
// re-synchronisation and quit commands.

#include "window/kwindow.h"

#include <QCloseEvent>
#include <QApplication>
#include <QTimer>

#include "app/app_registry.h"
#include "app/client_identity.h"
#include "app/quitting.h"
#include "app/window_pages.h"
#include "boxes/confirm_box.h"
#include "boxes/upgrade_boxes.h"
#include "core/logs.h"
#include "core/start_options.h"
#include "intro/relogin_boxes.h"
#include "lang/langtext.h"
#include "storage/localdatabase.h"
#include "storage/mapfile.h"
#include "window/main_widget.h"
#include "xmpp/e2e/keystoredatabase.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/model/addressing.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/session/syncversions.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/savedaccounts.h"
#include "xmpp/velkmanager/departmentmanager.h"

namespace {

using Xmpp::XmppManager;

const QString kTokenMechanism = QStringLiteral("DRUV-DESKTOP");
const QString kPasswordMechanism = QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD");

QString accountAddress() {
    return Xmpp::joinUserAndDomain(XmppManager::currentUsername(), XmppServerInfo::instance()->xmppDomain);
}

}  // namespace

void KWindow::connectSession() {
    disconnectSession();
    XmppManager* session = XmppManager::instance();
    if (!session) {
        return;
    }
    sessionConnections_ << connect(session, &XmppManager::serverDiscoverSucceed, this, &KWindow::setupXmpp)
                        << connect(session, &XmppManager::serverDiscoverFailed, this, &KWindow::onDiscoveryFaild)
                        << connect(session, &XmppManager::loginFailed, this, &KWindow::onXmppSetupFailed)
                        << connect(session, &XmppManager::loginSucceed, this, &KWindow::onSessionLoggedIn)
                        << connect(session, &XmppManager::xmppStreamError, this, &KWindow::onXmppStreamError)
                        << connect(session, &XmppManager::peersSelfUpdated, this, &KWindow::updateTrayToolTips)
                        << connect(session, &XmppManager::allSyncFetched, this, &KWindow::updateTrayToolTips)
                        << connect(DepartmentManager::instance(), &DepartmentManager::firstLoadedDepartments, this,
                                   &KWindow::updateTrayToolTips);
}

void KWindow::disconnectSession() {
    for (const QMetaObject::Connection& connection : sessionConnections_) {
        disconnect(connection);
    }
    sessionConnections_.clear();
}

void KWindow::joinSession() {
    connectSession();
    XmppManager* session = XmppManager::instance();
    if (session && session->connectState() == XmppManager::Connected) {
        // The login page's sign-in went through before the window listened:
        // its databases open here, once.
        onSessionLoggedIn();
    } else {
        setupXmpp();
    }
}

void KWindow::setupXmpp() {
    XmppServerInfo::ensureCreated();
    const XmppServerInfo* server = XmppServerInfo::instance();
    XmppManager* session = XmppManager::instance();
    if (!server || server->xmppIp.isEmpty() || !session) {
        return;
    }
    if (session->connectState() != XmppManager::NotConnected) {
        LOG_WARNING(QStringLiteral("xmpp connect is in progress."));
        return;
    }
    const QString resource = App::deviceResource();
    loginUsedSavedCredential_ = false;
    const QString token = startOptions().startToken;
    if (!token.isEmpty()) {
        session->tokenLogin(0, token, resource);
        updateStatus();
        return;
    }
    Xmpp::SavedAccounts* accounts = Xmpp::SavedAccounts::instance();
    const QString account = accounts->lastAccount();
    const QString kind = accounts->loginType(account);
    const QString credential = accounts->password(account);
    if (account.isEmpty()) {
        return;
    }
    if (kind == kTokenMechanism) {
        loginUsedSavedCredential_ = true;
        session->login(account, credential.isEmpty() ? QStringLiteral("0") : credential, resource,
                       QStringLiteral("0"), true);
        updateStatus();
    } else if (kind == kPasswordMechanism) {
        if (credential.isEmpty()) {
            showPasswordLoginBox();
        } else {
            loginUsedSavedCredential_ = true;
            session->passwordLogin(account, credential, resource, true);
            updateStatus();
        }
    }
}

void KWindow::showCodeLoginBox() {
    if (codeBox_) {
        return;
    }
    codeBox_ = new loginCodeVerifyBox();
    connect(codeBox_, &LayeredWidget::closed, this, &KWindow::onXmppSetupSucceed);
    showLayer(codeBox_, false, true, false);
}

void KWindow::showPasswordLoginBox() {
    if (passwordBox_) {
        return;
    }
    passwordBox_ = new loginPasswordBox();
    connect(passwordBox_, &LayeredWidget::closed, this, &KWindow::onXmppSetupSucceed);
    showLayer(passwordBox_, false, true, false);
}

void KWindow::onXmppSetupSucceed() {
    forgetReloginBoxes();
    updateStatus();
}

void KWindow::forgetReloginBoxes() {
    codeBox_ = nullptr;
    passwordBox_ = nullptr;
}

void KWindow::onSessionLoggedIn() {
    const QString user = XmppManager::currentUsername();
    if (user.isEmpty()) {
        return;
    }
    SMKeysStore::ensureCreated();
    SMKeysStore* keys = SMKeysStore::instance();
    if (!Local::openDb(accountAddress(), keys->headKey(user, user))) {
        LOG_ERROR(QStringLiteral("KWindow::onSessionLoggedIn: the account's databases do not open"));
        return;
    }
    attachKeyStoreToAccountDatabase(*keys);
    if (!main_) {
        main_ = makeMainPage();
    }
    updateTitleButtons();
    auto* widget = main_ ? dynamic_cast<MainWidget*>(main_) : nullptr;
    if (widget && !widget->started()) {
        widget->startMain();
    }
    // The chat list asks for the account's data once it loads; without one
    // the window asks, so that the sign-in goes online.
    if (!widget || !widget->dialogsWidget()) {
        XmppManager::instance()->fetchAllData();
    }
    updateTrayToolTips();
}

void KWindow::showLogoutNotice(const QString& text) {
    auto* box = new InformBox(text);
    box->setShowsOverLock(true);
    // After the box has gone: the logout shows the login page anew.
    connect(box, &LayeredWidget::closed, this, &KWindow::onLogoutSure, Qt::QueuedConnection);
    showLayer(box, false, true, false);
}

void KWindow::onXmppSetupFailed(Xmpp::XmppAuthFailCode failCode, const QString& info) {
    LOG_ERROR(QStringLiteral("KWindow::onXmppSetupFailed code:%1").arg(int(failCode)));
    XmppManager* session = XmppManager::instance();
    switch (failCode) {
    case Xmpp::AuthFailConnection:
        // Only the banner tells of it.
        updateStatus();
        break;
    case Xmpp::AuthFailBadPassword: {
        session->onLoginTokenInvalid();
        Xmpp::SavedAccounts* accounts = Xmpp::SavedAccounts::instance();
        const QString account = accounts->lastAccount();
        // Only the credential that was refused is forgotten: a start token's
        // refusal leaves the saved account's password alone.
        if (loginUsedSavedCredential_) {
            accounts->setPassword(account, QString());
            loginUsedSavedCredential_ = false;
        }
        if (!startOptions().startToken.isEmpty()) {
            showLogoutNotice(langText(lng_bad_access_token));
        } else if (accounts->loginType(account) == kTokenMechanism) {
            showCodeLoginBox();
        } else if (accounts->loginType(account) == kPasswordMechanism) {
            showPasswordLoginBox();
        }
        break;
    }
    case Xmpp::AuthFailTooManySessions:
        showLogoutNotice(info.isEmpty() ? langText(lng_max_login_sessions) : info);
        break;
    case Xmpp::AuthFailServerError:
        // The server no longer takes this version: the only way on is the
        // upgrade, which the box's button starts.
        showLayer(new ForceUpgradeBox(), false, true, false);
        break;
    case Xmpp::AuthFailPartnerLogin:
        showLogoutNotice(langText(lng_bad_access_token));
        break;
    case Xmpp::AuthFailUnsupportedEdition:
        showLogoutNotice(langText(lng_bad_server_platform));
        break;
    default:
        break;
    }
}

void KWindow::onXmppStreamError(Xmpp::XmppStreamError errorCode, const QString& errorInfo) {
    LOG_ERROR(QStringLiteral("KWindow::onXmppStreamError code:%1, info:%2").arg(int(errorCode)).arg(errorInfo));
    if (errorCode == Xmpp::StreamErrorSessionEnded) {
        streamEnded_ = true;
        // The session is over: nothing is on its way any more.
        hideConnectingBanner();
        showLogoutNotice(errorInfo);
    } else if (errorCode == Xmpp::StreamErrorAccountLocked) {
        showLogoutNotice(langText(lng_user_locked_and_exit));
    }
}

void KWindow::onDiscoveryFaild() {
    Local::setServerSelection(QString(), true);
    Local::setServerChoice(QString());
    Xmpp::SavedAccounts::instance()->setLastAccount(QString());
    showLogoutNotice(langText(lng_velk_error_server_discovery));
}

void KWindow::confirmThen(const QString& text, const QString& confirmText, void (KWindow::*sure)(),
                          bool overLock) {
    // A hidden window comes back first, as the tray's show does.
    activate();
    auto* box = new ConfirmBox(text, confirmText);
    box->setShowsOverLock(overLock);
    connect(box, &ConfirmBox::confirmed, this, sure, Qt::QueuedConnection);
    showLayer(box, false, false, false);
}

void KWindow::onLogout() {
    // The lock screen's link and the tray ask this while the window is
    // locked: signing out is the way on for whoever forgot the passcode, and
    // the question shows nothing of the account.
    confirmThen(langText(lng_sure_logout), langText(lng_settings_logout), &KWindow::onLogoutSure, true);
}

void KWindow::onSyncData() {
    confirmThen(langText(lng_sure_sync_data), langText(lng_box_ok), &KWindow::onSyncDataSure);
}

void KWindow::onLogoutAndQuit() {
    confirmThen(langText(lng_sure_logout_and_quit), langText(lng_box_ok), &KWindow::onLogoutAndQuitSure);
}

void KWindow::onLogoutSure() {
    streamEnded_ = false;
    App::logOut();
    updateTrayToolTips();
}

void KWindow::onLogoutAndQuitSure() {
    streamEnded_ = false;
    App::logOut();
    QTimer::singleShot(1, [] { App::quit(); });
}

void KWindow::onSyncDataSure() {
    const QString address = XmppManager::currentUsername().isEmpty() ? QString() : accountAddress();
    if (!address.isEmpty()) {
        Xmpp::resetSyncVersions(address);
    }
    streamEnded_ = false;
    App::logOut();
    updateTrayToolTips();
    // The next sign-in starts from empty databases.
    if (!address.isEmpty()) {
        Local::removeDb(address);
    }
}

void KWindow::closeEvent(QCloseEvent* e) {
    // Signed in, the window only goes to the tray; a desktop session that
    // ends or a tray that is missing quits.
    if (!XmppManager::currentUsername().isEmpty() && !qApp->isSavingSession() && !App::quitting() &&
        minimizeToTray()) {
        e->ignore();
        return;
    }
    e->accept();
    App::quit();
}
