#pragma once

#include <QChar>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>

// The emoji catalogue: one static table of every emoji the program draws,
// each with its cell in the emoji sheets, and the lookups that find emoji in
// UTF-16 text. Codes are packed: one UTF-16 unit as itself, a surrogate pair
// as high * 65536 + low, a keycap as base * 65536 + 0x20E3, a joiner
// sequence as 0xFFFF0000 + its sequence number.
struct EmojiEntry {
    quint16 x;       // column of the cell, 0 to 39
    quint16 y;       // row of the cell, 0 to 40
    quint32 code;    // the first character, packed
    quint32 code2;   // a flag's second letter, packed; else 0
    quint16 len;     // UTF-16 units of the text, without the selector
    quint16 postfix; // 0xFE0F when written with the variation selector
    // 0 without skin tones; a base has 0xFFFF0000 + the index of its first
    // variant; a variant has its modifier as a packed pair.
    quint32 colour;
};
// Points into the table, valid for the whole run; null means no emoji.
using EmojiPtr = const EmojiEntry *;

constexpr int EmojiCount = 1604;
constexpr int EmojiSequenceCount = 19;
constexpr quint32 EmojiColourBase = 0xFFFF0000;
constexpr quint32 EmojiSequenceBase = 0xFFFF0000;
constexpr quint32 EmojiModifierFirst = 0xD83CDFFB; // U+1F3FB
constexpr quint32 EmojiModifierLast = 0xD83CDFFF;  // U+1F3FF

// A code point packed as the table packs it.
constexpr quint32 emojiPackedPoint(quint32 point) {
    return point < 0x10000 ? point
                           : ((0xD800 + ((point - 0x10000) >> 10)) << 16) | (0xDC00 + ((point - 0x10000) & 0x3FF));
}

// What emojiFromCode gives for the first letter of a flag: neither null nor
// an entry. A caller that gets it goes on with emojiFromPair.
extern const EmojiPtr EmojiPairSentinel;

// The sheets hold 40 columns of square cells; sizes and resource names by
// scale index (100 %, 125 %, 150 %, 200 %, 250 %).
constexpr int EmojiSheetColumns = 40;
constexpr int EmojiSheetRows = 41;
constexpr int EmojiScaleCount = 5;
extern const int emojiSizes[EmojiScaleCount];
extern const char *const emojiSheetNames[EmojiScaleCount];

// Set by buildEmojiTable from the interface scale (3 on a high-density
// screen). The large emoji of the panel use the next index.
extern int emojiScaleIndex;
extern int emojiSize;
extern QString emojiSheetName;

// Fills the table once, on the GUI thread, after the interface scale is
// known and before any lookup; later calls only follow a changed scale.
void buildEmojiTable();
// The whole table, null until built; EmojiCount entries.
EmojiPtr emojiTable();
// The index of an entry in the table.
inline int emojiIndex(EmojiPtr emoji) { return int(emoji - emojiTable()); }

// The base entry of a packed code, EmojiPairSentinel for a regional letter,
// or null (also while the table is not built). Never gives a variant or flag.
EmojiPtr emojiFromCode(quint32 code);
// The flag of two packed regional letters, or null.
EmojiPtr emojiFromPair(quint32 code, quint32 code2);
// The skin-tone variant for a packed modifier, or the entry unchanged.
EmojiPtr emojiWithColour(EmojiPtr emoji, quint32 modifier);
// The joiner sequence that begins at begin, or null; a longer text than the
// sequence is fine.
EmojiPtr emojiFromSequence(const QChar *begin, const QChar *end);
// The emoji that begins at begin and the units it covers (variation
// selectors and a skin-tone modifier included); null and `length` untouched
// when none. Callers move on by `length`, or by one unit on null.
EmojiPtr emojiAtText(const QChar *begin, const QChar *end, int *length);
// A text smiley (":-)", "<3", ":ok:" ...) beginning exactly at begin, the
// longest that fits, case-sensitive: sets `smileyEnd` and the packed `code`
// (for emojiFromCode) and returns true; else leaves both untouched.
bool emojiFromText(const QChar *begin, const QChar *end, const QChar **smileyEnd, quint32 *code);

// The text of sequence k (elements joined by U+200D), empty outside 0..18.
QString emojiSequenceText(int k);
// The characters of an entry as written: sequence text, or code, code2,
// modifier, then the selector.
QString emojiText(EmojiPtr emoji);

// The emoji panel: tab 0 is the recent list, tabs 1 to 7 the fixed packs.
constexpr int EmojiTabCount = 8;
int emojiTabCount(int tab);
// Pack 0 to 6 (one lower than the tab); any other pack is the recent list.
QVector<EmojiPtr> emojiTabContents(int pack);

// What the emoji layer reads of the settings and the recent list kept by the
// application. Unset ones give the defaults: smileys are replaced, the
// recent list is empty, no skin tone was picked.
struct EmojiHooks {
    // The user setting that turns text smileys into emoji.
    std::function<bool()> replaceSmileys;
    // The recently used emoji, most used first.
    std::function<QVector<EmojiPtr>()> recentEmoji;
    // The variant the user last picked for a base with skin tones, or null.
    std::function<EmojiPtr(EmojiPtr base)> pickedVariant;
};
EmojiHooks &emojiHooks();

bool replaceSmileysEnabled();
// The picked variant of a base with skin tones, else the entry itself.
EmojiPtr emojiWithPickedColour(EmojiPtr emoji);
