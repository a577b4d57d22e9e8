#include "updater/updater_install.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "updater/updater_log.h"
#include "updater/updater_options.h"
#include "updater/updater_shell.h"

namespace fs = std::filesystem;

namespace Updater {
namespace {

const char kStagingSuffix[] = ".upd-new";
const char kBackupSuffix[] = ".upd-old";
const size_t kMaxClearedPathCharacters = 4094;

std::string join(const Context& context, std::initializer_list<const char*> parts) {
    std::string path;
    for (const char* part : parts) {
        if (!path.empty()) {
            path += context.separator;
        }
        path += part;
    }
    return path;
}

std::string utf16leToUtf8(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned code = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned low = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

uint32_t littleEndian32(const char* bytes) {
    return uint32_t(static_cast<unsigned char>(bytes[0])) | uint32_t(static_cast<unsigned char>(bytes[1])) << 8 |
           uint32_t(static_cast<unsigned char>(bytes[2])) << 16 | uint32_t(static_cast<unsigned char>(bytes[3])) << 24;
}

void readVersion(Context& context, const std::string& path, UpdateVersion* version) {
    *version = UpdateVersion();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        context.log.write("Could not open version file to update registry :(");
        return;
    }
    char head[8];
    if (file.read(head, 8)) {
        const uint32_t length = littleEndian32(head + 4);
        std::string text(length <= 63 ? length : 0, '\0');
        if (length <= 63 && file.read(&text[0], std::streamsize(length))) {
            version->number = littleEndian32(head);
            version->text = utf16leToUtf8(text.substr(0, length & ~1u));
        }
    }
    context.log.write("Version file read.");
}

// Runs the step until it works, 'attempts' times apart, then asks whether to
// go on; false once the user cancels.
template <typename Step>
bool withRetries(Context& context, const std::string& target, Step step) {
    for (;;) {
        for (int attempt = 0; attempt < context.attempts; ++attempt) {
            if (attempt > 0) {
                context.shell.sleepMs(context.attemptDelayMs);
            }
            if (step()) {
                return true;
            }
        }
        context.log.write("Error: failed to copy, asking to retry..");
        if (context.shell.askRetry("Failed to update VelkChat :(\n" + target + " is not accessible.") !=
            Shell::Answer::Retry) {
            return false;
        }
    }
}

struct CopyPair {
    std::string source;
    std::string target;
    bool staged = false;
    bool replacedOld = false;
    bool placed = false;
};

// Undoes the placed files and removes what was staged.
void rollBack(std::vector<CopyPair>& copies) {
    std::error_code ignored;
    for (CopyPair& pair : copies) {
        if (pair.placed) {
            if (pair.replacedOld) {
                fs::rename(pair.target + kBackupSuffix, pair.target, ignored);
            } else {
                fs::remove(pair.target, ignored);
            }
        }
        if (pair.staged && !pair.placed) {
            fs::remove(pair.target + kStagingSuffix, ignored);
        }
    }
}

bool copyAll(Context& context, std::vector<CopyPair>& copies) {
    for (CopyPair& pair : copies) {
        context.log.write("Copying file '" + pair.source + "' to '" + pair.target + "'..");
        const std::string staging = pair.target + kStagingSuffix;
        const bool staged = withRetries(context, pair.target, [&] {
            std::error_code error;
            fs::copy_file(pair.source, staging, fs::copy_options::overwrite_existing, error);
            if (error) {
                return false;
            }
            // A file the package replaces keeps its permissions (the payload
            // carries none), so the program stays executable.
            const fs::file_status old = fs::status(pair.target, error);
            if (!error && fs::is_regular_file(old)) {
                fs::permissions(staging, old.permissions(), fs::perm_options::replace, error);
            }
            // The copy's bytes may still be only in memory: renamed over the
            // old file as they are, a power cut could leave an empty program.
            return context.shell.syncToDisk(staging);
        });
        if (!staged) {
            // A copy cut short, or one that never reached the disk, is no
            // file to leave in the program folder.
            std::error_code ignored;
            fs::remove(staging, ignored);
            rollBack(copies);
            return false;
        }
        pair.staged = true;
    }
    for (CopyPair& pair : copies) {
        std::error_code error;
        // A link in the program folder (a library under its version's name)
        // is kept as a link, like a file.
        const fs::file_status old = fs::symlink_status(pair.target, error);
        pair.replacedOld = fs::exists(old) && !fs::is_directory(old);
        const std::string backup = pair.target + kBackupSuffix;
        bool backedUp = false;
        // The old file stays in place until the new one replaces it in one
        // rename, so a power cut leaves either of them there, never none;
        // its backup is a second name for it (a copy where the file system
        // has no hard links), made afresh over whatever an earlier run left.
        const bool placed = withRetries(context, pair.target, [&] {
            std::error_code failed;
            if (pair.replacedOld && !backedUp) {
                fs::remove(backup, failed);
                fs::create_hard_link(pair.target, backup, failed);
                if (failed) {
                    fs::copy(pair.target, backup, fs::copy_options::copy_symlinks, failed);
                }
                if (failed) {
                    return false;
                }
                backedUp = true;
            }
            fs::rename(pair.target + kStagingSuffix, pair.target, failed);
            return !failed;
        });
        if (!placed) {
            if (backedUp) {
                fs::remove(backup, error);
            }
            rollBack(copies);
            return false;
        }
        pair.placed = true;
    }
    std::error_code ignored;
    for (const CopyPair& pair : copies) {
        if (pair.replacedOld) {
            fs::remove(pair.target + kBackupSuffix, ignored);
        }
    }
    return true;
}

bool failInstall(Context& context, const std::string& line, const std::string& box, int code) {
    context.log.write(line);
    if (!box.empty()) {
        context.shell.showError(box, code);
    }
    removeUpdateFolders(context);
    return false;
}

}  // namespace

bool clearFolderTree(Context& context, const std::string& path) {
    context.log.write("Fully clearing path '" + path + "'..");
    std::error_code error;
    if (path.size() > kMaxClearedPathCharacters || path.empty()) {
        context.log.write("Error: failed to clear path! :(");
        return false;
    }
    fs::remove_all(path, error);
    if (error) {
        context.log.write("Error: failed to clear path! :(");
        return false;
    }
    return true;
}

void removeUpdateFolders(Context& context) {
    clearFolderTree(context, join(context, {"kupdates", "ready"}));
    clearFolderTree(context, join(context, {"kupdates", "temp"}));
    std::error_code ignored;
    if (fs::is_empty("kupdates", ignored)) {
        fs::remove("kupdates", ignored);
    }
}

bool installUpdate(Context& context, UpdateVersion* version) {
    context.log.write("Update started..");
    std::string tree = join(context, {"kupdates", "temp"});
    const std::string readyMarker = join(context, {"kupdates", "temp", "ready"});
    if (!std::ifstream(readyMarker, std::ios::binary)) {
        tree = join(context, {"kupdates", "ready"});
    }
    const std::string dataFolder = tree + context.separator + "kdata";
    readVersion(context, dataFolder + context.separator + "version", version);

    std::error_code error;
    const fs::file_status root = fs::symlink_status(tree, error);
    if (!fs::is_directory(root)) {
        // No tree: nothing to install.
        return true;
    }
    std::vector<std::string> folders;
    std::vector<CopyPair> copies;
    std::deque<std::string> queue{tree};
    while (!queue.empty()) {
        const std::string folder = queue.front();
        queue.pop_front();
        if (folder != tree) {
            const std::string target = context.installFolder + folder.substr(tree.size() + 1) + context.separator;
            folders.push_back(target);
            context.log.write("Parsing dir '" + target + "' in update tree..");
        }
        fs::directory_iterator it(folder, error);
        if (error) {
            return failInstall(context, "Error: failed to find update files :(", "Failed to find update files",
                               error.value());
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            const std::string path = folder + context.separator + it->path().filename().string();
            if (path == dataFolder) {
                context.log.write("Skipped 'kdata' path '" + path + "'");
                continue;
            }
            const fs::file_status status = it->symlink_status(error);
            if (fs::is_directory(status)) {
                context.log.write("Added dir '" + path + "' in update tree..");
                queue.push_back(path);
                continue;
            }
            if (!fs::is_regular_file(status)) {
                // The messenger unpacks plain files only.
                context.log.write("Skipped '" + path + "', not a plain file");
                continue;
            }
            const std::string target = context.installFolder + path.substr(tree.size() + 1);
            if (equalsIgnoringCase(target, context.ownPath)) {
                return failInstall(context,
                                   "Error: bad update, has Updater.exe! '" + target + "' equal '" + context.ownPath + "'",
                                   std::string(), 0);
            }
            if (equalsIgnoringCase(path, readyMarker)) {
                context.log.write("Skipped ready file '" + path + "'");
                continue;
            }
            context.log.write("Added file '" + path + "' to be copied to '" + target + "'");
            copies.push_back({path, target});
        }
        if (error) {
            return failInstall(context, "Error: failed to find next update file :(", "Failed to find next update file",
                               error.value());
        }
    }
    for (const std::string& folder : folders) {
        context.log.write("Forcing dir '" + folder + "'..");
        if (fs::is_directory(folder, error)) {
            context.log.write("Already exists!");
            continue;
        }
        fs::create_directory(folder, error);
        if (error) {
            return failInstall(context, "Error: failed to create dir '" + folder + "'..", "Failed to create directory",
                               error.value());
        }
    }
    // Until the messenger's program is replaced the folder still says the
    // old version, so an install stopped half-way is found and done again.
    std::stable_partition(copies.begin(), copies.end(), [&context](const CopyPair& pair) {
        return !equalsIgnoringCase(pair.target, context.messengerPath);
    });
    if (!copyAll(context, copies)) {
        removeUpdateFolders(context);
        return false;
    }
    context.log.write("Update succeed! Clearing folder..");
    removeUpdateFolders(context);
    return true;
}

}  // namespace Updater
