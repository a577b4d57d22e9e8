/*
 * Runs one sign-in attempt at a time as a small state machine. A start method stores the account
 * or secret, begin waits for the server information, proceed subscribes to the session manager and
 * sends the request, and the answer ends in fail, onDesktopLogin or onLoginSucceed. The stage
 * decides which session signals count, and each of those endings returns it to Idle and drops the
 * connections before it emits its result. The code route takes two attempts, requestCode and then
 * startCode, joined by sessionId_.
 */
#include "intro/sign_in.h"

#include <QSysInfo>

#include "intro/server_ready.h"

#include "app/app_registry.h"
#include "app/client_identity.h"
#include "app/services.h"
#include "core/app_version.h"
#include "core/logs.h"
#include "lang/langtext.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/savedaccounts.h"

namespace {

using Xmpp::XmppManager;

const QString kTokenMechanism = QStringLiteral("DRUV-DESKTOP");
const QString kPasswordMechanism = QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD");

int refusalKey(int code) {
    switch (code) {
    case Xmpp::AuthFailBadPassword: return lng_bad_password;
    case Xmpp::AuthFailAccountLocked: return lng_user_locked;
    case Xmpp::AuthFailConflict: return lng_user_conflict;
    case Xmpp::AuthFailTooManySessions: return lng_max_login_sessions;
    case Xmpp::AuthFailPartnerLogin: return lng_bad_access_token;
    case Xmpp::AuthFailUnsupportedEdition: return lng_bad_server_platform;
    case Xmpp::AuthFailConnection: return lng_bad_network;
    // A code without a case of its own still gets a text to show.
    default: return lng_intro_sign_up_unkonw_error;
    }
}

}  // namespace

SignIn::SignIn(QObject* parent) : QObject(parent) {}

SignIn::~SignIn() {
    stopListening();
}

QString SignIn::refusalText(int code, const QString& description) {
    return description.isEmpty() ? langText(refusalKey(code)) : description;
}

// True means the attempt began, not that it is still running: with the server known and a session
// that does not start, failed is emitted before this returns.
bool SignIn::startPassword(const QString& account, const QString& password, bool remember) {
    if (running() || account.isEmpty() || password.isEmpty()) {
        return false;
    }
    account_ = account;
    secret_ = password;
    remember_ = remember;
    begin(Route::Password);
    return true;
}

bool SignIn::requestCode(const QString& account) {
    if (running() || account.isEmpty()) {
        return false;
    }
    account_ = account;
    // Dropped before the new request, so startCode refuses to run until the server has answered
    // with a new session id.
    sessionId_.clear();
    begin(Route::CodeRequest);
    return true;
}

bool SignIn::startCode(const QString& code, bool remember) {
    // The session id comes from an accepted requestCode. No account is taken here, since proceed
    // sends account_ along with the code.
    if (running() || sessionId_.isEmpty() || code.isEmpty()) {
        return false;
    }
    secret_ = code;
    remember_ = remember;
    begin(Route::Code);
    return true;
}

void SignIn::begin(Route route) {
    route_ = route;
    // Set before the call because the callback runs inside it when the server is already known,
    // and it ignores an answer in any other stage.
    stage_ = Stage::Discovering;
    whenServerKnown(this, [this](bool known) {
        if (stage_ != Stage::Discovering) {
            return;
        }
        if (known) {
            proceed();
        } else {
            fail(langText(lng_velk_error_server_discovery));
        }
    });
}

void SignIn::proceed() {
    // Subscribed before anything is sent, so an answer raised during the request itself is not
    // missed.
    listen();
    XmppManager* session = XmppManager::instance();
    const QString resource = App::deviceResource();
    if (route_ == Route::CodeRequest) {
        // The stage must be set before the request, as onDesktopLogin ignores an answer in any
        // other stage.
        stage_ = Stage::RequestingCode;
        QMap<QString, QString> parameters;
        parameters.insert(QStringLiteral("username"), account_);
        parameters.insert(QStringLiteral("deviceName"), QSysInfo::machineHostName());
        parameters.insert(QStringLiteral("platform"), App::platformString());
        parameters.insert(QStringLiteral("appVersion"), QLatin1String(Core::kAppVersion));
        parameters.insert(QStringLiteral("resource"), resource);
        session->requestPcLogin(parameters);
        return;
    }
    stage_ = Stage::SigningIn;
    LOG_INFO(QStringLiteral("login page: signing in by the %1 route")
                 .arg(route_ == Route::Password ? QStringLiteral("password") : QStringLiteral("code")));
    // On the code route the code goes where the password would, and the session id ties it to the
    // earlier request.
    const bool started = route_ == Route::Password
                             ? session->passwordLogin(account_, secret_, resource, true)
                             : session->login(account_, secret_, resource, sessionId_, true);
    if (!started) {
        // The stage is already SigningIn, so fail also logs the session out.
        fail(langText(lng_intro_sign_up_unkonw_error));
    }
}

