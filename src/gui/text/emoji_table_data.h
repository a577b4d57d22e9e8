#pragma once

#include "gui/text/emoji.h"

// The table's constants, made at build time from emoji_packs.txt by
// tools/emoji/generate_emoji_table.py (which checks them against Unicode's
// emoji data and the fixed layout of the table).

extern const EmojiEntry emojiEntries[EmojiCount];

// The table index or -1: of one UTF-16 unit (indices 0 to 162), of a packed
// surrogate pair (175 to 1017), of a flag's two packed letters (1067 to
// 1313). Switches on the code, no search.
int emojiOneUnitIndex(quint32 code);
int emojiPairIndex(quint32 code);
int emojiFlagIndex(quint32 code, quint32 code2);

// The elements of joiner sequence k, each two UTF-16 units packed (the heart
// is U+2764 U+FE0F), 0 after the last one.
extern const quint32 emojiSequenceElements[EmojiSequenceCount][4];

// The table indices of each pack in panel order.
constexpr int EmojiPackCount = 7;
extern const quint16 *const emojiPacks[EmojiPackCount];
extern const int emojiPackSizes[EmojiPackCount];
