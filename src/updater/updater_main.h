#pragma once

#include <string>
#include <vector>

namespace Updater {

class Shell;

// The names of this system's programs.
struct ProgramNames {
    std::string updater;    // "Updater.exe" on Windows
    std::string messenger;  // "Tarnovelix.exe" on Windows
    char separator;
};
ProgramNames nativeProgramNames();

// The whole run: reads the options, installs a prepared update when asked,
// and starts the messenger again from the folder it installed into. The
// current folder is the messenger's working folder. Always returns 0.
int updaterMain(const std::vector<std::string>& arguments, Shell& shell,
                const ProgramNames& names = nativeProgramNames());

}  // namespace Updater
