#include "history/file_targets.h"

#include "gui/file_dialog.h"
#include "history/history.h"
#include "history/media_shell.h"
#include "storage/settingsfile.h"
#include "storage/settingsvalues.h"
#include "storage/storagepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

constexpr int kLargestNameBytes = 255;

bool isForbidden(QChar c) {
    static const QString reserved = QStringLiteral("\\/:*?\"<>|\r\n");
    return reserved.contains(c) || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           c.category() == QChar::Other_Surrogate;
}

// Windows takes the part before the first dot, less the spaces it ends in,
// for a device; the ports count from 0 and take the superscripts 1 to 3.
bool isDeviceName(const QString& name) {
    static const QRegularExpression device(
        QStringLiteral("^(con|prn|aux|nul|(com|lpt)[0-9\\x{00B9}\\x{00B2}\\x{00B3}]) *$"),
        QRegularExpression::CaseInsensitiveOption);
    const int dot = name.indexOf(QLatin1Char('.'));
    return device.match(dot < 0 ? name : name.left(dot)).hasMatch();
}

// The stem with whole characters dropped from its end until the rest of
// the name fits beside it.
QString stemBeside(QString stem, const QString& rest, int largest = kLargestNameBytes) {
    const int room = largest - rest.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(stem.size() > 1 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return stem + rest;
}

// Drops whole characters from the stem's end until the name fits in
// `largest` bytes.
QString cappedName(const QString& name, int largest = kLargestNameBytes) {
    if (name.toUtf8().size() <= largest) {
        return name;
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.toUtf8().size() > largest / 2) {
        extension.clear();
    }
    return stemBeside(extension.isEmpty() ? name : name.left(dot), extension, largest);
}

// A name that is all extension gets the prefix and the time in front of it,
// so it gives way to them until the whole fits.
QString datedName(const QString& prefix, const QString& extension) {
    const int dated = (prefix + QStringLiteral("_yyyy-MM-dd_hh-mm-ss")).toUtf8().size();
    return cappedName(extension, kLargestNameBytes - dated);
}

// Where files go without asking.
QString downloadFolder() {
    const QString chosen = Local::settings().downloadPath;
    if (chosen.isEmpty()) {
        return mediaShell().downloadPath();
    }
    if (chosen == QLatin1String("tmp")) {
        return Local::tempDownloadsPath();
    }
    return chosen;
}

QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString askedTarget(const QString& title, const QString& filter, const QString& prefix, const QString& name,
                    const QString& directory) {
    QString proposed = name;
    if (!name.isEmpty() && name.startsWith(QLatin1Char('.'))) {
        proposed = defaultSaveFileName(prefix, datedName(prefix, name));
    } else if (directory != QLatin1String(".")) {
        const QString folder = QDir(directory).absolutePath();
        if (folder != dialogLastPath()) {
            dialogLastPath() = folder;
            Local::settings().dialogLastPath = folder;
            Local::writeUserSettings();
        }
    }
    const QString extension = QFileInfo(name).suffix();
    QString target;
    if (!mediaShell().askSaveFileName(target, title, filterWithExtensionFirst(filter, extension), proposed)) {
        return QString();
    }
    return target;
}

// The names handed out without asking: a download makes its file only when
// it is whole, so a second file of the same name asking meanwhile would be
// handed the same name and replace the first when it ends.
QSet<QString>& handedOutTargets() {
    static QSet<QString> targets;
    return targets;
}

// Kept case-folded: the download folder may not tell "Report.pdf" from
// "report.pdf", and two downloads under those names would be one file.
QString handedOutForm(const QString& path) {
    return path.toCaseFolded();
}

bool isTaken(const QString& path) {
    return QFileInfo::exists(path) || handedOutTargets().contains(handedOutForm(path));
}

// The first candidate, or else the first of the stem numbered 2, 3 ... that
// is neither a file nor handed out; handed out from now on.
QString handOut(const QString& first, const QString& folder, const QString& stem, const QString& extension) {
    QString candidate = first;
    // A name already as long as a name may be makes room for the number.
    for (int copy = 2; isTaken(candidate); ++copy) {
        candidate = folder + stemBeside(stem, QStringLiteral(" (%1)").arg(copy) + extension);
    }
    handedOutTargets().insert(handedOutForm(candidate));
    return candidate;
}

QString freeTarget(const QString& prefix, const QString& name, const QString& directory) {
    QString folder = withSlash(downloadFolder());
    const QString file = name.isEmpty() ? QStringLiteral(".unknown") : name;
    if (file.startsWith(QLatin1Char('.'))) {
        const QString extension = datedName(prefix, file);
        QDir().mkpath(folder);
        // Dated to the second: two such files in one second get one date.
        const QString dated = defaultSaveFileName(prefix, extension, folder);
        const QFileInfo info(dated);
        return handOut(dated, withSlash(info.absolutePath()), info.fileName().chopped(extension.size()), extension);
    }
    if (directory != QLatin1String(".")) {
        folder = QDir(directory).absolutePath() + QLatin1Char('/');
    }
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? file : file.left(dot);
    const QString extension = dot < 0 ? QString() : file.mid(dot);
    QDir().mkpath(folder);
    return handOut(folder + stem + extension, folder, stem, extension);
}

}  // namespace

