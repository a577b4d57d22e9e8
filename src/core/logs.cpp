#include "core/logs.h"

#include <QDateTime>
#include <QDir>


#include "core/log_pruning.h"
#include "core/log_writer.h"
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
    processWriter().open(workingFolder());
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
