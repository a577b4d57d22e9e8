/*
 * Asks for files, folders or a save name through one modal dialog, and proposes free names for
 * saving. The public questions all go through filedialogGetFiles and differ in the type they pass.
 * The last folder is shared state: initLastPath fills it when it is empty, each finished dialog
 * updates it, and both the next dialog and the proposed names start from it or from its nearest
 * existing parent.
 */
#include "gui/file_dialog.h"

#include "core/logs.h"
#include "gui/gui_hooks.h"
#include "platform/file_dialog_content.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTimerEvent>
#include <QUrl>

VelkFileDialog::VelkFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                               const QString &filter)
    : QFileDialog(parent, caption, directory, filter) {}

int VelkFileDialog::exec() {
    // Started before the blocking call, so that the dialog's own event loop delivers a timer event
    // about every 50 ms. The timer is not stopped here and lasts as long as the dialog.
    startTimer(50, Qt::CoarseTimer);
    return QDialog::exec();
}

void VelkFileDialog::timerEvent(QTimerEvent *e) {
    Q_UNUSED(e);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString &dialogLastPath() {
    static QString path;
    return path;
}

QString &dialogHelperPath() {
    static QString path;
    return path;
}

namespace {

constexpr quint32 kQtDialogStateMagic = 190;
constexpr quint32 kQtDialogStateVersion = 3;

// The current folder of Qt's own saved dialog state, empty for a state of
// another format or none.
QString qtRememberedFolder() {
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.beginGroup(QStringLiteral("Qt"));
    const QByteArray state = settings.value(QStringLiteral("filedialog")).toByteArray();
    QDataStream stream(state);
    if (stream.atEnd()) {
        return QString();
    }
    quint32 magic = 0, version = 0;
    stream >> magic >> version;
    if (magic != kQtDialogStateMagic || version != kQtDialogStateVersion) {
        return QString();
    }
    QByteArray splitterState, headerState;
    QList<QUrl> bookmarks;
    QStringList history;
    QString currentDirectory;
    qint32 viewMode = 0;
    // The fields have no names, so they must be read in exactly this order. Reading on past the
    // folder makes a state that was cut short fail the status check.
    stream >> splitterState >> bookmarks >> history >> currentDirectory >> headerState >> viewMode;
    return stream.status() == QDataStream::Ok ? currentDirectory : QString();
}

// 0 opens one file, a positive type several, -1 names a file to save, and anything lower picks a
// folder; askFolder's -2 and askFolderToSend's -3 are treated alike here.
void setDialogMode(QFileDialog &dialog, FileDialogType type) {
    if (type == 0) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    } else if (type > 0) {
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    } else if (type == -1) {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    }
}

QString fileNamePart(const QString &path) {
    // Cuts at both kinds of separator in turn: "/home/a\b.txt" gives "a\b.txt", then "b.txt".
    // Without a separator lastIndexOf is -1 and the whole name stays.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Neither a separator nor a character that Windows or Linux refuse in a name.
QString withoutReservedCharacters(const QString &text) {
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString clean;
    clean.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x20 && ch.unicode() != 0x7f && !reserved.contains(ch)) {
            clean += ch;
        }
    }
    return clean;
}

// The remembered folder, or the nearest folder above it that still exists:
// a removed folder or an unplugged drive would open the dialog on a folder
// that is not there, and a name chosen in it could never be saved.
QString rememberedExistingFolder() {
    QString folder = dialogLastPath();
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        // With only "/a" existing, "/a/b/c" climbs to "/a/b" and then "/a". A root is its own
        // parent, so a missing root gives an empty folder, which ends the loop.
        const QString parent = QFileInfo(folder).absolutePath();
        folder = parent == QDir(folder).absolutePath() ? QString() : parent;
    }
    return folder;
}

bool singleEntry(QString &out, bool accepted, const QStringList &files) {
    out = files.isEmpty() ? QString() : files.front();
    return accepted;
}

} // namespace

void initLastPath() {
    if (dialogLastPath().isEmpty() && guiHooks().storedDialogLastPath) {
        dialogLastPath() = guiHooks().storedDialogLastPath();
    }
    // The program's stored folder comes first and Qt's is only the fallback. While both are empty,
    // each later call tries again.
    if (dialogLastPath().isEmpty()) {
        dialogLastPath() = qtRememberedFolder();
    }
    if (dialogHelperPath().isEmpty()) {
        const QString base = hookedWorkingDir();
        if (!base.isEmpty()) {
            // The parts are joined as they are, so the working folder must end with a separator.
            // If the folder can't be created the helper path stays empty, and dialogs are built on
            // the program's own folder instead.
            const QDir helper(base + QStringLiteral("kdata/kdummy/"));
            if (helper.exists() || QDir().mkpath(helper.path())) {
                dialogHelperPath() = helper.absolutePath();
            }
        }
    }
}

