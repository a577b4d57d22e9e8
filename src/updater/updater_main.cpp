/*
 * Works through the options, the install and the restart in one pass, with `context` collecting
 * the paths that the install needs. Problems on the way are logged and the run goes on, so the
 * messenger start at the end is reached even after a failed install or a rejected program name.
 * Log entries have an effect only when the debug option has opened the log first.
 */
#include "updater/updater_main.h"

#include <cstdio>

#include "updater/updater_install.h"
#include "updater/updater_log.h"
#include "updater/updater_options.h"
#include "updater/updater_shell.h"

namespace Updater {

ProgramNames nativeProgramNames() {
#ifdef _WIN32
    return {"Updater.exe", "Tarnovelix.exe", '\\'};
#else
    return {"Updater", "Tarnovelix", '/'};
#endif
}

int updaterMain(const std::vector<std::string>& arguments, Shell& shell, const ProgramNames& names) {
    DebugLog log(shell);
    Options options;
    // Holds references to the shell and the log, so both must outlive it; the paths are filled in
    // below once the program name has been accepted.
    Context context{shell, log, std::string(), std::string()};
    context.separator = names.separator;
    if (!arguments.empty()) {
        options = parseOptions(arguments, names.separator);
        if (options.debug) {
            log.open();
        }
        if (options.update) {
            log.write("Need to update!");
        }
        if (options.autostart) {
            log.write("From autostart!");
        }
        if (options.writeProtected) {
            log.write("Write Protected folder!");
        }
        // The old messenger lets its data folder go when it ends; the new
        // one must not find it held.
        if (!shell.waitForDataFolder("kdata" + std::string(1, names.separator) + ".lock")) {
            log.write("Error: the messenger still holds its data folder, going on");
        }
        const std::string sep(1, names.separator);
        context.ownPath = trimTrailingSpaces(arguments.front());
        log.write("Exe name is: " + context.ownPath);
        if (context.ownPath.size() < names.updater.size()) {
            log.write("Error: short exe name!");
        } else if (!endsWithIgnoringCase(context.ownPath, names.updater)) {
            log.write("Error: bad exe name!");
        } else {
            // Cutting off the program name leaves the separator in place: "/opt/t/Updater" becomes
            // "/opt/t/".
            const std::string exeFolder = context.ownPath.substr(0, context.ownPath.size() - names.updater.size());
            log.write("Exe dir is: " + exeFolder);
            context.installFolder = options.writeProtected ? options.writeProtectedFolder : exeFolder;
            // Later paths are made by plain concatenation, so the folder must end in the
            // separator; a folder given as "/opt/t" would otherwise yield "/opt/tTarnovelix".
            if (!context.installFolder.empty() && context.installFolder.back() != names.separator) {
                context.installFolder += names.separator;
            }
            log.write("Update to: " + context.installFolder);
            context.messengerPath = context.installFolder + names.messenger;
            UpdateVersion version;
            // The order of the tests matters: the install runs only when asked for, and the
            // version is looked at only after it succeeded. Number 0, the initial value, leaves
            // the uninstall entry alone.
            if (options.update && installUpdate(context, &version) && version.number != 0) {
                log.write("Updating registry..");
                shell.refreshUninstallEntry(version.text);
            }
            if (options.writeProtected) {
                // The second path is tried only when the first could not be removed. Both are
                // relative to the current folder, not to the install folder.
                const bool deleted =
                    std::remove(("kupdates" + sep + "temp" + sep + "kdata" + sep + "version").c_str()) == 0 ||
                    std::remove(("kupdates" + sep + "ready" + sep + "kdata" + sep + "version").c_str()) == 0;
                log.write(deleted ? "Version file deleted!" : "Error: could not delete version file");
            }
        }
    }
    const std::string forwarded = forwardedOptions(options);
    // With no arguments or a rejected program name the install folder is still empty, and this is
    // the bare program name.
    const std::string messenger = context.installFolder + names.messenger;
    bool started = false;
    if (options.writeProtected) {
        log.write("Trying to run un-elevated by temp.lnk");
        // The forwarded text begins with a blank, which is dropped here: " -debug" becomes
        // "-debug". Empty text is passed as it is, because substr(1) on it would throw.
        started = shell.startUnelevated(messenger, forwarded.empty() ? forwarded : forwarded.substr(1),
                                        context.installFolder);
    }
    if (options.clearData) {
        log.write("cleardata");
        clearFolderTree(context, "kdata");
    }
    if (!started) {
        shell.startProgram(messenger, "-noupdate" + forwarded);
        log.write("Executed " + names.messenger + ", closing log and quiting..");
    }
    log.close();
    return 0;
}

}  // namespace Updater
