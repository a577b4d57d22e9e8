/*
 * Builds the list of recently used emoji from stored codes, tops it up with a default set, and
 * turns it back into codes for saving. Nothing is built until setEmojiTable has installed a table;
 * the first recentEmoji call after that consumes the preloaded settings, and from then on the list
 * here is the one that counts.
 */
#include "app/recent_emoji.h"

#include <algorithm>

#include "storage/storagehooks.h"

namespace App {
namespace {

const int kPanelPage = 42;
const quint32 kDefaultSet[] = {
    0x1F602, 0x1F618, 0x2764,  0x1F60D, 0x1F60A, 0x1F601, 0x1F44D, 0x263A,  0x1F614, 0x1F604, 0x1F62D, 0x1F48B,
    0x1F612, 0x1F633, 0x1F61C, 0x1F648, 0x1F609, 0x1F603, 0x1F622, 0x1F61D, 0x1F631, 0x1F621, 0x1F60F, 0x1F61E,
    0x1F605, 0x1F61A, 0x1F64A, 0x1F60C, 0x1F600, 0x1F60B, 0x1F606, 0x1F44C, 0x1F610, 0x1F615,
};
const quint32 kVariationSelector = 0xFE0F;

const EmojiTable* installedTable = nullptr;

// Code points outside the basic plane are kept as their surrogate pair.
quint32 packedUnits(quint32 codePoint) {
    if (codePoint < 0x10000) {
        return codePoint;
    }
    // For 0x1F602 the offset is 0xF602, which gives the halves 0xD83D and 0xDE02, packed as
    // 0xD83DDE02.
    const quint32 offset = codePoint - 0x10000;
    return ((0xD800 + (offset >> 10)) << 16) | (0xDC00 + (offset & 0x3FF));
}

bool holds(const RecentEmoji& list, EmojiPtr emoji) {
    return std::any_of(list.cbegin(), list.cend(), [emoji](const auto& entry) { return entry.first == emoji; });
}

bool holdsCode(const RecentEmoji& list, quint64 code) {
    return std::any_of(list.cbegin(), list.cend(), [code](const auto& entry) { return entry.first->code == code; });
}

EmojiPtr storedEmoji(const EmojiTable& table, quint64 code) {
    const auto high = static_cast<quint32>(code >> 32);
    const auto low = static_cast<quint32>(code & 0xFFFFFFFFu);
    // A code that fits in 32 bits is one part, kept in the low half. A longer one has its first
    // part in the high half and its second part, the other half of a pair or a colour, in the low
    // half.
    const bool single = high == 0 && code != 0;
    const quint32 first = single ? low : high;
    const quint32 second = single ? 0 : low;
    const EmojiTable::CodeLookup found = table.fromCode(first);
    EmojiPtr emoji = found.emoji;
    if (found.needsSecondPart) {
        emoji = table.fromPair(first, second);
    } else if (emoji && second != 0) {
        if (EmojiPtr coloured = table.withColour(emoji, second)) {
            emoji = coloured;
        }
    }
    return emoji;
}

}  // namespace

RecentEmoji buildRecentEmoji(const EmojiTable& table, Local::RecentEmojiList& stored) {
    RecentEmoji result;
    const Local::RecentEmojiList entries = stored;
    stored.clear();
    for (const auto& entry : entries) {
        quint64 code = entry.first;
        // The selector is cut off a packed code: 0x2764FE0F becomes 0x2764.
        if ((code >> 32) == 0 && (code & 0xFFFF) == kVariationSelector) {
            code = (code >> 16) & 0xFFFF;
        }
        EmojiPtr emoji = storedEmoji(table, code);
        // Unknown codes are dropped. Codes stored with and without the selector end up equal after
        // the step above, so for such emoji the first entry wins and keeps its count.
        if (!emoji || (emoji->variationSelector && holdsCode(result, code))) {
            continue;
        }
        result.append(qMakePair(emoji, entry.second));
    }
    for (quint32 codePoint : kDefaultSet) {
        // The limit applies to the defaults only; a longer stored list is kept whole.
        if (result.size() >= kPanelPage) {
            break;
        }
        const EmojiTable::CodeLookup found = table.fromCode(packedUnits(codePoint));
        if (!found.emoji || found.needsSecondPart || holds(result, found.emoji)) {
            continue;
        }
        result.append(qMakePair(found.emoji, quint16(1)));
    }
    return result;
}

RecentEmoji& recentEmoji() {
    static RecentEmoji list;
    // An empty list is built again at the next call, from the defaults alone once the preload has
    // been consumed.
    if (list.isEmpty() && installedTable) {
        list = buildRecentEmoji(*installedTable, Local::settings().recentEmojiPreload);
    }
    return list;
}

void setEmojiTable(const EmojiTable* table) {
    // Only the pointer is kept, so the table must outlive its use here. A list already built is
    // not rebuilt for a new table.
    installedTable = table;
    if (!table) {
        Local::hooks().buildRecentEmoji = nullptr;
        return;
    }
    Local::hooks().buildRecentEmoji = [] {
        Local::RecentEmojiList stored;
        for (const auto& entry : qAsConst(recentEmoji())) {
            stored.append(qMakePair(entry.first->code, entry.second));
        }
        return stored;
    };
}

}  // namespace App
