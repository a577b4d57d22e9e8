#pragma once

#include <cstdint>
#include <string>

namespace Updater {

class DebugLog;
class Shell;

struct Context {
    Shell& shell;
    DebugLog& log;
    // The program's own path and where the update goes, ending in the
    // separator.
    std::string ownPath;
    std::string installFolder;
    // The messenger's program in the install folder: it carries the version
    // the next update check compares, so it takes its new bytes last.
    std::string messengerPath = std::string();
    char separator = '/';
    // Copy attempts before the user is asked, and the wait between them.
    int attempts = 30;
    int attemptDelayMs = 100;
};

// The prepared tree's "kdata/version": a 32-bit number, a 32-bit byte length
// of at most 63, then the UTF-16LE text. Number 0 when unreadable.
struct UpdateVersion {
    uint32_t number = 0;
    std::string text;  // UTF-8
};

// Copies the prepared tree ("kupdates/temp", or the older "kupdates/ready")
// over the install folder, then removes the update folders. Every file is
// first copied beside its target and only when all are there do they
// replace the old ones, so a failed or cancelled update leaves the old
// program whole; an install cut short by a power loss leaves the old
// messenger program, which downloads the update again. Only a missing tree
// means no update (success).
bool installUpdate(Context& context, UpdateVersion* version);

// Clears "kupdates/ready" and "kupdates/temp" and removes an empty
// "kupdates".
void removeUpdateFolders(Context& context);

// Deletes the folder and everything in it, never following a link; a path
// of 4095 characters or more is refused.
bool clearFolderTree(Context& context, const std::string& path);

}  // namespace Updater