bool filedialogGetFiles(QStringList &files, QByteArray &remoteContent, const QString &caption,
                        const QString &filter, FileDialogType type, QString startFile, QWidget *parent) {
    if (!parent && guiHooks().fileDialogParent) {
        parent = guiHooks().fileDialogParent();
    }
    initLastPath();
    const QString start = dialogHelperPath().isEmpty() ? hookedExeDir() : dialogHelperPath();
    // On the heap: the window that asks (a box, the chat view) may close
    // while the dialog runs its own event loop, and takes the dialog with it.
    const QPointer<VelkFileDialog> dialog = new VelkFileDialog(parent, caption, start, filter);
    dialog->setModal(true);
    setDialogMode(*dialog, type);
    dialog->show();
    const QString remembered = rememberedExistingFolder();
    if (!remembered.isEmpty()) {
        dialog->setDirectory(remembered);
    }
    if (type == -1) {
        // Only the name is used: the folder in `startFile` is dropped in favour of the remembered
        // one, which is why the directory is set first.
        dialog->selectFile(fileNamePart(startFile));
    }
    const int result = dialog->exec();
    if (!dialog) {
        LOG_WARNING(QStringLiteral("file dialog closed with the window that opened it"));
        files.clear();
        remoteContent = QByteArray();
        return false;
    }
    const QString shown = dialog->directory().absolutePath();
    if (shown != dialogLastPath()) {
        // Runs before the result is looked at, so the folder is remembered after a cancelled
        // dialog too.
        dialogLastPath() = shown;
        if (guiHooks().storeDialogLastPath) {
            guiHooks().storeDialogLastPath(shown);
        }
    }
    const bool accepted = result == QDialog::Accepted;
    if (!accepted) {
        files.clear();
        remoteContent = QByteArray();
    } else {
        files = dialog->selectedFiles();
        if (type <= 0 && files.size() > 1) {
            files = files.mid(0, 1);
        }
        // Only the opening types fill this. After an accepted save or folder choice
        // `remoteContent` still holds what the caller passed in.
        if (type >= 0) {
            remoteContent = fileDialogRemoteContent(dialog->selectedUrls());
        }
    }
    // A parent would otherwise keep the closed dialog until its own end.
    delete dialog.data();
    return accepted;
}

bool askOpenFileName(QString &file, QByteArray &remoteContent, const QString &caption, const QString &filter,
                     QWidget *parent) {
    QStringList files;
    const bool accepted = filedialogGetFiles(files, remoteContent, caption, filter, 0, QString(), parent);
    return singleEntry(file, accepted, files);
}

bool askSaveFileName(QString &file, const QString &caption, const QString &filter, const QString &proposedPath,
                     QWidget *parent) {
    QStringList files;
    QByteArray remoteContent;
    const bool accepted = filedialogGetFiles(files, remoteContent, caption, filter, -1, proposedPath, parent);
    return singleEntry(file, accepted, files);
}

bool askFolder(QString &folder, const QString &caption, QWidget *parent) {
    QStringList files;
    QByteArray remoteContent;
    const bool accepted = filedialogGetFiles(files, remoteContent, caption, QString(), -2, QString(), parent);
    return singleEntry(folder, accepted, files);
}

bool askFolderToSend(QString &folder, const QString &caption) {
    QStringList files;
    QByteArray remoteContent;
    const bool accepted = filedialogGetFiles(files, remoteContent, caption, QString(), -3);
    return singleEntry(folder, accepted, files);
}

QString defaultSaveFileName(const QString &prefix, const QString &extension, const QString &folder) {
    initLastPath();
    const QDateTime now = QDateTime::currentDateTime();
    // The time is written with dashes because a colon is among the reserved characters.
    const QString base = withoutReservedCharacters(prefix) + now.toString(QStringLiteral("_yyyy-MM-dd_hh-mm-ss"));
    const QString ext = withoutReservedCharacters(extension);
    // With no folder given and none remembered, the empty path makes QDir use the current working
    // folder.
    const QString dir = QDir(folder.isEmpty() ? rememberedExistingFolder() : folder).absolutePath() + QLatin1Char('/');
    QString path = dir + base + ext;
    // `ext` has to bring its own dot. If the first name is taken the counter goes before the
    // extension, as in "name (2).jpg", then "name (3).jpg". Nothing is created, so the name is
    // free only at the time of the check.
    for (int i = 2; QFileInfo::exists(path); ++i) {
        path = dir + base + QStringLiteral(" (%1)").arg(i) + ext;
    }
    return path;
}
