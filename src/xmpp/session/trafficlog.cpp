#include "xmpp/session/trafficlog.h"

#include "core/private_paths.h"
#include "core/working_folder.h"

#include "kxmpp/kxmpplogger.h"

#include <QFile>
#include <QFileInfo>

namespace Xmpp {

QString trafficLogPath(const QDateTime &start)
{
    const QDate day = start.date();
    return QStringLiteral("DebugLogs/xmpp_%1_%2_%3_%4.txt")
        .arg(day.year())
        .arg(day.month())
        .arg(day.day())
        .arg(start.time().hour());
}

void attachTrafficLog(KXmppLogger &logger, const QDateTime &start, bool logPayloads)
{
    logger.setLoggingType(KXmppLogger::FileLogging);
    logger.setMessageTypes(KXmppLogger::AnyMessage);
    logger.setLogPayloads(logPayloads);
    logger.setFileOpener([](QFile &file) {
        if (!PrivatePaths::makeFolder(QFileInfo(file.fileName()).absolutePath()))
            return false;
        if (!PrivatePaths::openForWriting(file, file.fileName(), true))
            return false;
        // A file an older start left readable by others is narrowed.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    });
    logger.setLogFilePath(workingFolder() + trafficLogPath(start));
}

}  // namespace Xmpp
