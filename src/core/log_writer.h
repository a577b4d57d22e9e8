#pragma once

#include <QDate>
#include <QTime>
#include <QFile>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

#include "core/logs.h"

// Writes log lines into <folder>DebugLogs/log_<y>_<m>_<d>_<HH>_<MM>.txt, one
// file per quarter hour of local time. A file begins with its date key; a
// file reopened on the same day gets a separator block and is appended to.
// Rotation looks at the date and the quarter hour together, so the same
// slot a day later begins a new file. Lines end in CR LF, as on the system's
// home platform. Thread-safe: rotation, counting and writing share one mutex.
class LogWriter {
public:
    // Local wall time of a line. QDateTime's own local clock costs several
    // microseconds per reading, more than the rest of a line.
    struct Time {
        QDate date;
        QTime time;
    };
    using Clock = std::function<Time()>;
    static Time localNow();

    using ThreadIdSource = std::function<qint64()>;  // id of the calling thread

    LogWriter();
    LogWriter(Clock clock, ThreadIdSource threadId);
    ~LogWriter();

    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // folder ends with "/". Opens the file of the current quarter hour.
    // Not thread-safe against concurrent writes: call before other threads log.
    void open(const QString& folder);
    void close();
    bool isOpen() const { return open_.load(std::memory_order_acquire); }

    void write(const char* sourcePath, int line, const QString& message,
               LogCategory category, const QString& tag, LogLevel level);

    // Path of the file lines currently go to (empty when none is open).
    QString currentFilePath() const;

    // A file takes lines up to fileBytes (then one line says the rest is
    // dropped until the next file); at each new file the folder's log files
    // are pruned, oldest first, to folderBytes in all.
    void setLimits(qint64 fileBytes, qint64 folderBytes);

private:
    void openSlotFileLocked(const Time& now);
    void closeFileLocked();

    Clock clock_;
    ThreadIdSource threadId_;
    mutable std::mutex mutex_;
    std::atomic<bool> open_{false};  // started and not closed
    QString folder_;
    QFile file_;
    bool fileWritable_ = false;
    int currentSlot_ = -1;
    QDate currentDate_;
    quint32 counter_ = 0;
    qint64 fileBytes_ = 0;  // of the current file
    qint64 fileLimit_;
    qint64 folderLimit_;
};
