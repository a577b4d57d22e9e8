#pragma once

#include <QByteArray>
#include <QVariant>

// The stored form of a database value: QDataStream (version 16) of the
// QVariant, enciphered with SM4-CBC under the head key.
namespace Local {

constexpr int kHeadKeySize = 32;

// False when the head key is too short or encipherment fails.
bool encodeDbValue(const QVariant& value, const QByteArray& headKey, QByteArray* stored);
// Invalid when the bytes do not decipher or do not hold a complete QVariant.
QVariant decodeDbValue(const QByteArray& stored, const QByteArray& headKey);

}  // namespace Local
