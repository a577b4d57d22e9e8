#pragma once

#include "storage/task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Answers the server's log-collection request: the log files of a period
// go into one zip in DebugLogs (process, on a task queue's worker thread,
// touching only the file system and the log), which is then handed to the
// upload hook with the request's id (finish, on the queue's thread).
class LogsCollectionTask : public Task
{
public:
    // The signed-in user's name and the platform text are read here, on the
    // thread that creates the task.
    LogsCollectionTask(const QString &collectId, const QString &startTime, const QString &endTime);

    void process() override;
    void finish() override;

    // The upload's time-out in seconds and its retries.
    static constexpr int kUploadTimeoutSeconds = 20864;
    static constexpr int kUploadRetries = 3;

    // The working folder's DebugLogs, with a closing slash.
    static QString logsFolder();
    // A collection id the server may send: [A-Za-z0-9_-]{1,64}. It goes back
    // to the server and into the upload's key, so nothing else is taken.
    static bool isCollectId(const QString &id);

    // The time form of the request's start and end: "yyyy-MM-dd hh:mm:ss:00",
    // local time.
    static const QString kTimeFormat;

    // Zips the regular files of DebugLogs last changed between start and end
    // (both included) into <prefix>_yyyy_MM_dd_hh_mm_ss_logs.zip named after
    // now. Returns that name, relative to DebugLogs; empty when the folder is
    // missing, no file lies in the period or packing failed. A start not in
    // the time form sets no lower bound; an end not in it lets nothing
    // through.
    static QString logsCollection(const QString &namePrefix, const QString &startTime, const QString &endTime,
                                  const QDateTime &now = QDateTime::currentDateTime());

private:
    QString collectId_;
    QString startTime_;
    QString endTime_;
    QString userName_;
    QString platform_;
    QString zipName_;
};

namespace Logs {

// Zips the given files of DebugLogs (names relative to it; folders expanded,
// unreadable, hidden and linked entries left out) into a new zip of that
// folder, each entry under its bare file name, deflated, with one fixed
// date. False when nothing was given or the zip could not be created; a file
// that cannot be read or added is left out and the zip is still finished.
bool packFiles(const QStringList &fileNames, const QString &zipName);

}  // namespace Logs
