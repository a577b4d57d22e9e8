#pragma once

#include <QString>

#include "platform/launcher.h"

// The two starts of the Updater that the program makes after its event loop
// has ended: one installs a prepared update, the other only restarts the
// messenger. Neither waits for the Updater.

// What the starts read of the application core; none of it is stored here.
struct UpdaterStartValues {
    QString exeFolder;      // the program's folder, ending in "/"
    QString exeFileName;    // the program's file name, used in a log line
    QString workingFolder;  // ending in "/"; empty: the Updater keeps ours
    bool startedByAutostart = false;
    bool testMode = false;
    bool restartToSettings = false;
    // The program folder refused the new Updater: the one in the prepared
    // tree runs, elevated.
    bool writeProtectedInstall = false;
};

// "-update[ -autostart] -debug[ -writeprotected "<exeFolder>"]", the folder
// in "/" form so that no trailing backslash can escape its closing quote.
QString updaterInstallParameters(const UpdaterStartValues& values);

// "-noupdate[ -tosettings][ -autostart] -debug[ -testmode]".
QString updaterRestartParameters(const UpdaterStartValues& values);

// Starts the Updater with the install parameters. When the start is refused
// the prepared update ("kupdates/temp" under the working folder) is deleted.
void psLaunchUpdater(const UpdaterStartValues& values, Platform::Launcher& launcher = Platform::systemLauncher());

// Starts the Updater to restart the messenger; never elevated. A refused
// start is logged and leaves every file in place.
void psRestartThroughUpdater(const UpdaterStartValues& values,
                             Platform::Launcher& launcher = Platform::systemLauncher());
