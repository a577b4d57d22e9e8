/*
 * Byte-level helpers that keep the format's integers little-endian on every machine.
 */
#include "storage/framedformat.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace Local {

QByteArray littleEndian32(qint32 value) {
    QByteArray result(4, Qt::Uninitialized);
    qToLittleEndian(value, result.data());
    return result;
}

// The payload must already be hashed; another order gives another digest.
void addFramedTail(QCryptographicHash& md5, qint32 payloadSize, qint32 version) {
    md5.addData(littleEndian32(payloadSize));
    md5.addData(littleEndian32(version));
    md5.addData(kFramedMagic, 4);
}

}  // namespace Local
