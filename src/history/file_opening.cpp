/*
 * Decides how a downloaded file is opened. The one-click path first tests whether the file can
 * run: by its suffix, then by the executable bit, and last by its type. A runnable file is only
 * shown in its folder, and anything else goes to the media shell to open. The "open with" path
 * asks the user through a menu instead.
 */
#include "history/file_opening.h"

#include "core/logs.h"
#include "history/media_shell.h"

#include <QCursor>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>

namespace {

// The set holds lower-case suffixes without the dot, and new entries must follow that, since the
// suffix is lowered before the lookup.
bool runnableSuffix(const QString& suffix) {
    static const QSet<QString> suffixes{
        QStringLiteral("exe"),  QStringLiteral("com"),     QStringLiteral("bat"),  QStringLiteral("cmd"),
        QStringLiteral("scr"),  QStringLiteral("pif"),     QStringLiteral("cpl"),  QStringLiteral("msi"),
        QStringLiteral("msp"),  QStringLiteral("dll"),     QStringLiteral("lnk"),  QStringLiteral("url"),
        QStringLiteral("hta"),  QStringLiteral("js"),      QStringLiteral("jse"),  QStringLiteral("vbs"),
        QStringLiteral("vbe"),  QStringLiteral("wsf"),     QStringLiteral("wsh"),  QStringLiteral("ps1"),
        QStringLiteral("psm1"), QStringLiteral("reg"),     QStringLiteral("inf"),  QStringLiteral("scf"),
        QStringLiteral("jar"),  QStringLiteral("desktop"), QStringLiteral("sh"),   QStringLiteral("run"),
        QStringLiteral("appimage"), QStringLiteral("py"),  QStringLiteral("pl"),
        QStringLiteral("rb"),   QStringLiteral("command"), QStringLiteral("application")};
    return suffixes.contains(suffix.toLower());
}

// inherits() accepts the type itself and types derived from it, so listing a parent type covers
// its children.
bool runnableType(const QMimeType& type) {
    static const QStringList kinds{QStringLiteral("application/x-executable"),
                                   QStringLiteral("application/x-sharedlib"),
                                   QStringLiteral("application/x-pie-executable"),
                                   QStringLiteral("application/x-shellscript"),
                                   QStringLiteral("application/x-desktop"),
                                   QStringLiteral("application/x-msdownload"),
                                   QStringLiteral("application/x-ms-dos-executable"),
                                   QStringLiteral("application/x-msi"),
                                   QStringLiteral("application/x-ms-shortcut"),
                                   QStringLiteral("application/x-java-archive"),
                                   QStringLiteral("application/javascript"),
                                   QStringLiteral("text/x-python"),
                                   QStringLiteral("application/x-perl")};
    for (const QString& kind : kinds) {
        if (type.inherits(kind)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isRunnableFile(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo gives the part after the last dot, so "photo.jpg.EXE" is tested as "exe". The
    // isFile() check matters because directories usually carry the executable bit too, there
    // meaning that they may be entered.
    if (runnableSuffix(info.suffix()) || (info.isFile() && info.isExecutable())) {
        return true;
    }
    const QMimeDatabase types;
    // Name and content can disagree, so either one is enough: content finds a program renamed to
    // "photo.jpg", and the extension finds a script whose content looks like plain text.
    return runnableType(types.mimeTypeForFile(info, QMimeDatabase::MatchContent)) ||
           runnableType(types.mimeTypeForFile(info, QMimeDatabase::MatchExtension));
}

void openDownloadedFile(const QString& path) {
    if (isRunnableFile(path)) {
        // Only the file name is logged, not the folder it lies in.
        LOG_INFO(QStringLiteral("a received program is shown in its folder, not started: %1")
                     .arg(QFileInfo(path).fileName()));
        mediaShell().showInFolder(path);
        // Without this return the runnable file would go on to be opened below.
        return;
    }
    mediaShell().openFile(path, false);
}

void offerOpenWith(const QString& path) {
    // Read once, so both coordinates come from the same pointer position.
    const QPoint at = QCursor::pos();
    // A false result means no menu appeared, and the file is then handed to openFile with its
    // second argument true, unlike the one-click path.
    if (!mediaShell().showOpenWithMenu(at.x(), at.y(), path)) {
        mediaShell().openFile(path, true);
    }
}
