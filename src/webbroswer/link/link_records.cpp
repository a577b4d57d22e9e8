#include "webbroswer/link/link_records.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

namespace {

const char* findStopBytewise(const char* at, const char* end) {
    for (; at < end; ++at) {
        if (*at == '\0' || *at == ';') {
            return at;
        }
    }
    return nullptr;
}

#if defined(__x86_64__)
// The 32 bytes at p with every NUL and ";" byte turned to zero and no other.
__attribute__((target("avx2"))) inline __m256i stopsZeroed(const char* p) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_min_epu8(block, _mm256_xor_si256(block, _mm256_set1_epi8(';')));
}

__attribute__((target("avx2"))) inline unsigned zeroMask(__m256i bytes) {
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
}

// The first NUL or ";" in [at, end), or null: one pass finds both the end
// of the read's usable bytes and the next record's end, 128 bytes a step.
__attribute__((target("avx2"))) const char* findStopWide(const char* at, const char* end) {
    while (end - at >= 128) {
        const __m256i low = _mm256_min_epu8(stopsZeroed(at), stopsZeroed(at + 32));
        const __m256i high = _mm256_min_epu8(stopsZeroed(at + 64), stopsZeroed(at + 96));
        if (zeroMask(_mm256_min_epu8(low, high))) {
            break;
        }
        at += 128;
    }
    while (end - at >= 32) {
        if (const unsigned mask = zeroMask(stopsZeroed(at))) {
            return at + __builtin_ctz(mask);
        }
        at += 32;
    }
    return findStopBytewise(at, end);
}

const bool kWide = __builtin_cpu_supports("avx2");
#endif

const char* findStop(const char* at, const char* end) {
#if defined(__x86_64__)
    if (kWide) {
        return findStopWide(at, end);
    }
#endif
    const void* nul = std::memchr(at, '\0', size_t(end - at));
    const char* usableEnd = nul ? static_cast<const char*>(nul) : end;
    const void* semicolon = std::memchr(at, ';', size_t(usableEnd - at));
    return semicolon ? static_cast<const char*>(semicolon) : static_cast<const char*>(nul);
}

}  // namespace

void RecordReader::clear() {
    pieces_.clear();
    pendingSize_ = 0;
}

QByteArray RecordReader::pending() const {
    QByteArray tail;
    tail.reserve(pendingSize_);
    for (const Piece& piece : pieces_) {
        tail.append(piece.read.constData() + piece.from, piece.length);
    }
    return tail;
}

void RecordReader::keep(const QByteArray& bytes, int from, int length) {
    if (length == 0) {
        return;
    }
    // A raw-data array (no capacity of its own) points into memory its owner
    // may change after this call: keep a copy of those bytes instead.
    if (bytes.capacity() == 0) {
        pieces_.push_back(Piece{QByteArray(bytes.constData() + from, length), 0, length});
    } else {
        pieces_.push_back(Piece{bytes, from, length});
    }
    pendingSize_ += length;
}

QByteArray RecordReader::join(const char* data, int length) {
    if (pieces_.empty()) {
        return QByteArray(data, length);
    }
    QByteArray record(pendingSize_ + length, Qt::Uninitialized);
    char* out = record.data();
    for (const Piece& piece : pieces_) {
        std::memcpy(out, piece.read.constData() + piece.from, size_t(piece.length));
        out += piece.length;
    }
    std::memcpy(out, data, size_t(length));
    clear();
    return record;
}

QList<QByteArray> RecordReader::feed(const QByteArray& bytes) {
    QList<QByteArray> records;
    const char* data = bytes.constData();
    const char* end = data + bytes.size();
    const char* start = data;
    while (const char* stop = findStop(start, end)) {
        if (*stop == '\0') {
            end = stop;
            break;
        }
        records.append(join(start, int(stop - start)));
        start = stop + 1;
    }
    keep(bytes, int(start - data), int(end - start));
    return records;
}

}  // namespace BrowserLink
