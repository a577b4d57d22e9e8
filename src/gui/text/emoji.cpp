/*
 * Finds emoji and text smileys in UTF-16 text and turns entries back into characters. The lookups
 * take packed codes and answer with pointers into one static array, reached through `table` once
 * buildEmojiTable has run. emojiAtText packs the first units, asks emojiFromCode, then follows the
 * flag, joiner sequence or skin tone that may come next. emojiFromText only recognises smileys and
 * hands out a code for emojiFromCode. The recent list, the smiley setting and the picked skin tone
 * come from the hooks object, which the application fills.
 */
#include "gui/text/emoji.h"

#include "gui/text/emoji_table_data.h"
#include "style/style_screen.h"

#include <algorithm>
#include <array>

namespace {

// Both starts must agree with the generated table: twelve keycaps at 163 to 174, between the
// single units and the surrogate pairs, and 19 joiner sequences at 1018 to 1036. With another
// layout the index arithmetic below would give wrong entries without an error.
constexpr int FirstKeycap = 163;
constexpr int FirstSequence = 1018;
constexpr ushort Joiner = 0x200D;
constexpr ushort Selector = 0xFE0F;
constexpr ushort KeycapMark = 0x20E3;
constexpr quint32 FirstRegionalLetter = 0xD83CDDE6; // U+1F1E6
constexpr quint32 LastRegionalLetter = 0xD83CDDFF;  // U+1F1FF

EmojiPtr table = nullptr;
// Only its address matters: it is never read as an emoji.
const EmojiEntry pairSentinelEntry{};

bool isHighSurrogate(ushort unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(ushort unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool isKeycapBase(quint32 unit) { return (unit >= '0' && unit <= '9') || unit == '#' || unit == '*'; }
// Keycaps are in code order: "#", "*", "0" to "9".
int keycapIndex(quint32 unit) { return FirstKeycap + (unit == '#' ? 0 : unit == '*' ? 1 : 2 + int(unit - '0')); }
quint32 packUnits(const QChar *at) { return (quint32(at[0].unicode()) << 16) | at[1].unicode(); }

// Undoes packUnits: a value above 0xFFFF gives its high half first, so 0x2764FE0F becomes the
// heart and then its selector.
void appendUnits(QString &text, quint32 packed) {
    if (packed > 0xFFFF) {
        text.append(QChar(ushort(packed >> 16)));
    }
    text.append(QChar(ushort(packed & 0xFFFF)));
}

struct Smiley {
    const char *text;
    int length;
    // Packed like the table's codes, so emojiFromCode takes it as it is: 0x1F60C becomes
    // 0xD83DDE0C.
    quint32 code;
};

// Grouped by first character, the longer of two that share a start first.
constexpr Smiley smileys[] = {
    {"3-)", 3, emojiPackedPoint(0x1F60C)},  {"3(", 2, emojiPackedPoint(0x1F614)},
    {"8-)", 3, emojiPackedPoint(0x1F60D)},  {"8o", 2, emojiPackedPoint(0x1F632)},    {"8|", 2, emojiPackedPoint(0x1F633)},
    {":dislike:", 9, emojiPackedPoint(0x1F44E)}, {":grin:", 6, emojiPackedPoint(0x1F601)}, {":kiss:", 6, emojiPackedPoint(0x1F48B)},
    {":like:", 6, emojiPackedPoint(0x1F44D)}, {":joy:", 5, emojiPackedPoint(0x1F602)}, {":ok:", 4, emojiPackedPoint(0x1F44C)},
    {":up:", 4, emojiPackedPoint(0x261D)},  {":v:", 3, emojiPackedPoint(0x270C)},    {":'(", 3, emojiPackedPoint(0x1F622)},
    {":((", 3, emojiPackedPoint(0x1F629)},  {":-(", 3, emojiPackedPoint(0x1F61E)},   {":-)", 3, emojiPackedPoint(0x1F60A)},
    {":-*", 3, emojiPackedPoint(0x1F61A)},  {":-D", 3, emojiPackedPoint(0x1F603)},   {":-p", 3, emojiPackedPoint(0x1F60B)},
    {":_(", 3, emojiPackedPoint(0x1F62D)},  {":X", 2, emojiPackedPoint(0x1F637)},    {":]", 2, emojiPackedPoint(0x1F60F)},
    {":o", 2, emojiPackedPoint(0x1F628)},   {":|", 2, emojiPackedPoint(0x1F610)},
    {";-)", 3, emojiPackedPoint(0x1F609)},  {";-P", 3, emojiPackedPoint(0x1F61C)},   {";o", 2, emojiPackedPoint(0x1F630)},
    {"<3", 2, emojiPackedPoint(0x2764)},
    {">((", 3, emojiPackedPoint(0x1F621)},  {">(", 2, emojiPackedPoint(0x1F620)},
    {"B-)", 3, emojiPackedPoint(0x1F60E)},
    {"O:)", 3, emojiPackedPoint(0x1F607)},
    {"xD", 2, emojiPackedPoint(0x1F606)},
    {"}:)", 3, emojiPackedPoint(0x1F608)},
};

bool smileyAt(const Smiley &smiley, const QChar *begin, const QChar *end) {
    if (end - begin < smiley.length) {
        return false;
    }
    for (int i = 0; i < smiley.length; ++i) {
        if (begin[i].unicode() != ushort(smiley.text[i])) {
            return false;
        }
    }
    return true;
}

// The smileys that can begin with this character, as a range of the list.
std::pair<int, int> smileysStartingWith(ushort first) {
    // The ranges are half-open indices into `smileys`. One more ':' entry would make that range
    // end at 26 and move each later range up by one.
    switch (first) {
    case '3': return {0, 2};
    case '8': return {2, 5};
    case ':': return {5, 25};
    case ';': return {25, 28};
    case '<': return {28, 29};
    case '>': return {29, 31};
    case 'B': return {31, 32};
    case 'O': return {32, 33};
    case 'x': return {33, 34};
    case '}': return {34, 35};
    default: return {0, 0};
    }
}

} // namespace

const EmojiPtr EmojiPairSentinel = &pairSentinelEntry;

const int emojiSizes[EmojiScaleCount] = {18, 22, 27, 36, 45};
const char *const emojiSheetNames[EmojiScaleCount] = {
    ":/gui/art/emoji.webp",      ":/gui/art/emoji_125x.webp", ":/gui/art/emoji_150x.webp",
    ":/gui/art/emoji_200x.webp", ":/gui/art/emoji_250x.webp",
};

int emojiScaleIndex = 0;
int emojiSize = 18;
QString emojiSheetName = QString::fromLatin1(":/gui/art/emoji.webp");

void buildEmojiTable() {
    // The scale stays within 1 to 4, so the index ends at 3 (36 pixels) and the next index, used
    // for the panel's large emoji, still exists.
    const int scale = retinaFlag ? 4 : qBound(1, interfaceScale(), 4);
    emojiScaleIndex = scale - 1;
    emojiSize = emojiSizes[emojiScaleIndex];
    emojiSheetName = QString::fromLatin1(emojiSheetNames[emojiScaleIndex]);
    table = emojiEntries;
}

EmojiPtr emojiTable() {
    return table;
}

EmojiPtr emojiFromCode(quint32 code) {
    if (!table) {
        return nullptr;
    }
    if (code <= 0xFFFF) {
        const int index = emojiOneUnitIndex(code);
        return index < 0 ? nullptr : table + index;
    }
    const quint32 high = code >> 16, low = code & 0xFFFF;
    // The high half tells a keycap: '#' with the mark is 0x002320E3 and gives entry 163, '0' gives
    // 165. A base with another low half is no emoji.
    if (isKeycapBase(high)) {
        return low == KeycapMark ? table + keycapIndex(high) : nullptr;
    }
    // 0xFFFF is no surrogate, so these codes are free for sequence numbers: 0xFFFF0002 gives entry
    // 1020, and number 19 is already outside.
    if (high == 0xFFFF) {
        return low < EmojiSequenceCount ? table + FirstSequence + low : nullptr;
    }
    if (code >= FirstRegionalLetter && code <= LastRegionalLetter) {
        return EmojiPairSentinel;
    }
    const int index = emojiPairIndex(code);
    return index < 0 ? nullptr : table + index;
}

EmojiPtr emojiFromPair(quint32 code, quint32 code2) {
    const int index = table ? emojiFlagIndex(code, code2) : -1;
    return index < 0 ? nullptr : table + index;
}

EmojiPtr emojiWithColour(EmojiPtr emoji, quint32 modifier) {
    // A variant's colour is its modifier, below EmojiColourBase, so a variant comes back
    // unchanged. emojiAtText compares the pointers to see whether a modifier applied.
    if (!emoji || emoji->colour < EmojiColourBase || modifier < EmojiModifierFirst || modifier > EmojiModifierLast) {
        return emoji;
    }
    // The variants of a base lie side by side in modifier order: with colour 0xFFFF0000 + n,
    // modifier 0xD83CDFFD gives entry n + 2.
    return table + (emoji->colour & 0xFFFF) + (modifier - EmojiModifierFirst);
}

EmojiPtr emojiFromSequence(const QChar *begin, const QChar *end) {
    // Every element is two units (a surrogate pair, or the heart with its
    // selector), joined by U+200D.
    std::array<quint32, 4> elements{};
    int count = 0;
    for (const QChar *at = begin; count < 4 && end - at >= 2; at += 3) {
        // Each step is three units, two for the element and one for the joiner, so the unit before
        // `at` has to be U+200D from the second element on.
        if (count > 0 && at[-1].unicode() != Joiner) {
            break;
        }
        elements[count++] = packUnits(at);
        if (end - at < 3) {
            break;
        }
    }
    // The longest sequence of the table that the elements begin with; a
    // fourth element that makes none stays outside.
    for (int length = count; length >= 2; --length) {
        // Only sequences of exactly `length` elements are compared, so three joined people match a
        // three-element entry before a two-element one they also begin with.
        for (int k = 0; k < EmojiSequenceCount; ++k) {
            const quint32 *sequence = emojiSequenceElements[k];
            const int sequenceLength = sequence[3] ? 4 : sequence[2] ? 3 : 2;
            if (sequenceLength == length && std::equal(sequence, sequence + length, elements.begin())) {
                return table + FirstSequence + k;
            }
        }
    }
    return nullptr;
}

EmojiPtr emojiAtText(const QChar *begin, const QChar *end, int *length) {
    const qptrdiff left = end - begin;
    if (left <= 0 || !table) {
        return nullptr;
    }
    const ushort u0 = begin[0].unicode();
    const ushort u1 = left >= 2 ? begin[1].unicode() : 0;
    EmojiPtr emoji = nullptr;
    if (left >= 2 && ((isHighSurrogate(u0) && isLowSurrogate(u1)) || (isKeycapBase(u0) && u1 == KeycapMark))) {
        const quint32 code = packUnits(begin);
        emoji = emojiFromCode(code);
        if (emoji == EmojiPairSentinel) {
            emoji = left >= 4 ? emojiFromPair(code, packUnits(begin + 2)) : nullptr;
        } else if (emoji && left >= 3 && begin[2].unicode() == Joiner) {
            if (EmojiPtr sequence = emojiFromSequence(begin, end)) {
                emoji = sequence;
            }
        }
    } else if (left >= 3 && isKeycapBase(u0) && u1 == Selector && begin[2].unicode() == KeycapMark) {
        *length = 3;
        // Returned at once because the selector stands between base and mark here; the steps below
        // look for one only after the entry's own units.
        return table + keycapIndex(u0);
    } else {
        emoji = emojiFromCode(u0);
    }
    if (!emoji) {
        return nullptr;
    }
    // `len` leaves the selector out, so one found in the text is added here.
    int covered = emoji->len;
    if (covered < left && begin[covered].unicode() == Selector) {
        ++covered;
    }
    if (emoji->colour && left - covered >= 2 && isHighSurrogate(begin[covered].unicode()) &&
        isLowSurrogate(begin[covered + 1].unicode())) {
        const EmojiPtr variant = emojiWithColour(emoji, packUnits(begin + covered));
        if (variant != emoji) {
            // Adds only the modifier's units and keeps a selector already counted: for a base of 2
            // units and a variant of 4, `covered` goes from 2 to 4, or from 3 to 5 with a selector
            // between.
            covered += variant->len - emoji->len;
            emoji = variant;
            if (covered < left && begin[covered].unicode() == Selector) {
                ++covered;
            }
        }
    }
    *length = covered;
    return emoji;
}

bool emojiFromText(const QChar *begin, const QChar *end, const QChar **smileyEnd, quint32 *code) {
    if (begin >= end) {
        return false;
    }
    const auto [from, to] = smileysStartingWith(begin->unicode());
    for (int i = from; i < to; ++i) {
        if (smileyAt(smileys[i], begin, end)) {
            *smileyEnd = begin + smileys[i].length;
            *code = smileys[i].code;
            return true;
        }
    }
    return false;
}

QString emojiSequenceText(int k) {
    static const std::array<QString, EmojiSequenceCount> texts = [] {
        std::array<QString, EmojiSequenceCount> result;
        for (int i = 0; i < EmojiSequenceCount; ++i) {
            for (int element = 0; element < 4 && emojiSequenceElements[i][element]; ++element) {
                if (element) {
                    result[i].append(QChar(Joiner));
                }
                appendUnits(result[i], emojiSequenceElements[i][element]);
            }
        }
        return result;
    }();
    return k >= 0 && k < EmojiSequenceCount ? texts[k] : QString();
}

QString emojiText(EmojiPtr emoji) {
    // The sentinel's fields are zero and would otherwise give a string holding one U+0000.
    if (!emoji || emoji == EmojiPairSentinel) {
        return QString();
    }
    if (emoji->code >= EmojiSequenceBase) {
        return emojiSequenceText(int(emoji->code & 0xFFFF));
    }
    QString text;
    appendUnits(text, emoji->code);
    if (emoji->code2) {
        appendUnits(text, emoji->code2);
    }
    // Only a variant passes: a base's colour is 0xFFFF0000 or more, above the modifiers, and 0 is
    // below them.
    if (emoji->colour >= EmojiModifierFirst && emoji->colour <= EmojiModifierLast) {
        appendUnits(text, emoji->colour);
    }
    if (emoji->postfix) {
        text.append(QChar(emoji->postfix));
    }
    return text;
}

namespace {

QVector<EmojiPtr> recentList() {
    const auto &recent = emojiHooks().recentEmoji;
    return recent ? recent() : QVector<EmojiPtr>();
}

} // namespace

int emojiTabCount(int tab) {
    if (tab == 0) {
        return recentList().size();
    }
    return tab > 0 && tab <= EmojiPackCount ? emojiPackSizes[tab - 1] : 0;
}

QVector<EmojiPtr> emojiTabContents(int pack) {
    // Packs are numbered one below their tabs, so tab 0 passed as pack -1 also gets the recent
    // list.
    if (pack < 0 || pack >= EmojiPackCount) {
        return recentList();
    }
    static const std::array<QVector<EmojiPtr>, EmojiPackCount> packs = [] {
        std::array<QVector<EmojiPtr>, EmojiPackCount> result;
        for (int i = 0; i < EmojiPackCount; ++i) {
            result[i].reserve(emojiPackSizes[i]);
            for (int j = 0; j < emojiPackSizes[i]; ++j) {
                // Uses the static array rather than `table`, so the cached packs hold valid
                // pointers even when first asked for before buildEmojiTable.
                result[i].append(emojiEntries + emojiPacks[i][j]);
            }
        }
        return result;
    }();
    return packs[pack];
}

EmojiHooks &emojiHooks() {
    static EmojiHooks hooks;
    return hooks;
}

bool replaceSmileysEnabled() {
    const auto &setting = emojiHooks().replaceSmileys;
    return setting ? setting() : true;
}

EmojiPtr emojiWithPickedColour(EmojiPtr emoji) {
    const auto &picked = emojiHooks().pickedVariant;
    // The comparison with EmojiColourBase lets only bases through; a variant keeps the tone it
    // already has.
    if (!emoji || emoji->colour < EmojiColourBase || !picked) {
        return emoji;
    }
    const EmojiPtr variant = picked(emoji);
    return variant ? variant : emoji;
}
