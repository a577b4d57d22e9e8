#include "webbroswer/link/link_records.h"

#include <cstring>

namespace BrowserLink {

QByteArray encodeRecord(const char* kind, const QByteArray& name, const QByteArray& payload) {
    const QByteArray value = payload.toBase64();
    const int kindLength = int(std::strlen(kind));
    QByteArray record;
    record.reserve(kindLength + name.size() + value.size() + 3);
    record.append(kind, kindLength).append(':').append(name).append(':').append(value).append(';');
    return record;
}

QByteArray encodeTextRecord(const char* kind, const QByteArray& name, const QString& text) {
    return encodeRecord(kind, name, text.toUtf8());
}

QByteArray Record::payload() const {
    return QByteArray::fromBase64(value);
}

QString Record::payloadText() const {
    const QByteArray bytes = payload();
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

Record parseRecord(const QByteArray& text) {
    Record record;
    const int first = text.indexOf(':');
    if (first < 0) {
        record.fieldCount = 1;
        record.kind = text;
        return record;
    }
    record.kind = text.left(first);
    const int second = text.indexOf(':', first + 1);
    if (second < 0) {
        record.fieldCount = 2;
        record.name = text.mid(first + 1);
        return record;
    }
    record.fieldCount = 3;
    record.name = text.mid(first + 1, second - first - 1);
    const int third = text.indexOf(':', second + 1);
    record.value = third < 0 ? text.mid(second + 1) : text.mid(second + 1, third - second - 1);
    return record;
}

QByteArray flagText(bool value) {
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

bool readFlag(const QString& text) {
    return text.trimmed().toLower() == QLatin1String("true");
}

QList<QByteArray> RecordReader::feed(const QByteArray& bytes) {
    QList<QByteArray> records;
    // The tail kept from earlier reads holds neither NUL nor ";", so only
    // the new bytes need looking at.
    const char* data = bytes.constData();
    const void* nul = std::memchr(data, '\0', size_t(bytes.size()));
    const int usable = nul ? int(static_cast<const char*>(nul) - data) : bytes.size();
    const void* lastSemicolon = usable > 0 ? memrchr(data, ';', size_t(usable)) : nullptr;
    if (!lastSemicolon) {
        pending_.append(data, usable);
        return records;
    }
    const int end = int(static_cast<const char*>(lastSemicolon) - data);
    int position = 0;
    if (!pending_.isEmpty()) {
        const void* firstSemicolon = std::memchr(data, ';', size_t(end + 1));
        const int first = int(static_cast<const char*>(firstSemicolon) - data);
        pending_.append(data, first);
        records.append(pending_);
        pending_.clear();
        position = first + 1;
    }
    while (position <= end) {
        const char* start = data + position;
        const char* stop = static_cast<const char*>(std::memchr(start, ';', size_t(end + 1 - position)));
        records.append(QByteArray(start, int(stop - start)));
        position = int(stop - data) + 1;
    }
    pending_ = QByteArray(data + end + 1, usable - end - 1);
    return records;
}

}  // namespace BrowserLink
