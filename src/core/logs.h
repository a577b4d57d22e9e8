#pragma once

#include <QString>

// The process-wide log: one human-readable file per quarter hour of local
// time in <working folder>/DebugLogs, written line by line and flushed at once
// so it survives a crash up to its last line. Every thread may write; lines
// written before Logs::start (or after Logs::close) are dropped. The log never
// reports errors: a line that cannot be written is lost.
//
// Callers normally use the macros below, which pass their own file and line:
//   LOG_DEBUG(msg) LOG_INFO(msg) LOG_WARNING(msg) LOG_ERROR(msg)
//       a line without category or tag at that level;
//   LOG_CATEGORY(category, level, msg)   e.g. LOG_CATEGORY(LogCategory::Database, LogLevel::Error, msg)
//   LOG_TAGGED(tag, level, msg)          e.g. LOG_TAGGED("net", LogLevel::Info, msg)
// The message is built only when the log is open. Never pass secrets
// (passwords, tokens, keys): log their length at most.

enum class LogLevel : int {
    Debug = 10,
    Info = 20,
    Warning = 30,
    Error = 40,
};

enum class LogCategory : int {
    None = 0,
    FileTransfer = 1,
    FileDownload = 2,
    FileUpload = 3,
    WebBrowser = 4,
    Database = 5,
    SecretKey = 6,
    DataEncrypt = 7,
};

namespace Logs {

// Writes one line. sourcePath is the caller's __FILE__; only its base name
// is written. Values outside the enumerations give empty fields.
void write(const char* sourcePath, int line, const QString& message,
           LogCategory category = LogCategory::None, QString tag = QString(),
           LogLevel level = LogLevel::Info);

// Opens the log below the executable's folder, which becomes the working
// folder and the process's current directory. Call once, early, on the main
// thread; the log is closed again when the process exits.
void start();

// The same below the given folder (tests and tools use a scratch folder).
void startIn(const QString& folder);

// Removes old files of the log families in DebugLogs (see log_pruning.h).
void removeOldFiles();

// Flushes and closes the file; later lines are dropped.
void close();

// True between start and close.
bool isOpen();

}  // namespace Logs

#define TVX_LOG_LINE(category, tag, level, message)                                       \
    do {                                                                                  \
        if (Logs::isOpen()) {                                                             \
            Logs::write(__FILE__, __LINE__, (message), (category), QString(tag), (level)); \
        }                                                                                 \
    } while (false)

#define LOG_DEBUG(message) TVX_LOG_LINE(LogCategory::None, QString(), LogLevel::Debug, message)
#define LOG_INFO(message) TVX_LOG_LINE(LogCategory::None, QString(), LogLevel::Info, message)
#define LOG_WARNING(message) TVX_LOG_LINE(LogCategory::None, QString(), LogLevel::Warning, message)
#define LOG_ERROR(message) TVX_LOG_LINE(LogCategory::None, QString(), LogLevel::Error, message)
#define LOG_CATEGORY(category, level, message) TVX_LOG_LINE(category, QString(), level, message)
#define LOG_TAGGED(tag, level, message) TVX_LOG_LINE(LogCategory::None, tag, level, message)
