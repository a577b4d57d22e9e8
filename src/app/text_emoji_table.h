#pragma once

#include "app/recent_emoji.h"
#include "gui/text/emoji.h"

// The text layer's emoji table behind the recent list's lookups, and the
// recent list, the smiley setting and the picked skin tones handed to the
// text layer.
namespace App {

// The table as the recent list sees it: one entry per table entry, its code
// in the stored form (code, then a flag's second letter or a skin tone in
// the low 32 bits).
class TextEmojiTable final : public EmojiTable {
public:
    TextEmojiTable();
    CodeLookup fromCode(quint32 first) const override;
    EmojiPtr fromPair(quint32 first, quint32 second) const override;
    EmojiPtr withColour(EmojiPtr emoji, quint32 colour) const override;

    EmojiPtr entryFor(::EmojiPtr emoji) const;
    // Null for an entry of another table.
    ::EmojiPtr textEntryFor(EmojiPtr emoji) const;

private:
    EmojiEntry entries_[EmojiCount];
};

// Builds the text layer's table for the interface scale chosen, installs it
// for the recent list and sets the text layer's hooks from the settings.
// Runs once at start, after the style tables.
void installEmojiTable();

}  // namespace App
