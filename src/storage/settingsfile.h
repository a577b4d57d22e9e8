#pragma once

#include <QString>
#include <QtGlobal>

// The machine-wide settings file ("settings" in the data folder, two copies)
// and the user-settings file (a keyed file of the user folder). Both hold a
// salt-less or salted record of setting blocks. A file that is missing, or
// damaged (set aside under another name), is written anew from the values in
// memory; one that is there but cannot be read (a later version's layout,
// an I/O error) is kept, and no write replaces it in this run.
namespace Local {

// Starts local storage, points it at workingDir + "kdata/" (creating it)
// and loads the settings file. Called once before the application exists.
void readSettings(const QString& workingDir);

// Rewrites the settings file from the current values. False when nothing
// could be written, or while the file read at start is kept.
bool writeSettings();

// The format version of the settings file read at start-up (0 for none).
qint32 oldSettingsVersion();

// Reads the user-settings file named by the map (rewriting it when it is
// missing or damaged, keeping it otherwise).
void readUserSettings();
bool writeUserSettings();

}  // namespace Local
