#pragma once

// Where the message field's cursor stood: its position, the selection's
// anchor and the field's scroll; 8388607 scrolls to the end.
struct MessageCursor {
    int position = 0;
    int anchor = 0;
    int scroll = 8388607;
};
