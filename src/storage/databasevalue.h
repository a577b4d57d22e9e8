#pragma once

#include "storage/databasebatch.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>

#include <string>
#include <vector>

class Sm4KeyedCipher;

// The stored form of a database value: QDataStream (version 16) of the
// QVariant, enciphered with SM4-CBC under the head key.
namespace Local {

constexpr int kHeadKeySize = 32;

// The cipher is set up from the head key once (Sm4KeyedCipher); it is
// invalid for a head key shorter than kHeadKeySize.

// The stored forms of a batch's values, made together: a part of the batch's
// entries at a time is streamed into one buffer and enciphered side by side,
// and a large batch's parts are made on several threads at once.
class DbStoredForms {
public:
    // False when the cipher is invalid or a value cannot be streamed.
    bool make(const QVector<DbBatch::Entry>& entries, const Sm4KeyedCipher& cipher);
    // Entry i's stored form (none for a removal).
    const char* data(int i) const { return data_[size_t(i)]; }
    int size(int i) const { return size_[size_t(i)]; }

private:
    struct Part {
        QByteArray plain;
        QByteArray stored;
    };
    bool makePart(const QVector<DbBatch::Entry>& entries, int part, const Sm4KeyedCipher& cipher);

    std::vector<Part> parts_;
    // Entry i's bytes, in its part's stored buffer.
    std::vector<const char*> data_;
    std::vector<int> size_;
};

// Deciphers stored in place (it holds the plain form afterwards). Invalid
// when the bytes do not decipher or do not hold a complete QVariant.
QVariant decodeDbValue(std::string& stored, const Sm4KeyedCipher& cipher);

}  // namespace Local
