#pragma once

#include <string>

namespace Updater {

// What the Updater needs of its system beyond plain files: message boxes,
// the installer's uninstall entry, starting the messenger, crash dumps, the
// clock and forcing a file to the disk. The Windows shell has the registry,
// shell links and message boxes; this system has none of them (see
// posix_shell.h), and tests record every call.
class Shell {
public:
    enum class Answer { Retry, Cancel };

    virtual ~Shell() = default;

    // "Update error!" with the error icon: "%s, error code: %d\nError
    // message: %s" with the system's text for the code.
    virtual void showError(const std::string& text, int code) = 0;
    // The Retry and Cancel question, titled "Update error!".
    virtual Answer askRetry(const std::string& text) = 0;
    // The installer's uninstall entry gets the installed version; called only
    // after a successful install of a readable version.
    virtual void refreshUninstallEntry(const std::string& versionText) = 0;
    // From an elevated Updater: starts the messenger un-elevated; false when
    // that could not be done.
    virtual bool startUnelevated(const std::string& program, const std::string& arguments,
                                 const std::string& folder) = 0;
    // Starts the program with the parameter text (blank-separated, as the
    // messenger wrote it) in the current folder; false when it did not start.
    virtual bool startProgram(const std::string& program, const std::string& parameters) = 0;
    // Waits, bounded, until no messenger holds the data folder's lock; false
    // when one still does.
    virtual bool waitForDataFolder(const std::string& lockPath) = 0;
    virtual void sleepMs(int milliseconds) = 0;
    // Forces the written bytes of the file at path to the disk; false when
    // that fails (a full disk may first show itself here).
    virtual bool syncToDisk(const std::string& path) = 0;
};

}  // namespace Updater
