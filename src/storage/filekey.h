#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QtGlobal>

// Names of the keyed local files.
namespace Local {

// Key of a per-user file; 0 means "no file".
using FileKey = quint64;

enum class FileOption {
    User = 0x01,  // lives in the user folder rather than the data folder
    Safe = 0x02,  // kept under two alternating names
};
Q_DECLARE_FLAGS(FileOptions, FileOption)

// 16 upper-case hexadecimal digits, least significant nibble first
// (0x123 gives "3210000000000000").
QString toFilePart(FileKey key);

// The first 8 bytes of the MD5 of the bytes, read little-endian.
FileKey md5Key(const QByteArray& bytes);

// Key of the fixed data name; its file part names the user folder.
FileKey dataNameKey();

}  // namespace Local

Q_DECLARE_OPERATORS_FOR_FLAGS(Local::FileOptions)
