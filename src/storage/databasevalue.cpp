#include "storage/databasevalue.h"

#include "crypto/sm4.h"
#include "storage/variantstream.h"

#include <climits>
#include <vector>

namespace Local {

bool DbStoredForms::make(const QVector<DbBatch::Entry>& entries, const Sm4KeyedCipher& cipher) {
    if (!cipher.isValid()) {
        return false;
    }
    plain_.clear();
    QVector<int> plainAt;
    plainAt.reserve(entries.size() + 1);
    storedAt_.clear();
    storedAt_.reserve(entries.size() + 1);
    plainAt.append(0);
    storedAt_.append(0);
    qint64 storedSize = 0;
    for (const DbBatch::Entry& entry : entries) {
        if (!entry.removed && !appendVariantStream(entry.value, plain_)) {
            return false;
        }
        const int plainSize = plain_.size() - plainAt.last();
        storedSize += entry.removed ? 0 : Sm4KeyedCipher::encryptedSize(plainSize);
        if (storedSize > INT_MAX) {
            return false;
        }
        plainAt.append(plain_.size());
        storedAt_.append(int(storedSize));
    }
    stored_.resize(int(storedSize));
    std::vector<Sm4KeyedCipher::Value> values;
    values.reserve(size_t(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).removed) {
            values.push_back({plain_.constData() + plainAt.at(i), plainAt.at(i + 1) - plainAt.at(i),
                              stored_.data() + storedAt_.at(i)});
        }
    }
    return cipher.encryptAll(values.data(), int(values.size()));
}

QVariant decodeDbValue(std::string& stored, const Sm4KeyedCipher& cipher) {
    int plainSize = 0;
    if (stored.size() > size_t(INT_MAX) || !cipher.decrypt(stored.data(), int(stored.size()), &stored[0], &plainSize)) {
        return QVariant();
    }
    return readVariantStream(stored.data(), plainSize);
}

}  // namespace Local
