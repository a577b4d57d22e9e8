#include "storage/variantstream.h"

#include <QBuffer>
#include <QDataStream>
#include <QStringList>

#include <climits>
#include <cstring>

namespace Local {
namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_4;
// A null text or byte array is written as this length and no bytes.
constexpr quint32 kNullLength = 0xffffffffu;
// Type id (4 bytes) and the null flag (1 byte) open every value.
constexpr int kHeaderSize = 5;

bool appendThroughStream(const QVariant& value, QByteArray& out) {
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QDataStream stream(&buffer);
    stream.setVersion(kStreamVersion);
    stream << value;
    return stream.status() == QDataStream::Ok;
}

QVariant readThroughStream(const char* data, int size) {
    QByteArray bytes = QByteArray::fromRawData(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(kStreamVersion);
    QVariant value;
    stream >> value;
    return stream.status() == QDataStream::Ok ? value : QVariant();
}

template <typename T>
const T& held(const QVariant& value) {
    return *static_cast<const T*>(value.constData());
}

qint64 textSize(const QString& text) { return 4 + (text.isNull() ? 0 : 2 * qint64(text.size())); }

qint64 bytesSize(const QByteArray& bytes) { return 4 + (bytes.isNull() ? 0 : qint64(bytes.size())); }

// Room a QByteArray is sure to have beyond its size limit's header.
constexpr qint64 kLargestBuffer = INT_MAX - 64;

class Writer {
public:
    explicit Writer(char* to) : to_(reinterpret_cast<uchar*>(to)) {}

    void put8(quint8 v) { *to_++ = v; }
    void put32(quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            *to_++ = uchar(v >> shift);
        }
    }
    void put64(quint64 v) {
        put32(quint32(v >> 32));
        put32(quint32(v));
    }
    void putText(const QString& text) {
        if (text.isNull()) {
            put32(kNullLength);
            return;
        }
        put32(quint32(text.size()) * 2);
        // constData, unlike utf16, never changes the string: batches are
        // streamed on several threads at once.
        const ushort* units = reinterpret_cast<const ushort*>(text.constData());
        for (int i = 0; i < text.size(); ++i) {
            *to_++ = uchar(units[i] >> 8);
            *to_++ = uchar(units[i]);
        }
    }
    void putBytes(const QByteArray& bytes) {
        if (bytes.isNull()) {
            put32(kNullLength);
            return;
        }
        put32(quint32(bytes.size()));
        std::memcpy(to_, bytes.constData(), size_t(bytes.size()));
        to_ += bytes.size();
    }

private:
    uchar* to_;
};

// Each read fails once the bytes run out, or on a text length the stream
// takes as damaged.
class Reader {
public:
    Reader(const char* data, int size)
        : at_(reinterpret_cast<const uchar*>(data)), end_(at_ + size) {}

    bool get8(quint8* v) {
        if (end_ - at_ < 1) {
            return false;
        }
        *v = *at_++;
        return true;
    }
    bool get32(quint32* v) {
        if (end_ - at_ < 4) {
            return false;
        }
        *v = quint32(at_[0]) << 24 | quint32(at_[1]) << 16 | quint32(at_[2]) << 8 | quint32(at_[3]);
        at_ += 4;
        return true;
    }
    bool get64(quint64* v) {
        quint32 high = 0;
        quint32 low = 0;
        if (!get32(&high) || !get32(&low)) {
            return false;
        }
        *v = quint64(high) << 32 | low;
        return true;
    }
    // Texts and byte arrays: a length, then as many bytes; null ones have
    // kNullLength and no bytes. False when the bytes run out.
    template <typename Array>
    bool getArray(Array* array, quint32 unitSize) {
        quint32 length = 0;
        if (!get32(&length)) {
            return false;
        }
        if (length == kNullLength) {
            *array = Array();
            return true;
        }
        if (length % unitSize != 0 || length > left()) {
            return false;
        }
        Array result(int(length / unitSize), Qt::Uninitialized);
        copyUnits(result.data(), result.size());
        *array = result;
        return true;
    }
    bool getText(QString* text) { return getArray(text, 2); }
    bool getBytes(QByteArray* bytes) { return getArray(bytes, 1); }
    quint32 left() const { return quint32(end_ - at_); }

private:
    // Text comes as big-endian UTF-16.
    void copyUnits(QChar* units, int count) {
        for (int i = 0; i < count; ++i, at_ += 2) {
            units[i] = QChar(ushort(at_[0] << 8 | at_[1]));
        }
    }
    void copyUnits(char* bytes, int count) {
        std::memcpy(bytes, at_, size_t(count));
        at_ += count;
    }

