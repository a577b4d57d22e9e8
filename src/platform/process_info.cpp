#include "platform/process_info.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

namespace Platform {

qint64 processId() {
    return static_cast<qint64>(::getpid());
}

qint64 currentThreadId() {
    return static_cast<qint64>(::syscall(SYS_gettid));
}

QString executablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(buffer))) {
        return QString();
    }
    return QString::fromLocal8Bit(buffer, static_cast<int>(length));
}

QString executableFolder() {
    const QString path = executablePath();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return QString();
    }
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QTextCodec* local8BitCodec() {
    return QTextCodec::codecForLocale();
}

}  // namespace Platform
