#pragma once

#include <functional>

#include "platform/updates/update_install.h"
#include "platform/updates/update_package.h"

// Quitting for an update or a restart and starting the Updater once the
// event loop has ended. GUI thread.
namespace App {

// An unpacked, checked update waits; its manifest is what installing checks
// the tree against.
void setReadyUpdate(const Platform::UpdateManifest& manifest);
bool updateIsReady();

// Checks the prepared tree once more and puts the new Updater in place;
// false (tree cleared) when it cannot be installed.
bool installReadyUpdate(const Platform::UpdateInstallOptions& options = Platform::UpdateInstallOptions());

// The update button and the about box (toSettings false) and the settings
// page (toSettings true): installs a ready update or else restarts, then
// quits.
void quitForUpdateOrRestart(bool toSettings);

struct RestartRequests {
    bool updateRestartRequested = false;
    bool restartRequested = false;
    bool restartToSettings = false;
    bool writeProtectedInstall = false;
};
RestartRequests& restartRequests();

// After the event loop: starts the Updater to install or to restart when
// one was asked for.
void startUpdaterIfAsked();

}  // namespace App
