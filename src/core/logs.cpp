#include "core/logs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>


#include "core/log_pruning.h"
#include "core/log_writer.h"
#include "core/private_paths.h"
#include "core/working_folder.h"
#include "platform/process_info.h"

namespace {

// Lives until the process ends so that late writers on other threads never
// touch a destroyed object; the exit hook only closes the file.
LogWriter& processWriter() {
    static LogWriter* writer = new LogWriter();
    return *writer;
}

void closeAtExit() {
    processWriter().close();
}

}  // namespace

namespace Logs {

void write(const char* sourcePath, int line, const QString& message, LogCategory category, QString tag,
           LogLevel level) {
    processWriter().write(sourcePath, line, message, category, tag, level);
}

void start() {
    startIn(Platform::executableFolder());
}

void startIn(const QString& folder) {
    static const bool registered = (std::atexit(closeAtExit) == 0);
    Q_UNUSED(registered);
    setWorkingFolder(folder);
    setWorkingFolder(QDir(folder).absolutePath() + QLatin1Char('/'));
    // The log holds what users did and said: a log folder another user owns,
    // or a link in its place, is not written to (one others may enter is
    // closed to them first).
    QString what;
    const PrivatePaths::FolderCheck check = PrivatePaths::checkFolder(workingFolder() + QStringLiteral("DebugLogs"), &what);
    if (check == PrivatePaths::FolderCheck::Refused) {
        std::fprintf(stderr, "No log is written: %s\n", what.toLocal8Bit().constData());
        QDir::setCurrent(workingFolder());
        return;
    }
    processWriter().open(workingFolder());
    if (check == PrivatePaths::FolderCheck::Repaired) {
        LOG_WARNING(QStringLiteral("Application Info: log folder ") + what);
    }
    QDir::setCurrent(workingFolder());
}

void removeOldFiles() {
    removeOldLogFiles(workingFolder() + QStringLiteral("DebugLogs/"), QDateTime::currentDateTime());
}

void close() {
    processWriter().close();
}

bool isOpen() {
    return processWriter().isOpen();
}

}  // namespace Logs
