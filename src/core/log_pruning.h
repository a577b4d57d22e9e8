#pragma once

#include <QDateTime>
#include <QString>

// Keeps the log folder from growing without bound. Files fall into families
// by name (first rule that matches, case-sensitive):
//   log      "log_*"
//   xmpp     "xmpp_*"
//   updater  "*_upd", "*_upd.txt", "*_upd.log"
//   video    "video_*.log"
// A family of more than 10 files loses every file last modified more than
// 7 days before now; smaller families and other files are left alone.
// Failures (missing folder, refused delete) are ignored.
void removeOldLogFiles(const QString& logFolder, const QDateTime& now);

// Removes the oldest files of the families until the folder's family files
// add up to at most maxBytes; the file named keep (the one being written)
// stays whatever its size.
void capLogFolder(const QString& logFolder, qint64 maxBytes, const QString& keep);
