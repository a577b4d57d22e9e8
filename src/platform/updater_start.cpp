#include "platform/updater_start.h"

#include <QDir>

#include "platform/delete_path.h"
#include "platform/platform_log.h"

namespace {

QString updaterName() {
    return Platform::programFileName(QStringLiteral("Updater"));
}

void logExecuting(const QString& shownProgram, const QString& parameters) {
    Platform::writeLog(Platform::LogLevel::Info, Platform::LogCategory::None,
                       QStringLiteral("Application Info: executing %1 %2").arg(shownProgram, parameters));
}


}  // namespace

QString updaterInstallParameters(const UpdaterStartValues& values) {
    QString parameters = QStringLiteral("-update");
    if (values.startedByAutostart) {
        parameters += QStringLiteral(" -autostart");
    }
    parameters += QStringLiteral(" -debug");
    if (values.writeProtectedInstall) {
        parameters += QStringLiteral(" -writeprotected \"") + values.exeFolder + QLatin1Char('"');
    }
    return parameters;
}

QString updaterRestartParameters(const UpdaterStartValues& values) {
    QString parameters = QStringLiteral("-noupdate");
    if (values.restartToSettings) {
        parameters += QStringLiteral(" -tosettings");
    }
    if (values.startedByAutostart) {
        parameters += QStringLiteral(" -autostart");
    }
    parameters += QStringLiteral(" -debug");
    if (values.testMode) {
        parameters += QStringLiteral(" -testmode");
    }
    return parameters;
}

void psLaunchUpdater(const UpdaterStartValues& values, Platform::Launcher& launcher) {
    const QString parameters = updaterInstallParameters(values);
    const QString program = values.writeProtectedInstall
                                ? values.workingFolder + QStringLiteral("kupdates/temp/") + updaterName()
                                : values.exeFolder + updaterName();
    logExecuting(QDir::toNativeSeparators(values.exeFolder + updaterName()), parameters);
    const QString verb = values.writeProtectedInstall ? Platform::elevationVerb() : QString();
    if (!Platform::startLogged(launcher, program, parameters, verb, values.workingFolder)) {
        // Dropping the prepared update: the next check downloads it again.
        psDeletePath(values.workingFolder + QStringLiteral("kupdates/temp"));
    }
}

void psRestartThroughUpdater(const UpdaterStartValues& values, Platform::Launcher& launcher) {
    const QString parameters = updaterRestartParameters(values);
    logExecuting(QDir::toNativeSeparators(values.exeFolder + values.exeFileName), parameters);
    Platform::startLogged(launcher, values.exeFolder + updaterName(), parameters, QString(), values.workingFolder);
}
