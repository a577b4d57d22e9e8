/*
 * Keeps an array that runs parallel to the text layer's table: index i describes the same emoji in
 * both, so a pointer of one kind becomes the other by its offset alone. Lookups by code ask the
 * text layer's functions and map the answer back into the array. The single instance is built on
 * first use, which also builds the text layer's table. The hooks read the settings and the recent
 * list when they are called, so later changes show without installing again.
 */
#include "app/text_emoji_table.h"

#include "storage/settingsvalues.h"

namespace App {
namespace {

// Puts the code in the high half and the second part in the low half: 0x1F1E9 with code2 0x1F1EA
// gives 0x0001F1E90001F1EA. A second code wins over a colour, and a colour outside the modifier
// range is ignored, which leaves the bare code.
quint64 storedCode(const ::EmojiEntry& emoji) {
    if (emoji.code2) {
        return (quint64(emoji.code) << 32) | emoji.code2;
    }
    if (emoji.colour >= EmojiModifierFirst && emoji.colour <= EmojiModifierLast) {
        return (quint64(emoji.code) << 32) | emoji.colour;
    }
    return emoji.code;
}

const TextEmojiTable& installedTable() {
    static const TextEmojiTable table;
    return table;
}

}  // namespace

TextEmojiTable::TextEmojiTable() {
    buildEmojiTable();
    for (int i = 0; i < EmojiCount; ++i) {
        const ::EmojiEntry& emoji = emojiTable()[i];
        entries_[i] = EmojiEntry{storedCode(emoji), emoji.postfix != 0};
    }
}

EmojiTable::CodeLookup TextEmojiTable::fromCode(quint32 first) const {
    const ::EmojiPtr emoji = emojiFromCode(first);
    CodeLookup result;
    // The sentinel only says that a second code is needed and is no table entry, so it must not be
    // turned into an index.
    result.needsSecondPart = emoji == EmojiPairSentinel;
    result.emoji = result.needsSecondPart ? nullptr : entryFor(emoji);
    return result;
}

EmojiPtr TextEmojiTable::fromPair(quint32 first, quint32 second) const {
    return entryFor(emojiFromPair(first, second));
}

EmojiPtr TextEmojiTable::withColour(EmojiPtr emoji, quint32 colour) const {
    const ::EmojiPtr base = textEntryFor(emoji);
    const ::EmojiPtr variant = emojiWithColour(base, colour);
    // Getting the base back means there is no such variant, which callers see as null.
    return variant == base ? nullptr : entryFor(variant);
}

EmojiPtr TextEmojiTable::entryFor(::EmojiPtr emoji) const {
    return emoji && emoji != EmojiPairSentinel ? &entries_[emojiIndex(emoji)] : nullptr;
}

::EmojiPtr TextEmojiTable::textEntryFor(EmojiPtr emoji) const {
    // The offset means something only for a pointer into entries_, so the range is tested before
    // the subtraction.
    const bool ours = emoji >= entries_ && emoji < entries_ + EmojiCount;
    return ours ? emojiTable() + (emoji - entries_) : nullptr;
}

void installEmojiTable() {
    const TextEmojiTable& table = installedTable();
    setEmojiTable(&table);
    EmojiHooks& hooks = emojiHooks();
    hooks.replaceSmileys = [] { return Local::settings().replaceEmoji; };
    hooks.recentEmoji = [] {
        QVector<::EmojiPtr> list;
        for (const auto& entry : qAsConst(recentEmoji())) {
            if (const ::EmojiPtr emoji = installedTable().textEntryFor(entry.first)) {
                list.append(emoji);
            }
        }
        return list;
    };
    // The stored choice is the variant's stored code, keyed by the base's.
    hooks.pickedVariant = [](::EmojiPtr base) -> ::EmojiPtr {
        const auto& chosen = Local::settings().emojiVariants;
        const auto it = chosen.constFind(base->code);
        if (it == chosen.cend()) {
            return nullptr;
        }
        // The low half of the stored code is the colour: 0x0001F44D0001F3FB gives 0x0001F3FB.
        const ::EmojiPtr variant = emojiWithColour(base, quint32(it.value() & 0xFFFFFFFFu));
        return variant == base ? nullptr : variant;
    };
}

}  // namespace App
