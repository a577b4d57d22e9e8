/*
 * Finds and starts the browser program below the application folder. The check and the start build
 * the path through one helper, so they can't disagree about the file; the start doesn't run the
 * check itself.
 */
#include "platform/web_browser_start.h"

#include <QFileInfo>

namespace {

QString browserProgram(const QString& applicationFolder) {
    return applicationFolder + QStringLiteral("/webview/") + Platform::programFileName(QStringLiteral("VelkChatWebBroswer"));
}

}  // namespace

bool psIsVcRedistInstalled() {
    return true;
}

bool psCheckWebBrowserFiles(const QString& applicationFolder) {
    const QFileInfo program(browserProgram(applicationFolder));
    // isFile() is needed because a folder can also carry the execute permission.
    return program.isFile() && program.isExecutable();
}

qint64 psStartWebBrowser(bool writeProtectedInstall, Platform::Launcher& launcher, const QString& applicationFolder) {
    qint64 processId = 0;
    // An ordinary start passes an empty verb.
    if (!Platform::startLogged(launcher, browserProgram(applicationFolder), QString(),
                               writeProtectedInstall ? Platform::elevationVerb() : QString(),
                               applicationFolder + QStringLiteral("/webview"), Platform::LogCategory::WebBrowser,
                               &processId)) {
        return 0;
    }
    return processId;
}
