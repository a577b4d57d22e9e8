#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// SHA-256 of the prepared tree's files, through the crypto library's
// hardware-assisted digest: the tree is hashed whole when unpacked and
// again before the hand-over.
QByteArray updateDigest(const char* data, qint64 size);
// Empty when the file cannot be read.
QByteArray updateFileDigest(const QString& path);

}  // namespace Platform