void SignIn::listen() {
    // Old connections go first; otherwise a signal would reach its handler twice.
    stopListening();
    XmppManager* session = XmppManager::instance();
    connections_ << connect(session, &XmppManager::desktopLoginRequest, this, &SignIn::onDesktopLogin);
    connections_ << connect(session, &XmppManager::loginFailed, this,
                            [this](Xmpp::XmppAuthFailCode code, const QString& description) {
                                // Counts only while signing in, so a failed login signalled during
                                // a code request does not end that request.
                                if (stage_ == Stage::SigningIn) {
                                    LOG_INFO(QStringLiteral("login page: refused with %1").arg(int(code)));
                                    fail(refusalText(code, description));
                                }
                            });
    connections_ << connect(session, &XmppManager::xmppStreamError, this,
                            [this](Xmpp::XmppStreamError, const QString& info) {
                                if (stage_ == Stage::SigningIn) {
                                    fail(info.isEmpty() ? langText(lng_bad_network) : info);
                                }
                            });
    connections_ << connect(session, &XmppManager::sslFatalError, this, [this] {
        // Unlike the two refusals above, this one also ends a code request.
        if (stage_ != Stage::Idle) {
            fail(langText(lng_security_ssl_fatal_error));
        }
    });
    connections_ << connect(session, &XmppManager::loginSucceed, this, &SignIn::onLoginSucceed);
}

void SignIn::stopListening() {
    for (const QMetaObject::Connection& connection : connections_) {
        disconnect(connection);
    }
    connections_.clear();
}

void SignIn::fail(const QString& text) {
    // Read before the stage is reset, because it decides below whether the session is logged out.
    const bool signingIn = stage_ == Stage::SigningIn;
    stage_ = Stage::Idle;
    // Done before the logout, so signals the logout raises cannot come back into this attempt.
    stopListening();
    // The secret is not kept for another try; the caller passes it again. sessionId_ stays, so
    // after a refused code startCode can run again with the same login session.
    secret_.fill(QChar(0));
    secret_.clear();
    // A refused sign-in must not keep trying on its own.
    if (signingIn) {
        XmppManager::instance()->logout();
    }
    // Emitted last, with the stage Idle, so a slot may start the next attempt at once.
    emit failed(text);
}

// A refusal carries the server's description in place of the session id.
void SignIn::onDesktopLogin(int returnCode, const QString& sessionId) {
    if (stage_ != Stage::RequestingCode) {
        return;
    }
    stage_ = Stage::Idle;
    stopListening();
    if (returnCode != 0) {
        LOG_INFO(QStringLiteral("login page: the desktop login request was refused with %1").arg(returnCode));
        emit failed(sessionId.isEmpty() ? langText(lng_bad_network) : sessionId);
        return;
    }
    // Stored before the signal, so hasCodeSession is already true in its slots.
    sessionId_ = sessionId;
    emit codeRequested();
}

void SignIn::onLoginSucceed() {
    if (stage_ != Stage::SigningIn) {
        return;
    }
    stage_ = Stage::Idle;
    stopListening();
    // The name the session reports wins over the typed one, and all the records below are kept
    // under it.
    const QString name = XmppManager::currentUsername().isEmpty() ? account_ : XmppManager::currentUsername();
    Xmpp::SavedAccounts* accounts = Xmpp::SavedAccounts::instance();
    accounts->add(name);
    accounts->setLastAccount(name);
    accounts->setLoginType(name, route_ == Route::Password ? kPasswordMechanism : kTokenMechanism);
    // With remember set this is 3153600000000 ms, or 36500 days of 86400000 ms; without it, 0. The
    // code route sets the duration too, although its stored password is empty.
    accounts->setPasswordSavedDuration(name, remember_ ? kRememberedPasswordMs : 0);
    // Only a remembered password stays on the machine, under the block cipher.
    accounts->setPassword(name, remember_ && route_ == Route::Password ? secret_ : QString());
    // Cleared only after setPassword above has read it.
    secret_.fill(QChar(0));
    secret_.clear();
    // The session id is spent, so another code sign-in has to begin with requestCode.
    sessionId_.clear();
    LOG_INFO(QStringLiteral("login page: signed in"));
    emit succeeded();
    App::MainWindowSeam* window = App::mainWindow();
    // Read after succeeded was emitted, so a slot can still change the choice, but it must not
    // delete this object directly.
    if (opensMainPage_ && window) {
        window->setupMain(true);
    }
}
