#pragma once

#include <QString>

namespace App {

// Set once by quit or by the Application's destructor; stays set.
bool quitting();
void setQuitting();

// The one way to end the event loop: runs the main window's quit step and
// exits with 0. Only the first call acts.
void quit();

// A click on a bot-command link is accepted and ignored.
void sendBotCommand(const QString& command);

}  // namespace App
