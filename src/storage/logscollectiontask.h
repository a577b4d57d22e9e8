#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Collecting the log files of a period into one zip in DebugLogs, for the
// server's log-collection request. Runs on a task queue's worker thread and
// touches only the file system and the log.
class LogsCollectionTask
{
public:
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
};

namespace Logs {

// Zips the given files of DebugLogs (names relative to it; folders expanded,
// unreadable, hidden and linked entries left out) into a new zip of that
// folder, each entry under its bare file name, deflated, with one fixed
// date. False when nothing was given or the zip could not be created; a file
// that cannot be read or added is left out and the zip is still finished.
bool packFiles(const QStringList &fileNames, const QString &zipName);

}  // namespace Logs
