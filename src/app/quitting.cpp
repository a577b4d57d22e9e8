/*
 * Holds the flags that describe how the program is ending, and ends the event loop on request.
 */
#include "app/quitting.h"

#include <QCoreApplication>

#include <atomic>

#include "app/app_registry.h"
#include "app/services.h"

namespace App {
namespace {

bool quittingFlag = false;
bool restartFlag = false;
bool restartToSettingsFlag = false;
// Atomic, so that loops on other threads can read it while it is being set.
std::atomic<bool> exitingFlag{false};

}  // namespace

bool quitting() {
    return quittingFlag;
}

void setQuitting() {
    quittingFlag = true;
}

bool restartRequested() {
    return restartFlag;
}

bool restartToSettings() {
    return restartToSettingsFlag;
}

void requestRestart(bool toSettings) {
    restartFlag = true;
    restartToSettingsFlag = toSettings;
}

bool exiting() {
    return exitingFlag.load();
}

void setExiting() {
    exitingFlag.store(true);
}

void quit() {
    if (quittingFlag) {
        return;
    }
    // Set before the window's quit step, so a call to quit from inside that step returns at once.
    quittingFlag = true;
    if (!app()) {
        return;
    }
    if (MainWindowSeam* window = mainWindow()) {
        window->quit();
    }
    QCoreApplication::exit(0);
}

void sendBotCommand(const QString&) {}

}  // namespace App