    const uchar* at_;
    const uchar* end_;
};

// The size after the header of the value's direct form; -1 for a value
// the stream writes.
qint64 directBodySize(const QVariant& value) {
    // A variant flagged null (made from a bare type) keeps the stream's form.
    if (value.data_ptr().is_null) {
        return -1;
    }
    switch (value.userType()) {
    case QMetaType::Bool:
        return 1;
    case QMetaType::Int:
    case QMetaType::UInt:
        return 4;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return 8;
    case QMetaType::QString:
        return textSize(held<QString>(value));
    case QMetaType::QByteArray:
        return bytesSize(held<QByteArray>(value));
    case QMetaType::QStringList: {
        qint64 size = 4;
        for (const QString& text : held<QStringList>(value)) {
            size += textSize(text);
        }
        return size;
    }
    default:
        return -1;
    }
}

void writeDirectBody(const QVariant& value, Writer& w) {
    switch (value.userType()) {
    case QMetaType::Bool:
        w.put8(held<bool>(value) ? 1 : 0);
        break;
    case QMetaType::Int:
        w.put32(quint32(held<int>(value)));
        break;
    case QMetaType::UInt:
        w.put32(held<uint>(value));
        break;
    case QMetaType::LongLong:
        w.put64(quint64(held<qlonglong>(value)));
        break;
    case QMetaType::ULongLong:
        w.put64(held<qulonglong>(value));
        break;
    case QMetaType::Double: {
        quint64 bits = 0;
        std::memcpy(&bits, value.constData(), sizeof bits);
        w.put64(bits);
        break;
    }
    case QMetaType::QString:
        w.putText(held<QString>(value));
        break;
    case QMetaType::QByteArray:
        w.putBytes(held<QByteArray>(value));
        break;
    case QMetaType::QStringList: {
        const QStringList& list = held<QStringList>(value);
        w.put32(quint32(list.size()));
        for (const QString& text : list) {
            w.putText(text);
        }
        break;
    }
    default:
        break;
    }
}

bool isDirectType(quint32 type) {
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return true;
    default:
        return false;
    }
}

bool readDirectBody(quint32 type, Reader& r, QVariant* value) {
    quint8 v8 = 0;
    quint32 v32 = 0;
    quint64 v64 = 0;
    switch (type) {
    case QMetaType::Bool:
        if (!r.get8(&v8)) {
            return false;
        }
        *value = QVariant(v8 != 0);
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
        if (!r.get32(&v32)) {
            return false;
        }
        *value = type == QMetaType::Int ? QVariant(int(v32)) : QVariant(uint(v32));
        return true;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        if (!r.get64(&v64)) {
            return false;
        }
        double d = 0;
        std::memcpy(&d, &v64, sizeof d);
        *value = type == QMetaType::LongLong    ? QVariant(qlonglong(v64))
                 : type == QMetaType::ULongLong ? QVariant(qulonglong(v64))
                                                : QVariant(d);
        return true;
    }
    case QMetaType::QString: {
        QString text;
        if (!r.getText(&text)) {
            return false;
        }
        *value = QVariant(text);
        return true;
    }
    case QMetaType::QByteArray: {
        QByteArray bytes;
        if (!r.getBytes(&bytes)) {
            return false;
        }
        *value = QVariant(bytes);
        return true;
    }
    case QMetaType::QStringList: {
        quint32 count = 0;
        // Each text takes four bytes at least.
        if (!r.get32(&count) || count > r.left() / 4) {
            return false;
        }
        QStringList list;
        list.reserve(int(count));
        for (quint32 i = 0; i < count; ++i) {
            QString text;
            if (!r.getText(&text)) {
                return false;
            }
            list.append(text);
        }
        *value = QVariant(list);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

bool appendVariantStream(const QVariant& value, QByteArray& out) {
    const qint64 bodySize = directBodySize(value);
    if (bodySize < 0) {
        return appendThroughStream(value, out);
    }
    const int at = out.size();
    if (at + kHeaderSize + bodySize > kLargestBuffer) {
        return false;
    }
    out.resize(at + kHeaderSize + int(bodySize));
    Writer w(out.data() + at);
    w.put32(quint32(value.userType()));
    w.put8(0);
    writeDirectBody(value, w);
    return true;
}

QVariant readVariantStream(const char* data, int size) {
    Reader r(data, size);
    quint32 type = 0;
    quint8 nullFlag = 0;
    if (!r.get32(&type) || !r.get8(&nullFlag) || !isDirectType(type)) {
        return readThroughStream(data, size);
    }
    // Bytes the direct reader refuses are those the stream reads as damaged
    // (the value invalid), found here without the stream's room made for a
    // count past the end, which damaged bytes can make as large as 4 G.
    QVariant value;
    if (!readDirectBody(type, r, &value)) {
        return QVariant();
    }
    // The stream keeps the flag on a value that has one.
    return nullFlag == 0 ? value : readThroughStream(data, size);
}

}  // namespace Local
