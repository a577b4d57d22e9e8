#include "storage/datafolderlock.h"

#include "core/logs.h"
#include "core/private_paths.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace Local {

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

DataFolderLock::Outcome DataFolderLock::take(const QString& dataFolder) {
    if (fd_ >= 0) {
        return Held;
    }
    QString what;
    const PrivatePaths::FolderCheck check = PrivatePaths::checkFolder(dataFolder, &what);
    if (check == PrivatePaths::FolderCheck::Refused) {
        LOG_ERROR(QStringLiteral("Application Error: data folder refused: ") + what);
        return Refused;
    }
    if (check == PrivatePaths::FolderCheck::Repaired) {
        LOG_WARNING(QStringLiteral("Application Info: data folder ") + what);
    }
    if (!PrivatePaths::makeFolder(dataFolder)) {
        LOG_ERROR(QStringLiteral("Application Error: the data folder '%1' cannot be made").arg(dataFolder));
        return Refused;
    }
    const QString path = dataFolder + (dataFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                         QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        LOG_ERROR(QStringLiteral("Application Error: no lock file '%1' (error %2)").arg(path).arg(errno));
        return Refused;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            LOG_INFO(QStringLiteral("Application Info: the data folder '%1' is in use by another copy").arg(dataFolder));
            return InUse;
        }
        LOG_ERROR(QStringLiteral("Application Error: could not lock '%1' (error %2)").arg(path).arg(error));
        return Refused;
    }
    fd_ = fd;
    return Held;
}

}  // namespace Local
