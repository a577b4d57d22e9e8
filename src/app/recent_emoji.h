#pragma once

#include <QPair>
#include <QVector>
#include <QtGlobal>

#include "storage/settingsvalues.h"

// The emoji the user sent recently, most used first, topped up with a
// default set so that a new user's panel is not empty.
namespace App {

// One entry of the rich-text layer's emoji table.
struct EmojiEntry {
    // The UTF-16 units packed big-end first: a code point outside the basic
    // plane is its high surrogate times 65536 plus its low one; a two-part
    // emoji carries its first part in the upper 32 bits.
    quint64 code = 0;
    // The emoji is written with U+FE0F after it.
    bool variationSelector = false;
};
using EmojiPtr = const EmojiEntry*;

// The lookups of the emoji table that the list needs; the table owns the
// entries and keeps them for the process.
class EmojiTable {
public:
    struct CodeLookup {
        EmojiPtr emoji = nullptr;
        bool needsSecondPart = false;
    };
    virtual ~EmojiTable() = default;
    virtual CodeLookup fromCode(quint32 first) const = 0;
    virtual EmojiPtr fromPair(quint32 first, quint32 second) const = 0;
    // Null when the emoji has no colour variants.
    virtual EmojiPtr withColour(EmojiPtr emoji, quint32 colour) const = 0;
};

using RecentEmoji = QVector<QPair<EmojiPtr, quint16>>;

// Builds the list from the stored entries (emptying them), then adds the
// default set up to one panel page of 42.
RecentEmoji buildRecentEmoji(const EmojiTable& table, Local::RecentEmojiList& stored);

// Not owned; the rich-text layer sets it once its table is built. Storage
// then writes the live list through its hook.
void setEmojiTable(const EmojiTable* table);
// The process-wide list, built on first use from the settings' stored
// entries; empty while no table is set.
RecentEmoji& recentEmoji();

}  // namespace App
