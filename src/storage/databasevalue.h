#pragma once

#include "storage/databasebatch.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>

#include <string>

class Sm4KeyedCipher;

// The stored form of a database value: QDataStream (version 16) of the
// QVariant, enciphered with SM4-CBC under the head key.
namespace Local {

constexpr int kHeadKeySize = 32;

// The cipher is set up from the head key once (Sm4KeyedCipher); it is
// invalid for a head key shorter than kHeadKeySize.

// The stored forms of a batch's values, made together: streamed one after
// the other into one buffer, then enciphered side by side.
class DbStoredForms {
public:
    // False when the cipher is invalid or a value cannot be streamed.
    bool make(const QVector<DbBatch::Entry>& entries, const Sm4KeyedCipher& cipher);
    // Entry i's stored form (none for a removal).
    const char* data(int i) const { return stored_.constData() + storedAt_.at(i); }
    int size(int i) const { return storedAt_.at(i + 1) - storedAt_.at(i); }

private:
    QByteArray plain_;
    QByteArray stored_;
    // Entry i's bytes in stored_ start at storedAt_[i] and end at storedAt_[i + 1].
    QVector<int> storedAt_;
};

// Deciphers stored in place (it holds the plain form afterwards). Invalid
// when the bytes do not decipher or do not hold a complete QVariant.
QVariant decodeDbValue(std::string& stored, const Sm4KeyedCipher& cipher);

}  // namespace Local
