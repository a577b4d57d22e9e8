#include "storage/databasevalue.h"

#include "crypto/sm4.h"
#include "storage/parallelparts.h"
#include "storage/variantstream.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Local {

namespace {

// Entries of one part: a run of received messages writes thousands, a
// single change a few, which make one part and stay on the caller's thread.
constexpr int kPartEntries = 256;

}  // namespace

bool DbStoredForms::make(const QVector<DbBatch::Entry>& entries, const Sm4KeyedCipher& cipher) {
    if (!cipher.isValid()) {
        return false;
    }
    const int count = entries.size();
    const int parts = (count + kPartEntries - 1) / kPartEntries;
    parts_.assign(size_t(parts), Part());
    data_.assign(size_t(count), nullptr);
    size_.assign(size_t(count), 0);
    return runInParts(parts, [&](int part) { return makePart(entries, part, cipher); });
}

bool DbStoredForms::makePart(const QVector<DbBatch::Entry>& entries, int part, const Sm4KeyedCipher& cipher) {
    const int begin = part * kPartEntries;
    const int end = std::min(begin + kPartEntries, entries.size());
    Part& made = parts_[size_t(part)];
    std::vector<int> plainAt;
    plainAt.reserve(size_t(end - begin + 1));
    plainAt.push_back(0);
    qint64 storedSize = 0;
    for (int i = begin; i < end; ++i) {
        const DbBatch::Entry& entry = entries.at(i);
        if (!entry.removed && !appendVariantStream(entry.value, made.plain)) {
            return false;
        }
        const int plainSize = made.plain.size() - plainAt.back();
        size_[size_t(i)] = entry.removed ? 0 : Sm4KeyedCipher::encryptedSize(plainSize);
        storedSize += size_[size_t(i)];
        if (storedSize > INT_MAX) {
            return false;
        }
        plainAt.push_back(made.plain.size());
    }
    made.stored.resize(int(storedSize));
    char* stored = made.stored.data();
    std::vector<Sm4KeyedCipher::Value> values;
    values.reserve(size_t(end - begin));
    for (int i = begin; i < end; ++i) {
        data_[size_t(i)] = stored;
        if (!entries.at(i).removed) {
            const int at = plainAt[size_t(i - begin)];
            values.push_back({made.plain.constData() + at, plainAt[size_t(i - begin + 1)] - at, stored});
        }
        stored += size_[size_t(i)];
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
