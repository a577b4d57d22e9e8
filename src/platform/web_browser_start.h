#pragma once

#include <QCoreApplication>
#include <QString>

#include "platform/launcher.h"

// The browser program shipped in the "webview" folder beside the messenger.
// On this system it needs no separate runtime and nothing starts elevated.

// The runtime the browser program needs is part of the system here: true.
bool psIsVcRedistInstalled();

// Whether "webview/VelkChatWebBroswer" beside the program is an executable
// file; without it pages open in the system's browser.
bool psCheckWebBrowserFiles(const QString& applicationFolder = QCoreApplication::applicationDirPath());

// Starts the browser program in its folder (elevated when the install is
// write-protected, which this system refuses); a refusal is logged in the
// browser category. The new process's id, 0 when it was refused.
qint64 psStartWebBrowser(bool writeProtectedInstall, Platform::Launcher& launcher = Platform::systemLauncher(),
                       const QString& applicationFolder = QCoreApplication::applicationDirPath());
