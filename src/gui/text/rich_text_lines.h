#pragma once

#include "gui/text/rich_text.h"

#include <vector>

// Where each line of the text ends (and the next one starts), as a text
// position, when it is laid out at the width as heightForWidth counts it.
std::vector<int> richTextLineEnds(const RichText &text, int width);
