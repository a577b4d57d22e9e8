#include "platform/shell_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>


#include "platform/desktop_entry.h"
#include "platform/mimeapps_list.h"
#include "platform/platform_log.h"
#include "platform/process_info.h"

namespace {

// Desktop entries are small; anything larger is not one of ours.
constexpr qint64 kMaxEntrySize = 1 << 20;

QString sendToEntryName() {
    return QStringLiteral("tarnovelix-sendto.desktop");
}

void logError(bool silent, const QString& text) {
    if (!silent) {
        Platform::writeLog(Platform::LogLevel::Error, Platform::LogCategory::None, text);
    }
}

bool writeWhole(const QString& path, const QByteArray& content) {
    // A link in place of the file (dotfiles kept elsewhere) keeps pointing there.
    const QFileInfo info(path);
    QSaveFile file(info.isSymLink() && info.exists() ? info.canonicalFilePath() : path);
    if (!QDir().mkpath(QFileInfo(file.fileName()).absolutePath()) || !file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(content);
    return file.commit();
}

// Empty when missing; one that is there but cannot be read whole also sets unreadable.
QByteArray readSmallFile(const QString& path, bool* unreadable = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntrySize) {
        if (unreadable) {
            *unreadable = file.exists();
        }
        return QByteArray();
    }
    return file.readAll();
}

QString canonicalOrClean(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// Whether the entry at path exists and starts this program.
bool startsThisProgram(const QString& entryPath, const ShellPlaces& places) {
    const QString program = desktopEntryProgram(readSmallFile(entryPath));
    return !program.isEmpty() && QFileInfo(program).isAbsolute() &&
           canonicalOrClean(program) == canonicalOrClean(places.program);
}

bool removeOwnEntry(const QString& entryPath, const ShellPlaces& places) {
    if (!QFileInfo(entryPath).isFile() || !startsThisProgram(entryPath, places)) {
        return false;
    }
    return QFile::remove(entryPath);
}

DesktopEntry mainEntry(const ShellPlaces& places) {
    DesktopEntry entry;
    entry.name = QStringLiteral("Tarnovelix");
    entry.program = places.program;
    entry.arguments = QStringLiteral("-- %u");
    entry.folder = places.workingFolder;
    entry.mimeTypes = urlSchemeMimeType() + QLatin1Char(';');
    entry.categories = QStringLiteral("Network;InstantMessaging;");
    return entry;
}

QString mainEntryPath(const ShellPlaces& places) {
    return places.applicationsFolder + QLatin1Char('/') + mainDesktopId();
}

QString linkPath(ShellFolder folder, const ShellPlaces& places) {
    return folder == ShellFolder::Startup ? places.autostartFolder + QLatin1Char('/') + mainDesktopId()
                                          : places.applicationsFolder + QLatin1Char('/') + sendToEntryName();
}

bool editMimeapps(const ShellPlaces& places, bool makeDefault) {
    // The list holds the user's other defaults too: one that is there but
    // cannot be read whole is left as it is rather than replaced.
    bool unreadable = false;
    const QByteArray before = readSmallFile(places.mimeappsPath, &unreadable);
    if (unreadable) {
        Platform::writeLog(Platform::LogLevel::Error, Platform::LogCategory::None,
                           QStringLiteral("App Error: could not read %1, left unchanged").arg(places.mimeappsPath));
        return false;
    }
    const QByteArray type = urlSchemeMimeType().toUtf8(), id = mainDesktopId().toUtf8();
    const QByteArray after = makeDefault ? withMimeDefault(before, type, id) : withoutMimeDefault(before, type, id);
    return after == before || writeWhole(places.mimeappsPath, after);
}

}  // namespace

ShellPlaces ShellPlaces::ofThisUser() {
    ShellPlaces places;
    places.program = Platform::executablePath();
    places.workingFolder = Platform::executableFolder() + QLatin1Char('/');
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    places.applicationsFolder = data + QStringLiteral("/applications");
    places.autostartFolder = config + QStringLiteral("/autostart");
    places.mimeappsPath = config + QStringLiteral("/mimeapps.list");
    return places;
}

QString urlSchemeMimeType() {
    return QStringLiteral("x-scheme-handler/tarnovelix");
}

QString mainDesktopId() {
    return QStringLiteral("tarnovelix.desktop");
}

QString autorunLinkArguments() {
    return QStringLiteral("-autostart");
}

QString autorunLinkDescription() {
    return QStringLiteral("Tarnovelix autorun link.\nYou can disable autorun in Tarnovelix settings.");
}

QString sendToLinkArguments() {
    return QStringLiteral("-sendpath");
}

QString sendToLinkDescription() {
    return QStringLiteral("Tarnovelix send to link.\nYou can disable send to menu item in Tarnovelix settings.");
}

void psManageShellLink(bool silent, bool create, ShellFolder folder, const QString& arguments,
                       const QString& description, const ShellPlaces& places) {
    const QString path = linkPath(folder, places);
    Platform::writeLog(Platform::LogLevel::Info, Platform::LogCategory::None, QStringLiteral("lnk %1").arg(path));
    if (!create) {
        removeOwnEntry(path, places);
        return;
    }
    if (!canStandOnExecLine(places.program)) {
        logError(silent, QStringLiteral("App Error: the program path cannot stand in a desktop entry"));
        return;
    }
    DesktopEntry entry;
    entry.name = QStringLiteral("Tarnovelix");
    entry.comment = description;
    entry.program = places.program;
    entry.arguments = arguments;
    entry.folder = places.workingFolder;
    if (folder == ShellFolder::SendTo) {
        // Offered for any file in the file manager's "open with", kept out of the menus.
        entry.arguments += QStringLiteral(" %F");
        entry.mimeTypes = QStringLiteral("application/octet-stream;");
        entry.hidden = true;
    }
    if (!writeWhole(path, desktopEntryText(entry))) {
        logError(silent, QStringLiteral("App Error: could not write the link %1").arg(path));
    }
}

void psRegisterUrlScheme(const ShellPlaces& places) {
    if (!canStandOnExecLine(places.program) || !writeWhole(mainEntryPath(places), desktopEntryText(mainEntry(places)))) {
        return;
    }
    editMimeapps(places, true);
}

void psClearRegistrations(const ShellPlaces& places) {
    psManageShellLink(true, false, ShellFolder::Startup, autorunLinkArguments(), autorunLinkDescription(), places);
    psManageShellLink(true, false, ShellFolder::SendTo, sendToLinkArguments(), sendToLinkDescription(), places);
    // The default goes with our entry, not while another program's entry of that name stands.
    if (removeOwnEntry(mainEntryPath(places), places) || !QFileInfo::exists(mainEntryPath(places))) {
        editMimeapps(places, false);
    }
}

void psRunFixPrevious() {
    try {
        psRegisterUrlScheme();
    } catch (...) {
    }
}

void psRunCleanup() {
    try {
        psClearRegistrations();
    } catch (...) {
    }
}

bool psEnsureStartMenuLink(bool toastsAvailable, const ShellPlaces& places) {
    if (!toastsAvailable || places.applicationsFolder.isEmpty()) {
        return false;
    }
    const QString path = mainEntryPath(places);
    if (QFileInfo::exists(path)) {
        return startsThisProgram(path, places);
    }
    return canStandOnExecLine(places.program) && writeWhole(path, desktopEntryText(mainEntry(places)));
}
