#pragma once

#include <string>
#include <vector>

#include "updater/updater_shell.h"

namespace Updater {

// This system's side: no message boxes (an error is a line on the standard
// error, and the retry question is answered "cancel", since nobody may be
// there to answer it), no uninstall entry (the package manager keeps its
// own), no elevation, and the messenger started with posix_spawn.
class PosixShell : public Shell {
public:
    // lockWaitMs bounds the wait for the data folder's lock.
    explicit PosixShell(int lockWaitMs = 30000) : lockWaitMs_(lockWaitMs) {}

    void showError(const std::string& text, int code) override;
    Answer askRetry(const std::string& text) override;
    void refreshUninstallEntry(const std::string& versionText) override;
    bool startUnelevated(const std::string& program, const std::string& arguments,
                         const std::string& folder) override;
    bool startProgram(const std::string& program, const std::string& parameters) override;
    bool waitForDataFolder(const std::string& lockPath) override;
    void sleepMs(int milliseconds) override;
    bool syncToDisk(const std::string& path) override;

private:
    int lockWaitMs_;
};

// The messenger's parameter text as arguments: blank-separated, double
// quotes group.
std::vector<std::string> splitParameters(const std::string& parameters);

}  // namespace Updater
