/*
 * Carries a ready update from the finished download to the start of the Updater, by way of two
 * statics: the manifest and the restart requests. setReadyUpdate() stores the manifest,
 * quitForUpdateOrRestart() tries the install, records what to do and quits, and
 * startUpdaterIfAsked() acts on that record once the event loop has ended.
 */
#include "app/update_restart.h"

#include <memory>

#include "app/quitting.h"
#include "app/update_download.h"
#include "core/logs.h"
#include "core/start_options.h"
#include "core/working_folder.h"
#include "platform/updater_start.h"

namespace App {
namespace {

// Set by the download thread's report on the GUI thread; dropped once used.
std::unique_ptr<Platform::UpdateManifest>& readyManifest() {
    static std::unique_ptr<Platform::UpdateManifest> manifest;
    return manifest;
}

}  // namespace

void setReadyUpdate(const Platform::UpdateManifest& manifest) {
    readyManifest() = std::make_unique<Platform::UpdateManifest>(manifest);
}

bool updateIsReady() {
    return readyManifest() != nullptr;
}

RestartRequests& restartRequests() {
    static RestartRequests requests;
    return requests;
}

// With nothing ready, the platform function gets a null manifest. The write-protected flag is kept
// whatever the result, because startUpdaterIfAsked() hands it on for a plain restart as well.
bool installReadyUpdate(const Platform::UpdateInstallOptions& options) {
    const Platform::UpdateDownloader::Options download = updateDownloadOptions();
    const Platform::UpdateInstallResult result =
        Platform::installReadyUpdate(download.settings, readyManifest().get(), options);
    restartRequests().writeProtectedInstall = result.writeProtected;
    if (!result.ready) {
        // Makes updateIsReady() false, which quitForUpdateOrRestart() tests next to fall back to a
        // plain restart.
        readyManifest().reset();
    }
    return result.ready;
}

void quitForUpdateOrRestart(bool toSettings) {
    installReadyUpdate();
    RestartRequests& requests = restartRequests();
    if (updateIsReady()) {
        requests.updateRestartRequested = true;
    } else {
        requests.restartRequested = true;
        // Recorded for a plain restart only; an update leaves the flag as it was.
        requests.restartToSettings = toSettings;
    }
    quit();
}

void startUpdaterIfAsked() {
    const RestartRequests& requests = restartRequests();
    UpdaterStartValues values;
    values.exeFolder = startOptions().programFolder;
    values.exeFileName = startOptions().programName;
    values.workingFolder = workingFolder();
    values.startedByAutostart = startOptions().fromAutostart;
    values.testMode = startOptions().testMode;
    values.restartToSettings = requests.restartToSettings;
    values.writeProtectedInstall = requests.writeProtectedInstall;
    // An update goes first if both requests are set.
    if (requests.updateRestartRequested) {
        LOG_INFO(QStringLiteral("Application Info: executing updater to install update.."));
        psLaunchUpdater(values);
    } else if (requests.restartRequested) {
        LOG_INFO(QStringLiteral("Application Info: executing App, because of restart.."));
        psRestartThroughUpdater(values);
    }
}

}  // namespace App
