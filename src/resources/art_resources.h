#pragma once

// Registers the interface pictures and the new-message sound under
// ":/gui/art/". The bundle lives in a static library, so the program calls
// this once at start, before anything loads a picture.
void initArtResources();

// Registers the five emoji sheets under ":/gui/art/" (emoji.webp,
// emoji_125x.webp, emoji_150x.webp, emoji_200x.webp, emoji_250x.webp), drawn
// at build time; their cells are laid out as the emoji table says.
void initEmojiSheetResources();
