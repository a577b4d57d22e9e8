#pragma once

#include "gui/text/rich_text.h"

#include <QString>

// The text's characters before `cut` followed by `append`, laid out as they
// are when read whole with plainRichTextOptions, as the text must have been
// read. Where the text allows it only its last words are read and shaped
// again, beside `append` and after the word before them, and the words
// before are the text's own, which shaping sets as it did in the whole.
RichText cutRichText(const RichText &text, int cut, const QString &append);
