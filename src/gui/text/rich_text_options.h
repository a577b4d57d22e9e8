#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// What a parse of a text recognises and obeys.
enum RichTextFlags : std::int32_t {
    // Line feeds start new lines; without it they are spaces.
    RichTextMultiline = 0x001,
    // Web and mail addresses, and with the flags below the other entities.
    RichTextLinks = 0x002,
    // In-band text commands are obeyed, and trimming stops at them.
    RichTextCommands = 0x004,
    RichTextMentions = 0x008,
    RichTextHashtags = 0x010,
    RichTextBotCommands = 0x020,
    // Back-quoted code and pre spans, and preset bold, italic, code and pre.
    RichTextMono = 0x040,
    // Mentions and hashtags link to the pages of one of two outside services.
    RichTextProfileLinksA = 0x100,
    RichTextProfileLinksB = 0x400,
};

// Directions of text and paragraphs.
enum TextDirection : std::int32_t {
    DirectionLeftToRight = 0,
    DirectionRightToLeft = 1,
    DirectionAuto = 2,
};

struct RichTextOptions {
    std::int32_t flags = 0;
    std::int32_t maxWidth = 0;  // pixels, 0 for no limit
    std::int32_t maxHeight = 0; // pixels, 0 for no limit
    std::int32_t direction = DirectionAuto;
};

inline constexpr RichTextOptions defaultRichTextOptions{RichTextMultiline | RichTextLinks, 0, 0, DirectionAuto};
inline constexpr RichTextOptions plainRichTextOptions{RichTextMultiline, 0, 0, DirectionAuto};

enum EntityType : std::int32_t {
    EntityUrl = 0,
    EntityCustomUrl = 1,
    EntityEmail = 2,
    EntityHashtag = 3,
    EntityMention = 4,
    EntityBotCommand = 5,
    EntityBold = 6,
    EntityItalic = 7,
    EntityCode = 8,
    EntityPre = 9,
};

// A recognised or preset range of a text; lists of them are kept by offset.
struct TextEntity {
    std::int32_t type = EntityUrl;
    std::int32_t offset = 0;
    std::int32_t length = 0;
    QString text; // the target of a custom link, else empty
};

using TextEntities = std::vector<TextEntity>;
