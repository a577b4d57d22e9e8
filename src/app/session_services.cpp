#include "app/session_services.h"

#include "app/app_registry.h"
#include "app/application.h"
#include "app/security_mode.h"
#include "app/services.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/savedaccounts.h"

namespace App {
namespace {

class ProgramSession : public SessionSeam {
public:
    // Made once per run; the first start also asks which server the
    // deployment names, and every login waits for that answer.
    void start() override {
        Xmpp::XmppManager::init();
        Xmpp::XmppManager::initialiseData();
        Xmpp::XmppManager* session = Xmpp::XmppManager::instance();
        // New messages are end-to-end ones, and only they are shown, while
        // the interface is in security mode.
        session->setSecurityModeSource([] { return securityMode(); });
        // The organisation withdrew the plain mode: a user in it goes over to
        // the security mode, and the chat data is loaded again for it.
        session->setSecurityModeSwitch([] { setSecurityMode(true); });
        if (Application* application = app()) {
            QObject::connect(session, &Xmpp::XmppManager::serverDiscoverSucceed, application,
                             &Application::onServerDiscoverSucceed, Qt::UniqueConnection);
            QObject::connect(session, &Xmpp::XmppManager::loginSucceed, application, &Application::onLoginSucceed,
                             Qt::UniqueConnection);
        }
        Xmpp::XmppManager::discoverLocalServer();
    }

    void logout() override {
        if (Xmpp::XmppManager* session = Xmpp::XmppManager::instance()) {
            session->logout();
        }
    }

    void clearSessionData() override { Xmpp::XmppManager::clearSessionData(); }
};

class ProgramSavedAccounts : public SavedAccountsSeam {
public:
    QString currentName() const override { return Xmpp::SavedAccounts::instance()->lastAccount(); }
    bool canAutoLogin(const QString& name) const override {
        return !name.isEmpty() && Xmpp::SavedAccounts::instance()->isPasswordValid(name);
    }
    QString lastAccount() const override { return Xmpp::SavedAccounts::instance()->lastAccount(); }
    void setPassword(const QString& name, const QString& password) override {
        if (!name.isEmpty()) {
            Xmpp::SavedAccounts::instance()->setPassword(name, password);
        }
    }
    void setLastAccount(const QString& name) override { Xmpp::SavedAccounts::instance()->setLastAccount(name); }
};

}  // namespace

void fillSessionServices() {
    static ProgramSession session;
    static ProgramSavedAccounts accounts;
    services().session = &session;
    services().savedAccounts = &accounts;
}

}  // namespace App
