// The Updater: copies a prepared update over the messenger's folder and
// starts the messenger again.
#include <string>
#include <vector>

#include "updater/posix_shell.h"
#include "updater/updater_main.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments(argv, argv + argc);
    Updater::PosixShell shell;
    return Updater::updaterMain(arguments, shell);
}
