/*
 * Translates between the argument list and the Options flags, in both directions, with small text
 * helpers that compare byte by byte. Parsing is lenient: unknown arguments leave the options
 * unchanged, and a repeated flag has no further effect.
 */
#include "updater/updater_options.h"

#include <algorithm>
#include <cctype>

namespace Updater {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts keep bytes above 0x7F from reaching tolower as negative values, which it does not
    // accept.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool endsWithIgnoringCase(const std::string& text, const std::string& end) {
    // The size test must come first, or the unsigned subtraction would wrap around.
    return text.size() >= end.size() && equalsIgnoringCase(text.substr(text.size() - end.size()), end);
}

std::string trimTrailingSpaces(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

Options parseOptions(const std::vector<std::string>& arguments, char separator) {
    Options options;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (equalsIgnoringCase(argument, "-update")) {
            options.update = true;
        } else if (equalsIgnoringCase(argument, "-autostart")) {
            options.autostart = true;
        } else if (equalsIgnoringCase(argument, "-debug")) {
            options.debug = true;
        } else if (equalsIgnoringCase(argument, "-startintray")) {
            options.startInTray = true;
        } else if (equalsIgnoringCase(argument, "-testmode")) {
            options.testMode = true;
        } else if (equalsIgnoringCase(argument, "-cleardata")) {
            options.clearData = true;
        } else if (equalsIgnoringCase(argument, "-writeprotected") && i + 1 < arguments.size()) {
            options.writeProtected = true;
            // Advancing `i` consumes the folder, so its text is not read as an option. With '\\'
            // as separator, "D:/Apps" is stored as "D:\Apps".
            options.writeProtectedFolder = arguments[++i];
            std::replace(options.writeProtectedFolder.begin(), options.writeProtectedFolder.end(), '/', separator);
        }
    }
    return options;
}

std::string forwardedOptions(const Options& options) {
    // Each option brings its own leading blank, so the result can be appended directly to another
    // parameter.
    std::string forwarded;
    if (options.autostart) {
        forwarded += " -autostart";
    }
    if (options.debug) {
        forwarded += " -debug";
    }
    if (options.startInTray) {
        forwarded += " -startintray";
    }
    if (options.testMode) {
        forwarded += " -testmode";
    }
    return forwarded;
}

}  // namespace Updater
