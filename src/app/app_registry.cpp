#include "app/app_registry.h"

#include "app/application.h"
#include "app/media_records.h"
#include "app/services.h"
#include "storage/localdatabase.h"
#include "storage/localstorage.h"

namespace App {
namespace {

Application* application = nullptr;
std::unique_ptr<UploaderSeam> uploaderInstance;
bool passcodeLockFlag = false;

// The log-out keeps the account in the list but forgets its password and
// that it was the last one used.
void forgetSavedPassword() {
    SavedAccountsSeam* accounts = services().savedAccounts;
    if (!accounts) {
        return;
    }
    accounts->setPassword(accounts->lastAccount(), QString());
    accounts->setLastAccount(QString());
}

}  // namespace

Application* app() {
    return application;
}

void setApp(Application* value) {
    application = value;
}

MainWindowSeam* mainWindow() {
    return application ? application->mainWindow() : nullptr;
}

MainWidgetSeam* mainWidget() {
    MainWindowSeam* window = mainWindow();
    return window ? window->mainWidget() : nullptr;
}

UploaderSeam* uploader() {
    if (!application) {
        return nullptr;
    }
    if (!uploaderInstance && services().cloudFiles) {
        uploaderInstance = services().cloudFiles->createUploader();
    }
    return uploaderInstance.get();
}

void deleteUploader() {
    uploaderInstance.reset();
}

bool passcodeLocked() {
    return passcodeLockFlag;
}

void setPasscodeLocked(bool locked) {
    passcodeLockFlag = locked;
}

void logOut() {
    if (MainWindowSeam* window = mainWindow()) {
        window->forgetReloginBoxes();
        window->disconnectSession();
    }
    if (BrowserLinkSeam* link = services().browserLink) {
        link->closeBrowserSocket();
    }
    if (SessionSeam* session = services().session) {
        session->logout();
    }
    finishLogOut();
}

bool finishLogOut() {
    const int kEveryLocalDataKind = 0xffff;
    passcodeLockFlag = false;
    if (MainWindowSeam* window = mainWindow()) {
        window->startLocalClear(kEveryLocalDataKind);
        window->clearNotifications();
        window->showLogin(true, false);
    }
    if (MainWidgetSeam* widget = mainWidget()) {
        widget->resetState();
    }
    Local::finish();
    forgetSavedPassword();
    clearHistories();
    if (UploaderSeam* uploads = uploader()) {
        uploads->clear();
    }
    if (MainWindowSeam* window = mainWindow()) {
        window->updateTitleButtons();
    }
    if (ConferenceSeam* conference = services().conference) {
        conference->shutDownSipAgent();
        conference->releaseEngine();
    }
    if (SessionSeam* session = services().session) {
        session->clearSessionData();
    }
    Local::closeDb();
    return true;
}

}  // namespace App
