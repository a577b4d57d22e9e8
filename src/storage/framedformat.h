#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QtGlobal>

// Constants of the framed file format shared by its writer and reader:
//   magic (4) | version (int32 LE) | QDataStream blocks | MD5 trailer (16)
// The trailer is MD5(payload | payload size LE | version LE | magic).
namespace Local {

constexpr char kFramedMagic[4] = {'W', 'Q', 'F', '$'};
constexpr qint32 kFramedVersion = 20214;
constexpr int kFramedTrailerSize = 16;
// The most payload bytes one framed file holds; the size in its trailer is
// 32 bits, and no stored file comes near this.
constexpr qint64 kFramedPayloadLimit = qint64(1) << 30;
constexpr QDataStream::Version kRecordStreamVersion = QDataStream::Qt_5_1;

QByteArray littleEndian32(qint32 value);

// Feeds the trailer's closing fields (size, version, magic) after the payload.
void addFramedTail(QCryptographicHash& md5, qint32 payloadSize, qint32 version);

}  // namespace Local
