#include "core/private_paths.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>


namespace PrivatePaths {
namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

bool ownPlainFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::getuid();
}

}  // namespace

bool makeFolder(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    QString walk = clean;
    struct stat info = {};
    while (::lstat(native(walk).constData(), &info) != 0 && errno == ENOENT) {
        missing.prepend(walk);
        const int slash = walk.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            break;
        }
        walk = walk.left(slash);
    }
    for (const QString& folder : qAsConst(missing)) {
        if (::mkdir(native(folder).constData(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return ::lstat(native(clean).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

FolderCheck checkFolder(const QString& path, QString* what) {
    struct stat info = {};
    if (::lstat(native(path).constData(), &info) != 0) {
        if (errno == ENOENT) {
            return FolderCheck::Private;
        }
        *what = QStringLiteral("'%1' cannot be examined (error %2)").arg(path).arg(errno);
        return FolderCheck::Refused;
    }
    if (!S_ISDIR(info.st_mode)) {
        *what = QStringLiteral("'%1' is not a folder of its own (a link or a file)").arg(path);
        return FolderCheck::Refused;
    }
    if (info.st_uid != ::getuid()) {
        *what = QStringLiteral("'%1' belongs to another user (%2)").arg(path).arg(info.st_uid);
        return FolderCheck::Refused;
    }
    if (!(info.st_mode & 077)) {
        return FolderCheck::Private;
    }
    if (::chmod(native(path).constData(), 0700) != 0) {
        *what = QStringLiteral("'%1' is open to other users and could not be closed").arg(path);
        return FolderCheck::Refused;
    }
    *what = QStringLiteral("'%1' was open to other users (mode %2), now 0700")
                .arg(path)
                .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return FolderCheck::Repaired;
}

bool isOwnPlainFile(const QString& path) {
    struct stat info = {};
    return ::lstat(native(path).constData(), &info) == 0 && ownPlainFile(info);
}

bool openForWriting(QFile& file, const QString& path, bool append) {
    const QByteArray name = native(path);
    // Only a plain file of our own is written into. A link is not ours to
    // write through; a pipe would stall the writer; a file of another user
    // was left (or linked from their own folder) while the folder was open
    // to them, and they would read what goes into it. Each goes, and a file
    // of our own takes its place.
    struct stat info = {};
    if (::lstat(name.constData(), &info) == 0 && !ownPlainFile(info)) {
        ::unlink(name.constData());
        append = false;
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? 0 : O_TRUNC), 0600);
    file.setFileName(path);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // Opened again by name, so the file keeps its name for later removal.
    return file.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::OpenMode()));
}

}  // namespace PrivatePaths
