/*
 * Turns ideographs into toneless syllables by walking their entries in the readings table. Both
 * public functions share that walk: one collects the syllables in a list, the other joins them
 * into the surrounding text.
 */
#include "core/pinyin.h"

#include "core/pinyintable.h"

#include <algorithm>
#include <iterator>

namespace {

// Chinese punctuation that a search form keeps, as the user may type it.
constexpr char16_t kKeptPunctuation[] = {
    0x3002, 0xFF1F, 0xFF01, 0xFF0C, 0x3001, 0xFF1B, 0xFF1A, 0x300C, 0x300D, 0x300E,
    0x300F, 0x2018, 0x2019, 0x201C, 0x201D, 0xFF08, 0xFF09, 0x3014, 0x3015, 0x3010,
    0x3011, 0x2014, 0x2016, 0x2013, 0xFF0E, 0x300A, 0x300B, 0x3008, 0x3009,
};

bool isIdeograph(char16_t unit) { return unit >= kPinyinFirstCode && unit <= kPinyinLastCode; }

bool isKeptPunctuation(char16_t unit)
{
    return std::find(std::begin(kKeptPunctuation), std::end(kKeptPunctuation), unit)
           != std::end(kKeptPunctuation);
}

// Calls emit(begin, end) for each merged syllable of the ideograph's entry.
template <typename Emit>
void forEachSyllable(char16_t unit, Emit emit)
{
    // The index is not checked, so callers test isIdeograph first.
    const char *p = kPinyinReadings[unit - kPinyinFirstCode];
    const char *lastBegin = nullptr;
    size_t lastSize = 0;
    while (*p) {
        const char *begin = p;
        // A syllable ends at its tone digit; the next loop skips the digit up to the space.
        while (*p && !(*p >= '0' && *p <= '9') && *p != ' ')
            ++p;
        const size_t size = size_t(p - begin);
        while (*p && *p != ' ')
            ++p;
        if (*p == ' ')
            ++p;
        // Compares with the last emitted syllable only: "zhong1 zhong4" emits "zhong" once, but
        // equal syllables with another between them are both emitted.
        if (size == 0 || (lastBegin && size == lastSize && std::equal(begin, begin + size, lastBegin)))
            continue;
        // Pointing into the table is enough, as its strings last as long as the program.
        lastBegin = begin;
        lastSize = size;
        emit(begin, size);
    }
}

}  // namespace

QStringList pinyinOf(QChar ch)
{
    QStringList result;
    if (isIdeograph(ch.unicode()))
        forEachSyllable(ch.unicode(), [&](const char *begin, size_t size) {
            result.append(QString::fromLatin1(begin, int(size)));
        });
    return result;
}

QString textToPinyin(const QString &text)
{
    QString result;
    // Only a first guess at the size; the string grows when syllables need more.
    result.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit >= 0x21 && unit <= 0x7E)
            result.append(ch);
        else if (isIdeograph(unit))
            forEachSyllable(unit, [&](const char *begin, size_t size) {
                // All readings are joined without a separator, so U+884C adds "xinghang".
                result.append(QLatin1String(begin, int(size)));
            });
        else if (isKeptPunctuation(unit))
            result.append(ch);
    }
    // Characters beyond U+FFFF arrive as two surrogate halves, which match no branch and are
    // dropped.
    return result;
}
