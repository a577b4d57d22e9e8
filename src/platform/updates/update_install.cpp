/*
 * Decides whether an unpacked update tree may be handed on, and puts its Updater into the program
 * folder. installReadyUpdate goes from cheap tests to costly ones: the ready marker, the version,
 * the presence of a manifest, then the digests compared by changedUpdateFiles. Only a tree that
 * passes them gets as far as copying the Updater, and the result of that copy chooses between
 * ready, write-protected and refused. Refusals go through refuse(), which also deletes the folder
 * so that a rejected tree is not offered again.
 */
#include "platform/updates/update_install.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/launcher.h"
#include "platform/updates/update_digest.h"
#include "platform/updates/update_folder.h"
#include "platform/updates/update_package.h"
#include "platform/updates/update_settings.h"
#include "platform/updates/update_version_file.h"

namespace Platform {

namespace {

QString updaterFileName() {
    return programFileName(QStringLiteral("Updater"));
}

void refuse(const UpdateSettings& settings, const QString& line) {
    settings.log(line);
    clearUpdateFolder(settings);
}

// These errors mean that the place may not be written, which the caller can answer with an
// elevated install. Others, such as a full disk, stay plain failures.
bool isAccessDenied(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

UpdaterCopyResult UpdateInstallOptions::copyUpdaterFile(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    // The staging file lies beside the target, hence normally on the same file system, where
    // rename() swaps it in as one step.
    const QByteArray staging = QFile::encodeName(to + QStringLiteral(".new"));
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return UpdaterCopyResult::Failed;
    }
    // Mode 0755 makes a newly created file executable, less the umask; O_TRUNC reuses a ".new"
    // left by an interrupted copy.
    const int out = ::open(staging.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (out < 0) {
        // Saved at once, because close() may overwrite errno.
        const int error = errno;
        ::close(in);
        return isAccessDenied(error) ? UpdaterCopyResult::AccessDenied : UpdaterCopyResult::Failed;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        // write() may take less than it was given: of 65536 bytes a first call may take 40000, and
        // the next then offers the other 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            // Zero counts as a failure too, or the loop could spin without progress.
            if (put <= 0) {
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok) {
            break;
        }
    }
    // The calls stand left of "&& ok" so that they run even after an earlier failure; otherwise
    // the descriptor would leak. Syncing before the rename keeps the final name from pointing at
    // data that never reached the disk.
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    // The old Updater is replaced whole or not at all.
    if (!ok || ::rename(staging.constData(), QFile::encodeName(to).constData()) != 0) {
        const int error = errno;
        ::unlink(staging.constData());
        return isAccessDenied(error) ? UpdaterCopyResult::AccessDenied : UpdaterCopyResult::Failed;
    }
    return UpdaterCopyResult::Copied;
}

QStringList changedUpdateFiles(const QString& tree, const UpdateManifest& verified) {
    QStringList changed;
    QSet<QString> seen;
    const QDir root(tree);
    // Without Hidden and System, dot files, broken links and special files would not be listed and
    // so would go unnoticed.
    QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = root.relativeFilePath(path);
        // The manifest holds files only, so real folders are passed over. isDir() follows links,
        // hence the second test: a link to a folder must be reported.
        if (info.isDir() && !info.isSymLink()) {
            continue;
        }
        seen.insert(relative);
        const auto expected = verified.sha256.constFind(relative);
        // A link is reported even when its target has the right content. The test for constEnd()
        // has to precede expected.value(), which is not valid on the end iterator.
        if (info.isSymLink() || !info.isFile() || expected == verified.sha256.constEnd() ||
            updateFileDigest(path) != expected.value()) {
            changed.append(relative);
        }
    }
    // The walk above cannot see what is missing. With a manifest of a and b and a tree of a and c,
    // it reports c and this loop adds b.
    for (auto it = verified.sha256.constBegin(); it != verified.sha256.constEnd(); ++it) {
        if (!seen.contains(it.key())) {
            changed.append(it.key());
        }
    }
    return changed;
}

UpdateInstallResult installReadyUpdate(const UpdateSettings& settings, UpdateManifest* verified,
                                       const UpdateInstallOptions& options) {
    UpdateInstallResult result;
    const QString tree = settings.treeFolder();
    // Unpacking writes the marker last, so a tree without it is incomplete and is cleared without
    // a log line. If there is no such folder either, the updates folder is left alone, as a
    // download may be in it.
    if (!QFileInfo::exists(tree + QStringLiteral("/ready"))) {
        if (QFileInfo(settings.workingFolder + QStringLiteral("kupdates/ready")).isDir() || QFileInfo(tree).isDir()) {
            clearUpdateFolder(settings);
        }
        return result;
    }
    const QString versionPath = tree + QStringLiteral("/kdata/version");
    QFile versionFile(versionPath);
    if (!versionFile.open(QIODevice::ReadOnly)) {
        refuse(settings, QStringLiteral("Update Error: cant read version file '%1'").arg(versionPath));
        return result;
    }
    quint32 version = 0;
    if (!readUpdateVersionNumber(versionFile.read(4), &version)) {
        refuse(settings, QStringLiteral("Update Error: cant read version from file '%1'").arg(versionPath));
        return result;
    }
    versionFile.close();
    // An equal version is refused as well: with own version 7, a tree of 6 or 7 is refused and 8
    // goes on.
    if (version <= settings.ownVersion) {
        refuse(settings, QStringLiteral("Update Error: cant install version %1 having version %2")
                             .arg(version)
                             .arg(settings.ownVersion));
        return result;
    }
    if (!verified) {
        refuse(settings, QStringLiteral("Update Error: the prepared update in '%1' was not checked by this run").arg(tree));
        return result;
    }
    // Has to run before the program's own Updater is copied into the tree below, which would
    // otherwise be reported as an added file.
    const QStringList changed = changedUpdateFiles(tree, *verified);
    if (!changed.isEmpty()) {
        refuse(settings, QStringLiteral("Update Error: the prepared update changed after it was checked: '%1'")
                             .arg(changed.first()));
        return result;
    }
    const QString current = settings.programFolder + updaterFileName();
    const QString fresh = tree + QLatin1Char('/') + updaterFileName();
    // The update may come without an Updater. The current one then takes its place in the tree, so
    // the steps below work the same in both cases.
    if (!QFileInfo::exists(fresh)) {
        if (!QFileInfo::exists(current) || !QFile::copy(current, fresh)) {
            refuse(settings, QStringLiteral("Update Error: no Updater to install with at '%1'").arg(current));
            return result;
        }
        // Keeps the manifest in step with the tree, which still holds this file when the program
        // folder turns out to be write-protected.
        verified->sha256.insert(updaterFileName(), updateFileDigest(fresh));
    }
    switch (options.copyUpdater(fresh, current)) {
    case UpdaterCopyResult::Copied:
        if (!QFile::remove(fresh)) {
            refuse(settings, QStringLiteral("Update Error: cant remove the new Updater from '%1'").arg(fresh));
            return result;
        }
        result.ready = true;
        return result;
    // Nothing was replaced, so the new Updater stays in the tree to be started from there.
    case UpdaterCopyResult::AccessDenied:
        if (!options.elevatedInstall) {
            refuse(settings, QStringLiteral("Update Error: the program folder '%1' is not writable; it belongs to "
                                            "the system's package manager and is updated there")
                                 .arg(settings.programFolder));
            return result;
        }
        result.ready = true;
        result.writeProtected = true;
        return result;
    case UpdaterCopyResult::Failed:
        break;
    }
    refuse(settings, QStringLiteral("Update Error: cant copy the new Updater to '%1'").arg(current));
    return result;
}

}  // namespace Platform
