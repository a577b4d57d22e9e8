#pragma once

#include "gui/text/rich_text_options.h"

// The parse options the history's texts share, fixed once at start after
// the styles are loaded (initHistoryTextOptions).
struct HistoryTextOptions {
    RichTextOptions service{31, 0, 0, DirectionAuto};
    RichTextOptions preview{0, 700, 1, DirectionAuto};
    RichTextOptions names{0, 4096, 1, DirectionAuto};
    RichTextOptions webPageDescription{5, 394, 0, DirectionAuto};
    RichTextOptions message{0x57, 0, 0, DirectionAuto};
    RichTextOptions caption{31, 0, 0, DirectionAuto};
    RichTextOptions burn{3, 0, 0, DirectionAuto};
};

const HistoryTextOptions& historyTextOptions();
// Takes the widths from the style tables and the direction from the
// application's layout.
void initHistoryTextOptions();
