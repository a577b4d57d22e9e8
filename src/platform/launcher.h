#pragma once

#include <QString>
#include <QStringList>

#include "platform/platform_log.h"

// Starting another program the way the Windows shell does: one call with the
// program, its parameters as one command-line text, a verb and a working
// folder, answered at once with a number (32 and above: started). Nothing
// waits for the new process and no handle of it is kept.
namespace Platform {

// The shell's answers below 32 that this layer gives.
enum LaunchResult : int {
    LaunchFailed = 0,         // the system could not start it
    LaunchFileNotFound = 2,   // no such program
    LaunchPathNotFound = 3,   // no such working folder
    LaunchAccessDenied = 5,   // not executable, or elevation asked where none is given
    LaunchStarted = 42,
};

inline bool launchSucceeded(int result) {
    return result >= 32;
}

// The verb that asks for elevation; an empty verb is the default one.
inline QString elevationVerb() {
    return QStringLiteral("runas");
}

class Launcher {
public:
    virtual ~Launcher() = default;
    // folder empty: the new process keeps the caller's folder. processId,
    // when given, receives the new process's id (0 when none started).
    virtual int start(const QString& program, const QString& parameters, const QString& verb,
                      const QString& folder, qint64* processId = nullptr) = 0;
};

// Starts detached processes. On this system nothing starts elevated: the
// elevation verb is refused with LaunchAccessDenied.
class ProcessLauncher : public Launcher {
public:
    int start(const QString& program, const QString& parameters, const QString& verb, const QString& folder,
              qint64* processId = nullptr) override;
};

// Starts program with "/" turned into the system's separators; a refusal is
// logged as "Application Error: failed to execute <program>, working
// directory: '<folder>', result: <number>" in the category given. True when
// the program started; processId as for Launcher::start.
bool startLogged(Launcher& launcher, const QString& program, const QString& parameters, const QString& verb,
                 const QString& folder, LogCategory category = LogCategory::None, qint64* processId = nullptr);

// The process-wide launcher the program's own starts use.
Launcher& systemLauncher();

// The parameter text cut into arguments by the rules the Windows command
// line follows, so both systems hand the same arguments over: blanks
// separate outside double quotes; 2n backslashes before a quote give n and
// the quote opens or closes quoting, 2n + 1 give n and a literal quote;
// other backslashes stand as they are; "" inside quotes is one quote.
QStringList splitParameterText(const QString& parameters);

// A program's file name on this system: "Updater" here, "Updater.exe" on Windows.
QString programFileName(const QString& baseName);

}  // namespace Platform
