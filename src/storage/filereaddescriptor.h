#pragma once

#include "storage/filekey.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>

namespace Local {

// Why a framed file did or did not read. Only Damaged (a checksum or a
// decipher that failed) means the data is lost; a file that is Unreadable
// now (an I/O error, no descriptor left) or Newer than this program still
// holds data, and nothing may write over or remove it.
enum class FileReadStatus { Done, Absent, Unreadable, Newer, Damaged };

// The verified payload of one framed file, with a stream over it.
// version is 0 while nothing was read.
struct FileReadDescriptor {
    FileReadDescriptor() = default;
    ~FileReadDescriptor();
    FileReadDescriptor(const FileReadDescriptor&) = delete;
    FileReadDescriptor& operator=(const FileReadDescriptor&) = delete;

    // Drops the payload and detaches the stream.
    void reset();
    // Puts a stream over data, positioned at offset.
    void attach(qint64 offset);

    qint32 version = 0;
    FileReadStatus status = FileReadStatus::Absent;
    QByteArray data;
    QBuffer buffer;
    QDataStream stream;
};

// Reads the newest copy whose head and MD5 trailer check out, falling back to
// the older copy. Never removes anything: a copy that does not check out may
// be the one a writer is still writing, and the writer cleans up its own
// copies. False when neither is good; status then tells why: Newer when a
// copy is of a later version (no older copy is read in its place, since a
// later write would remove the newer one), else Unreadable when a copy could
// not be read, else Damaged when one failed its checks, else Absent.
bool readFile(FileReadDescriptor& result, const QString& name, FileOptions options);

// The framed-format version in the head of the file at path; 0 when the file
// is absent or has no framed head, -1 when it cannot be read.
qint32 framedVersionAt(const QString& path);

// True for a copy whose head names a later version and whose checksum holds
// (a later version's file that must stay as it is).
bool isLaterVersionCopy(const QString& path);

// True for a copy that is there and fails its head or checksum checks (a
// write cut short); false for a good, absent, unreadable or later copy.
bool isDamagedCopy(const QString& path);

// Renames the disk copies of a damaged file to "<copy>.damaged" (with a
// number when that is taken), so that nothing is deleted and a fresh file can
// take its name. False, with a log line, when a copy could not be moved.
bool setAsideDamaged(const QString& name, FileOptions options);

// Renames the disk copies of a file that is whole under its checksum but
// holds what this version cannot read (an unknown block, a bad salt) to
// "<copy>.unreadable-<why>-<UTC time>", so that the data stays and a fresh
// file can take its name. False, with a log line, when a copy could not be
// moved.
bool setAsideUnreadable(const QString& name, FileOptions options, const QString& why);

// The logical name under which this version keeps its own copy of a file
// whose copy under name a later version wrote: that one stays as it is, for
// that version, and this one reads and writes its own beside it.
QString besideLaterVersion(const QString& name);

// False, with a log line, when the stream is not in the Ok state.
bool checkStreamStatus(const QDataStream& stream);

}  // namespace Local
