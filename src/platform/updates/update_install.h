#pragma once

#include <QString>

#include <functional>

namespace Platform {

struct UpdateManifest;
struct UpdateSettings;

enum class UpdaterCopyResult { Copied, AccessDenied, Failed };

struct UpdateInstallOptions {
    // Copies the new Updater over the program folder's, replacing it.
    std::function<UpdaterCopyResult(const QString& from, const QString& to)> copyUpdater = copyUpdaterFile;
    // Windows: a program folder that refuses the copy is write-protected and
    // an elevated Updater started from the tree installs into it. Linux: such
    // a folder belongs to the package manager and is not updated at all.
    bool elevatedInstall = false;

    static UpdaterCopyResult copyUpdaterFile(const QString& from, const QString& to);
};

struct UpdateInstallResult {
    // The tree can be handed to the Updater.
    bool ready = false;
    // The new Updater stays in the tree and must be started from there.
    bool writeProtected = false;
};

// Run on the GUI thread right before quitting for an update. Checks the
// prepared tree against what unpacking wrote (verified: null when nothing
// was unpacked in this run, which refuses the tree), so that no file changed
// or added since reaches the program folder, then puts the new Updater in
// place. A copy of the program's own Updater put into the tree joins the
// manifest. Every refusal logs, clears "kupdates" and returns not ready.
UpdateInstallResult installReadyUpdate(const UpdateSettings& settings, UpdateManifest* verified,
                                       const UpdateInstallOptions& options = UpdateInstallOptions());

// The tree's files that differ from the manifest (changed, added or missing),
// as paths below the tree; empty when the tree is exactly what was unpacked.
QStringList changedUpdateFiles(const QString& tree, const UpdateManifest& verified);

}  // namespace Platform
