#pragma once

#include <QString>

namespace App {

// Set once by quit or by the Application's destructor; stays set.
bool quitting();
void setQuitting();

// Read by the shutdown sequence: with a restart asked for, the updater is
// started without its update option and starts the messenger again, on the
// settings page when toSettings was given.
bool restartRequested();
bool restartToSettings();
void requestRestart(bool toSettings);

// Set when the program is about to end; long-running background loops read
// it and stop. Stays set.
bool exiting();
void setExiting();

// The one way to end the event loop: runs the main window's quit step and
// exits with 0. Only the first call acts.
void quit();

// A click on a bot-command link is accepted and ignored.
void sendBotCommand(const QString& command);

}  // namespace App
