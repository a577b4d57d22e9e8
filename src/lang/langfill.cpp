/*
 * Turns stored texts into shown ones by putting values where their tag placeholders stand.
 * langFillTags does the scanning and copying; langFillTag calls it with one value, and langPlural
 * first picks the text whose form suits a number and then fills it the same way. serverErrorText
 * stands apart and maps a pair of codes to a text.
 */
#include "lang/langfill.h"

#include "lang/langtext.h"
#include "lang/textcommand.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kPlaceholderLength = 4;

// The tag of a placeholder starting at p, or lngtags_cnt when p starts none.
int placeholderTag(const QChar *p, const QChar *end) {
    if (end - p < kPlaceholderLength || p[0].unicode() != TextCommand::kOpen ||
        p[1].unicode() != TextCommand::kTagCode || p[3].unicode() != TextCommand::kOpen) {
        return lngtags_cnt;
    }
    // The third character carries the tag number shifted up by kTagCode, so kTagCode + 2 gives tag
    // 2.
    return p[2].unicode() - TextCommand::kTagCode;
}

void appendPlain(QString &result, const QString &value) {
    for (const QChar c : value) {
        if (c.unicode() != TextCommand::kOpen) {
            result += c;
        }
    }
}

}  // namespace

QString langFillTags(const QString &text, std::initializer_list<LangTagValue> values) {
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    QString result;
    // Start of the stretch of text not yet in result. It moves only when a value goes in, so
    // untouched text and unmatched placeholders are copied in whole runs.
    const QChar *copiedUpTo = begin;
    unsigned long long filled = 0;  // bit per entry of values
    const QChar *p = begin;
    while (p < end) {
        if (p->unicode() != TextCommand::kOpen) {
            ++p;
            continue;
        }
        const int tag = placeholderTag(p, end);
        if (tag == lngtags_cnt) {
            // When skip finds no command it hands p back, and stepping one character keeps the
            // loop moving.
            const QChar *after = TextCommand::skip(p, end, true);
            p = (after == p) ? p + 1 : after;
            continue;
        }
        int index = 0;
        const LangTagValue *match = nullptr;
        for (const LangTagValue &entry : values) {
            // An entry serves one placeholder. With a tag listed as x and again as y, its first
            // placeholder gets x, its second y, and a third stays as it is.
            if (entry.tag == tag && !(filled & (1ULL << index))) {
                match = &entry;
                break;
            }
            ++index;
        }
        if (match) {
            if (result.isNull()) {
                int reserve = text.size() - kPlaceholderLength;
                for (const LangTagValue &entry : values) {
                    reserve += entry.value.size();
                }
                result.reserve(reserve);
            }
            result.append(copiedUpTo, int(p - copiedUpTo));
            appendPlain(result, match->value);
            filled |= 1ULL << index;
            copiedUpTo = p + kPlaceholderLength;
        }
        p += kPlaceholderLength;
    }
    if (result.isNull()) {
        return text;
    }
    result.append(copiedUpTo, int(end - copiedUpTo));
    return result;
}

QString langFillTag(const QString &text, LanguageTag tag, const QString &value) {
    return langFillTags(text, {{tag, value}});
}

QString langPlural(LanguageKey firstForm, LanguageTag tag, double number) {
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    int form = 2;
    QString numberText;
    const double down = std::floor(number);
    const double up = std::ceil(number);
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. 1.0 gives form 1 and "1"; 1.5 has floor 1 and ceiling 2, so it gives form 2 and
    // "1.5"; -1 also takes form 2.
    if (std::isfinite(number) && down >= kMin && up <= kMax && down == up) {
        const int whole = int(down);
        form = (whole == 0) ? 0 : (whole == 1) ? 1 : 2;
        numberText = QString::number(whole);
    } else {
        numberText = QString::number(number, 'g', 6);
    }
    int key = firstForm + form;
    QString chosen = langText(key);
    // For 5 with empty many and one forms, key goes from firstForm + 2 down to firstForm, whose
    // text is used even if it is empty.
    while (key > firstForm && chosen.isEmpty()) {
        chosen = langText(--key);
    }
    return langFillTag(chosen, tag, numberText);
}

QString serverErrorText(int first, int second) {
    if (first == -2 && second == -1) {
        return langText(lng_velk_error_server_tiemout);
    }
    if (first == -1 && second == -1) {
        return langText(lng_velk_error_server_error);
    }
    return langText(lng_velk_error_server_unknow);
}
