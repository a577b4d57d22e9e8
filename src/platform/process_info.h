#pragma once

#include <QString>
#include <QTextCodec>

// What the operating system says about the running process, usable before the
// application object exists.
namespace Platform {

// Id of this process.
qint64 processId();

// Operating-system id of the calling thread (the number log lines carry).
qint64 currentThreadId();

// Absolute folder of the running executable, without a trailing separator.
// Empty when the system cannot tell.
QString executableFolder();

// Absolute path of the running executable. Empty when the system cannot tell.
QString executablePath();

// The codec of the local 8-bit encoding (command lines, file names of older files).
QTextCodec* local8BitCodec();

}  // namespace Platform
