#pragma once

#include "gui/text/rich_text.h"

#include <QString>

// The text cut to its first cut characters, then shortened by step
// characters at a time, with "..." appended, until it takes at most lines
// lines of the font at the width; laid out in that font.
RichText shortenedText(const QString& text, const StyleFont& font, int width, int lines, int cut, int step);
