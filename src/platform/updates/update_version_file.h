#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// The messenger's numbering: 20214 is "2.2.14", 20200 is "2.2".
QString updateVersionText(quint32 version);

// The prepared tree's "kdata/version": in little-endian order a 32-bit
// version number, the 32-bit byte length of the version text, then the text
// in UTF-16LE without a terminator. The Updater reads texts of at most 63
// bytes.
QByteArray updateVersionFileBytes(quint32 version);

// The version number at the head of such a file; false when fewer than four
// bytes are there.
bool readUpdateVersionNumber(const QByteArray& bytes, quint32* version);

}  // namespace Platform
