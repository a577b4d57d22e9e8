// The server's log-collection order of any bytes: its body read into the
// three fields, the id checked, and the period applied to a DebugLogs
// folder of two files, never crash, hang or pack a file from elsewhere.
#include "core/working_folder.h"
#include "storage/logscollectiontask.h"
#include "xmpp/messaging/xmppmessagemanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QString preparedFolder() {
    static QTemporaryDir root;
    static bool made = false;
    if (!made) {
        made = true;
        setWorkingFolder(root.path() + QLatin1Char('/'));
        QDir().mkpath(LogsCollectionTask::logsFolder());
        for (const char *name : {"log_a.txt", "log_b.txt"}) {
            QFile file(LogsCollectionTask::logsFolder() + QLatin1String(name));
            file.open(QIODevice::WriteOnly);
            file.write("line\n");
        }
    }
    return LogsCollectionTask::logsFolder();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = preparedFolder();
    const Xmpp::LogCollectionRequest request =
        Xmpp::LogCollectionRequest::fromBody(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    const bool taken = LogsCollectionTask::isCollectId(request.collectId);
    if (taken && (request.collectId.size() > 64 || request.collectId.contains(QLatin1Char('/')))) {
        __builtin_trap();
    }
    const QString zip = LogsCollectionTask::logsCollection(QStringLiteral("u1_desktop_win"), request.startTime,
                                                           request.endTime, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    if (!zip.isEmpty()) {
        if (zip.contains(QLatin1Char('/')) || !QFile::exists(folder + zip)) {
            __builtin_trap();
        }
        QFile::remove(folder + zip);
    }
    return 0;
}
