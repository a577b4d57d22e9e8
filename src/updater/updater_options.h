#pragma once

#include <string>
#include <vector>

namespace Updater {

// What the messenger asked for on the command line. Each argument after the
// program's own path sets at most one option, compared without regard to
// case; others are ignored.
struct Options {
    bool update = false;
    bool autostart = false;
    bool debug = false;
    bool startInTray = false;
    bool testMode = false;
    bool clearData = false;
    bool writeProtected = false;
    // The folder after "-writeprotected", in this system's separators.
    std::string writeProtectedFolder;
};

Options parseOptions(const std::vector<std::string>& arguments, char separator);

// " -autostart", " -debug", " -startintray", " -testmode" as set, in that
// order: what the restarted messenger is given.
std::string forwardedOptions(const Options& options);

bool equalsIgnoringCase(const std::string& a, const std::string& b);
// The end of text compared without regard to case.
bool endsWithIgnoringCase(const std::string& text, const std::string& end);
std::string trimTrailingSpaces(std::string text);

}  // namespace Updater
