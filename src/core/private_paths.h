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

enum class FolderCheck { Private, Repaired, Refused };

// At start: Private for a folder (or nothing yet) that only this user may
// enter; Repaired for one others could enter, now 0700; Refused for a link
// or a file in its place, or a folder of another user. what says why, for
// the caller's log line, unless the folder was already private.
FolderCheck checkFolder(const QString& path, QString* what);

// True for a regular file of this user (not a link, a pipe or another
// user's file), the only kind that openForWriting writes into as it is.
bool isOwnPlainFile(const QString& path);

// Opens the file at path with QIODevice::WriteOnly plus the given
// truncate/append mode, creating it with mode 0600 and never through a
// link. Anything at path but a plain file of this user is replaced by a new
// one. False, with file's error set, when it cannot be opened.
bool openForWriting(QFile& file, const QString& path, bool append);

}  // namespace PrivatePaths
