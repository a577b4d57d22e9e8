#include "platform/delete_path.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

bool removeEntry(int parentFd, const char* name);

bool isDotEntry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Empties the open folder. Entries removed during a listing may hide others
// from it, so the listing runs again as long as a pass still removed something.
bool emptyFolder(int folderFd) {
    DIR* folder = ::fdopendir(folderFd);
    if (folder == nullptr) {
        ::close(folderFd);
        return false;
    }
    bool removedSome = true;
    bool failed = false;
    while (removedSome) {
        removedSome = false;
        failed = false;
        ::rewinddir(folder);
        while (const dirent* entry = ::readdir(folder)) {
            if (isDotEntry(entry->d_name)) {
                continue;
            }
            if (removeEntry(::dirfd(folder), entry->d_name)) {
                removedSome = true;
            } else {
                failed = true;
            }
        }
        if (!failed) {
            break;
        }
    }
    ::closedir(folder);
    return !failed;
}

// Removes name below parentFd: a file or link at once, a folder (opened
// without following a link, so a swapped-in link fails the open) after its
// entries.
bool removeEntry(int parentFd, const char* name) {
    if (::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT) {
        return true;
    }
    if (errno != EISDIR && errno != EPERM) {
        return false;
    }
    const int folderFd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0) {
        return errno == ENOENT;
    }
    // What could not be emptied makes the folder's own removal fail.
    emptyFolder(folderFd);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

}  // namespace

bool psDeletePath(const QString& path) {
    if (path.isEmpty() || path.size() > kDeletePathMaxCharacters) {
        return false;
    }
    // A trailing separator would make the system resolve a link at the end
    // of the path; the link itself is what goes.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    if (trimmed == QLatin1String("/")) {
        return false;
    }
    const QByteArray native = QFile::encodeName(trimmed);
    if (native.size() >= PATH_MAX) {
        return false;
    }
    return removeEntry(AT_FDCWD, native.constData());
}
