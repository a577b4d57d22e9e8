#pragma once

#include <QByteArray>
#include <QVariant>

class Sm4KeyedCipher;

// The stored form of a database value: QDataStream (version 16) of the
// QVariant, enciphered with SM4-CBC under the head key.
namespace Local {

constexpr int kHeadKeySize = 32;

// The ciphers are set up from the head key once (Sm4KeyedCipher); they are
// invalid for a head key shorter than kHeadKeySize.
// False when the cipher is invalid or encipherment fails.
bool encodeDbValue(const QVariant& value, Sm4KeyedCipher& encipher, QByteArray* stored);
// Invalid when the bytes do not decipher or do not hold a complete QVariant.
QVariant decodeDbValue(const QByteArray& stored, Sm4KeyedCipher& decipher);

}  // namespace Local