QString safeFileName(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const uint code = QChar::surrogateToUcs4(c, name.at(i + 1));
            const bool format = QChar::category(code) == QChar::Other_Format;
            safe += format ? QStringLiteral("_") : name.mid(i, 2);
            ++i;
            continue;
        }
        safe += isForbidden(c) ? QChar(QLatin1Char('_')) : c;
    }
    while (!safe.isEmpty() && (safe.endsWith(QLatin1Char('.')) || safe.endsWith(QLatin1Char(' ')))) {
        safe.chop(1);
    }
    if (isDeviceName(safe)) {
        safe.prepend(QLatin1Char('_'));
    }
    return cappedName(safe);
}

QString filterWithExtensionFirst(const QString& filter, const QString& extension) {
    if (extension.isEmpty()) {
        return filter;
    }
    static const QRegularExpression plainWord(QStringLiteral("^[a-zA-Z_0-9]+$"));
    if (!plainWord.match(extension).hasMatch()) {
        return QString();
    }
    QStringList sections = filter.split(QStringLiteral(";;"));
    if (sections.size() < 2) {
        return QString();
    }
    const QString first = sections.takeFirst();
    const int start = first.indexOf(QStringLiteral("(*."));
    if (start < 0) {
        return QString();
    }
    const QString ext = QRegularExpression::escape(extension);
    const QRegularExpression alreadyFirst(QStringLiteral("\\(\\*\\.") + ext + QStringLiteral("[\\)\\s]"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (alreadyFirst.match(first).hasMatch()) {
        return filter;
    }
    const QString rest = sections.join(QStringLiteral(";;"));
    const QRegularExpression later(QStringLiteral(" \\*\\.") + ext + QStringLiteral("[\\)\\s]"),
                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = later.match(first);
    const int head = start + 3;
    if (found.hasMatch() && found.capturedStart() > head) {
        return first.left(head) + extension + QStringLiteral(" *.") + first.mid(head, found.capturedStart() - head) +
               first.mid(found.capturedEnd() - 1) + QStringLiteral(";;") + rest;
    }
    return first.left(head) + extension + QStringLiteral(" *.") + first.mid(head) + QStringLiteral(";;") + rest;
}

QString sanitizeFileName(const QString& title, const QString& filter, const QString& prefix, const QString& name,
                         bool savingAs, const QString& directory) {
    const QString file = safeFileName(name);
    if (Local::settings().askDownloadPath || savingAs) {
        return askedTarget(title, filter, prefix, file, directory);
    }
    return freeTarget(prefix, file, directory);
}

QString sanitizeRecordFileName(const QString& title, const QString& filter, const QString& prefix,
                               const QString& name, bool savingAs, const QString& directory) {
    bool cleared = false;
    const int watch = Histories::watchClear([&cleared] { cleared = true; });
    const QString target = sanitizeFileName(title, filter, prefix, name, savingAs, directory);
    Histories::unwatchClear(watch);
    return cleared ? QString() : target;
}
