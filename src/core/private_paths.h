#pragma once

#include <QString>

class QFile;

// Folders and files only their owner may enter or read: the data, user and
// log folders hold keys, drafts and history. Nothing here follows a link
// where it creates or repairs something.
namespace PrivatePaths {

// Creates the folder and any missing parents with mode 0700 (parents that
// exist are left as they are). True when the folder exists afterwards as a
// real folder, not a link.
bool makeFolder(const QString& path);

// At start: true for a folder (or nothing yet) that only this user may
// enter. A folder others may enter is set to 0700 with a log line. A link
// in its place or a folder of another user is refused with a log line.
bool checkFolder(const QString& path);

// Opens the file at path with QIODevice::WriteOnly plus the given
// truncate/append mode, creating it with mode 0600 and never through a
// link. False, with file's error set, when it cannot be opened.
bool openForWriting(QFile& file, const QString& path, bool append);

}  // namespace PrivatePaths
