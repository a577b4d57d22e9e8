#include "platform/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace Platform {

int ProcessLauncher::start(const QString& program, const QString& parameters, const QString& verb,
                           const QString& folder, qint64* processId) {
    if (processId) {
        *processId = 0;
    }
    if (verb == elevationVerb()) {
        return LaunchAccessDenied;
    }
    const QFileInfo file(program);
    if (!file.exists()) {
        return LaunchFileNotFound;
    }
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        return LaunchPathNotFound;
    }
    if (!file.isFile() || !file.isExecutable()) {
        return LaunchAccessDenied;
    }
    const QString absolute = file.absoluteFilePath();
    return QProcess::startDetached(absolute, splitParameterText(parameters), folder, processId) ? LaunchStarted
                                                                                              : LaunchFailed;
}

bool startLogged(Launcher& launcher, const QString& program, const QString& parameters, const QString& verb,
                 const QString& folder, LogCategory category, qint64* processId) {
    const QString nativeProgram = QDir::toNativeSeparators(program);
    const QString nativeFolder = QDir::toNativeSeparators(folder);
    const int result = launcher.start(nativeProgram, parameters, verb, nativeFolder, processId);
    if (launchSucceeded(result)) {
        return true;
    }
    writeLog(LogLevel::Error, category,
             QStringLiteral("Application Error: failed to execute %1, working directory: '%2', result: %3")
                 .arg(nativeProgram, nativeFolder)
                 .arg(result));
    return false;
}

Launcher& systemLauncher() {
    static ProcessLauncher launcher;
    return launcher;
}

QStringList splitParameterText(const QString& parameters) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    const int length = parameters.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = parameters.at(i);
        if (c == QLatin1Char('\\')) {
            int run = 0;
            while (i < length && parameters.at(i) == QLatin1Char('\\')) {
                ++run;
                ++i;
            }
            inArgument = true;
            if (i < length && parameters.at(i) == QLatin1Char('"')) {
                current += QString(run / 2, QLatin1Char('\\'));
                if (run % 2 == 1) {
                    current += QLatin1Char('"');
                    continue;
                }
                --i;  // the quote is read as a quote below
            } else {
                current += QString(run, QLatin1Char('\\'));
                --i;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inArgument = true;
            if (quoted && i + 1 < length && parameters.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1Char('"');
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
            continue;
        }
        current += c;
        inArgument = true;
    }
    if (inArgument) {
        arguments << current;
    }
    return arguments;
}

QString programFileName(const QString& baseName) {
#ifdef Q_OS_WIN
    return baseName + QStringLiteral(".exe");
#else
    return baseName;
#endif
}

}  // namespace Platform
