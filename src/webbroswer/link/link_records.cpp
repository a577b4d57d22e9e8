#include "webbroswer/link/link_records.h"

#include <cstdint>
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

RecordText::RecordText(const QByteArray& bytes) {
    append(bytes, 0, bytes.size());
}

void RecordText::append(const QByteArray& read, int from, int length) {
    if (length > 0) {
        slices_.append(Slice{read, from, length});
        size_ += length;
    }
}

QByteArray RecordText::join() const {
    if (slices_.empty()) {
        return QByteArray();
    }
    const Slice& first = slices_.constFirst();
    if (slices_.size() == 1 && first.from == 0 && first.length == first.read.size()) {
        return first.read;
    }
    QByteArray whole(size_, Qt::Uninitialized);
    char* out = whole.data();
    forEachSlice([&out](const char* data, int length) {
        std::memcpy(out, data, size_t(length));
        out += length;
    });
    return whole;
}

int RecordText::indexOf(char c, int from) const {
    int offset = 0;
    for (const Slice& slice : slices_) {
        if (from < offset + slice.length) {
            const int skip = from > offset ? from - offset : 0;
            const char* data = slice.read.constData() + slice.from;
            if (const void* found = std::memchr(data + skip, c, size_t(slice.length - skip))) {
                return offset + int(static_cast<const char*>(found) - data);
            }
        }
        offset += slice.length;
    }
    return -1;
}

RecordText RecordText::mid(int from, int length) const {
    const int to = length < 0 || from + length > size_ ? size_ : from + length;
    RecordText part;
    int offset = 0;
    for (const Slice& slice : slices_) {
        const int begin = from > offset ? from : offset;
        const int end = to < offset + slice.length ? to : offset + slice.length;
        if (begin < end) {
            part.append(slice.read, slice.from + begin - offset, end - begin);
        }
        offset += slice.length;
        if (offset >= to) {
            break;
        }
    }
    return part;
}

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

RecordText RecordText::trimmed() const {
    int offset = 0;
    int first = -1;
    int last = -1;
    for (const Slice& slice : slices_) {
        const char* data = slice.read.constData() + slice.from;
        for (int i = 0; i < slice.length; ++i) {
            if (!isSpace(data[i])) {
                if (first < 0) {
                    first = offset + i;
                }
                break;
            }
        }
        for (int i = slice.length - 1; i >= 0; --i) {
            if (!isSpace(data[i])) {
                last = offset + i;
                break;
            }
        }
        offset += slice.length;
    }
    if (first < 0) {
        return RecordText();
    }
    if (first == 0 && last == size_ - 1) {
        return *this;
    }
    return mid(first, last - first + 1);
}

namespace {

// The value of each base64 character, -1 for every other byte.
struct Base64Values {
    signed char of[256];
    Base64Values() {
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::memset(of, -1, sizeof of);
        for (int i = 0; i < 64; ++i) {
            of[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        }
    }
};

const Base64Values kBase64;

}  // namespace

// The toolkit's lenient decoding (every byte outside the alphabet, "="
// included, skipped; the bits of the characters read run on), done slice by
// slice with the bits carried over, four characters at a time while they
// are all in the alphabet.
QByteArray Record::payload() const {
    QByteArray bytes(int(qint64(value.size()) * 3 / 4), Qt::Uninitialized);
    char* out = bytes.data();
    unsigned bits = 0;
    int bitCount = 0;
    value.forEachSlice([&](const char* data, int length) {
        const unsigned char* at = reinterpret_cast<const unsigned char*>(data);
        const unsigned char* const end = at + length;
        while (at < end) {
            if (bitCount == 0) {
                for (; end - at >= 4; at += 4) {
                    const int a = kBase64.of[at[0]], b = kBase64.of[at[1]];
                    const int c = kBase64.of[at[2]], d = kBase64.of[at[3]];
                    if ((a | b | c | d) < 0) {
                        break;
                    }
                    const unsigned quad = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
                    out[0] = char(quad >> 16);
                    out[1] = char(quad >> 8);
                    out[2] = char(quad);
                    out += 3;
                }
                if (at == end) {
                    break;
                }
            }
            const int digit = kBase64.of[*at++];
            if (digit < 0) {
                continue;
            }
            bits = bits << 6 | unsigned(digit);
            bitCount += 6;
            if (bitCount >= 8) {
                bitCount -= 8;
                *out++ = char(bits >> bitCount);
                bits &= (1u << bitCount) - 1;
            }
        }
    });
    bytes.truncate(int(out - bytes.constData()));
    return bytes;
}

QString Record::payloadText() const {
    const QByteArray bytes = payload();
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

Record parseRecord(const RecordText& text) {
    Record record;
    const int first = text.indexOf(':');
    if (first < 0) {
        record.fieldCount = 1;
        record.kind = text.join();
        return record;
    }
    record.kind = text.mid(0, first).join();
    const int second = text.indexOf(':', first + 1);
    if (second < 0) {
        record.fieldCount = 2;
        record.name = text.mid(first + 1).join();
        return record;
    }
    record.fieldCount = 3;
    record.name = text.mid(first + 1, second - first - 1).join();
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
// of the read's usable bytes and the next record's end, 128 bytes a step on
// 32-byte boundaries (a read's data rarely starts on one, and loads across
// cache lines cost), the first and the last 32 bytes by loads that
// overlap the aligned ones and stay inside the range.
__attribute__((target("avx2"))) const char* findStopWide(const char* at, const char* end) {
    if (end - at < 32) {
        return findStopBytewise(at, end);
    }
    if (const unsigned mask = zeroMask(stopsZeroed(at))) {
        return at + __builtin_ctz(mask);
    }
    at = reinterpret_cast<const char*>((reinterpret_cast<uintptr_t>(at) + 32) & ~uintptr_t(31));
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
    if (at == end) {
        return nullptr;
    }
    const char* last = end - 32;
    const unsigned mask = zeroMask(stopsZeroed(last)) >> (at - last);
    return mask ? at + __builtin_ctz(mask) : nullptr;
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
    pending_ = RecordText();
}

QList<RecordText> RecordReader::feed(const QByteArray& bytes) {
    // A raw-data array (no capacity of its own) points into memory its owner
    // may change after this call: the slices keep a copy of it instead.
    const bool raw = bytes.capacity() == 0;
    const QByteArray copy = raw ? QByteArray(bytes.constData(), bytes.size()) : QByteArray();
    const QByteArray& read = raw ? copy : bytes;
    QList<RecordText> records;
    const char* data = read.constData();
    const char* end = data + read.size();
    const char* start = data;
    while (const char* stop = findStop(start, end)) {
        if (*stop == '\0') {
            end = stop;
            break;
        }
        pending_.append(read, int(start - data), int(stop - start));
        records.append(pending_);
        pending_ = RecordText();
        start = stop + 1;
    }
    pending_.append(read, int(start - data), int(end - start));
    return records;
}

}  // namespace BrowserLink
